/*
 * Feeds arbitrary bytes as text to the block parsers and to the text conversions of several value
 * types, aborting when a size limit or a stream round trip is broken.
 */
#include "device/BlockText.h"
#include "device/ZolMemoryStream.h"
#include "device/ZolValue.h"
#include "device/ZolValueEntryBase.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The explicit length keeps NUL bytes inside the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    AC2::ZolBlock block;
    AC2::parseBlockText(text, block);
    if (block.size() > AC2::ZolBlock::kMaxSize)
        std::abort();
    AC2::ZolBigBlock big;
    AC2::parseBigBlockText(text, big);
    if (big.size() > AC2::kMaxBigBlockTextBytes)
        std::abort();

    // Every other text conversion meets the same input.
    for (const AC2::ZolType::Code code : {AC2::ZolType::Byte, AC2::ZolType::ULong, AC2::ZolType::Long64,
                                          AC2::ZolType::ULong64, AC2::ZolType::Float32, AC2::ZolType::Units,
                                          AC2::ZolType::Block}) {
        AC2::ZolValue value(code);
        value.entry().fromText(text);
        AC2::ZolMemoryStream wire(100);
        wire << value;
        AC2::ZolValue back;
        wire >> back;
        // Float32 and Units still pass through the conversion and the stream, but their result is
        // not compared. For the other types, even rejected text must leave a value that survives
        // the round trip.
        if (code != AC2::ZolType::Float32 && code != AC2::ZolType::Units && !(back == value))
            std::abort();
        (void)value.toText();
    }
    return 0;
}

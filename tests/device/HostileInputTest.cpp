// Deterministic random input against every parser of outside data: it must
// never crash, never throw anything but AC2Exception where throwing is
// allowed, and never allocate what the input merely claims.

#include "Bytes.h"
#include "RandomValues.h"
#include "TempDir.h"

#include "device/AC2Exception.h"
#include "device/BlockText.h"
#include "device/NetPath.h"
#include "device/ZolFileInputStream.h"
#include "device/ZolMemoryStream.h"
#include "device/ZolValue.h"
#include "device/ZolValueEntryBase.h"

#include <gtest/gtest.h>

#include <random>

using namespace AC2;

namespace {

std::string randomTokens(std::mt19937& rng, const std::vector<std::string>& vocabulary, std::size_t maxTokens)
{
    std::string text;
    const std::size_t n = rng() % (maxTokens + 1);
    for (std::size_t i = 0; i < n; ++i)
        text += vocabulary[rng() % vocabulary.size()];
    return text;
}

// Random edits of a valid input: the parsers meet mostly-right data most.
std::string mutate(std::mt19937& rng, std::string text, const std::string& alphabet)
{
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < edits; ++i) {
        // The position may equal the length, so an insertion can append; erasing and replacing
        // need a character there and otherwise leave the text as it is.
        const std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
        switch (rng() % 3) {
        case 0:
            text.insert(at, 1, alphabet[rng() % alphabet.size()]);
            break;
        case 1:
            if (at < text.size())
                text.erase(at, 1 + rng() % 3);
            break;
        default:
            if (at < text.size())
                text[at] = alphabet[rng() % alphabet.size()];
            break;
        }
    }
    return text;
}

} // namespace

TEST(HostileInput, BlockText)
{
    // Several numbers sit at the edge of a width: 255 and 256 around one byte, 4294967295 as the
    // largest 32-bit value, 18446744073709551616 as 2 to the power 64, one more than 64 bits hold.
    const std::vector<std::string> vocabulary = {
        "0",  "1",  "255", "256", "-1", "99999999999", "4294967295", "18446744073709551616", " ", "  ", "\t",
        "(",  ")",  "[",   "]",   "[65535]", "[99999999]", "[-1]", "(Byte)", "(UByte)", "(Word)", "(UWord)",
        "(Long)", "(ULong)", "(Long64)", "(ULong64)", "(Float32)", "(Float64)", "(Foo)", "()", "1.5", "-1e3",
        "nan", "inf", "x", ".", "e", "+", "\xE9", "\n",
    };
    std::mt19937 rng(2024);
    for (int i = 0; i < 30000; ++i) {
        const std::string text = randomTokens(rng, vocabulary, 24);
        ZolBlock block;
        // No exception is caught here: the text parsers must turn any input into some block, and a
        // throw fails the test.
        parseBlockText(text, block);
        ASSERT_LE(block.size(), ZolBlock::kMaxSize) << text;
        ZolBigBlock big;
        parseBigBlockText(text, big);
        ASSERT_LE(big.size(), kMaxBigBlockTextBytes) << text;

        // However broken the input was, the block made from it must have a text form that parses
        // back to an equal block.
        ZolBlock again;
        parseBlockText(blockToText(block), again);
        ASSERT_TRUE(again == block) << text;

        ZolValue value(ZolType::Block);
        value.entry().fromText(text);
        ZolMemoryStream wire(100);
        wire << value;
        // Nothing tells this value to expect a block; its type has to come from the stream.
        ZolValue back;
        wire >> back;
        ASSERT_TRUE(back == value) << text;
    }
}

TEST(HostileInput, NetPathParse)
{
    const std::string alphabet = "\\\\\\\\SVATab.1\xE9";
    const std::vector<std::string> seeds = {
        R"(\\10.0.0.5\Preset\Compressor\SV\Threshold)", R"(\\Node\AT\Class_Name)", R"(\\n\vd\a\b\SV\x)", R"(\\)", "",
    };
    std::mt19937 rng(7);
    for (int i = 0; i < 40000; ++i) {
        std::string text;
        switch (i % 3) {
        case 0:
            text = mutate(rng, seeds[rng() % seeds.size()], alphabet);
            break;
        case 1:
            text = "\\\\" + randomTokens(rng, {"\\", "SV", "AT", "x", "Gain", std::string(200, 'y'), "\xFF"}, 30);
            break;
        default:
            // The second part can reach 69999 characters, past 65535, where an offset or length
            // kept in 16 bits would wrap round.
            text = "\\\\" + std::string(rng() % 700, 'z') + "\\" + std::string(rng() % 70000, 'w');
            break;
        }
        const bool withNode = (rng() & 1) != 0;
        Crossroads::NetPath path;
        path.parse(text, withNode);
        // Every component lies in the parsed text, right after a separator:
        // nothing wrapped onto other characters.
        for (const auto& c : path.components()) {
            if (!c.isSet())
                continue;
            // This and the next check come first because the later ones index the text at the
            // component's start and end; a failed assertion leaves the test before that.
            ASSERT_LE(c.offset() + c.length(), text.size()) << text;
            ASSERT_GE(c.offset(), 2u);
            ASSERT_EQ('\\', text[c.offset() - 1]) << text;
            ASSERT_TRUE(c.offset() + c.length() == text.size() || text[c.offset() + c.length()] == '\\') << text;
        }
        const Crossroads::NetPath copy = path;
        ASSERT_TRUE(copy == path);
        ASSERT_FALSE(copy < path);
        ASSERT_EQ(copy.hash(), path.hash());
        std::string objects;
        path.getObjects(objects);
        const std::string printed = path.toString(false, withNode);
        ASSERT_EQ('\\', printed[0]);
    }
}

TEST(HostileInput, ValueReadsFromMemory)
{
    std::mt19937 rng(99);
    for (int i = 0; i < 30000; ++i) {
        kx9test::Bytes bytes(rng() % 40);
        // At least a third of the bytes are 0xFF, so that lengths and counts built from them often
        // come out huge or negative.
        for (auto& b : bytes)
            b = static_cast<unsigned char>(rng() % 3 == 0 ? 0xFF : rng());
        // About half of the non-empty inputs start with a known type code, so that reading gets
        // past the type and into the content.
        if (!bytes.empty() && rng() % 2)
            bytes[0] = static_cast<unsigned char>(kx9test::kAllTypes[rng() % std::size(kx9test::kAllTypes)]);
        for (const std::int32_t encoding : {0, 1, 2}) {
            struct Encoded : ZolMemoryStream {
                explicit Encoded(std::int32_t e) : encoding(e) {}
                std::int32_t property(std::int32_t key) const override
                {
                    return key == kEncodingKey ? encoding : ZolMemoryStream::property(key);
                }
                std::int32_t encoding;
            } stream(encoding);
            kx9test::load(stream, bytes);
            ZolValue value(7);
            try {
                // The loop ends only by an exception, so each read must use up input or throw; one
                // that did neither would hang the test. An exception of an unrelated type escapes
                // and fails it.
                while (true)
                    stream >> value;
            } catch (const ZolStreamReadException&) {
            }
            std::string line;
            try {
                // The stream is used again after a failed read: it must still return a line or
                // throw the same exception type.
                stream.readLine(line, '\n');
            } catch (const ZolStreamReadException&) {
            }
        }
    }
}

TEST(HostileInput, StreamFiles)
{
    kx9test::TempDir dir;
    std::mt19937 rng(5);
    std::mt19937 valueRng(6);
    for (int i = 0; i < 3000; ++i) {
        kx9test::Bytes bytes;
        // Mostly a plausible header so that the content is reached.
        if (rng() % 4 != 0) {
            const auto encoding = static_cast<std::uint32_t>(rng() % 4);
            for (const std::uint32_t w : {1u, 2u, 0u, static_cast<std::uint32_t>(rng() % 12), 1u, encoding}) {
                // Writes each word high byte first: 2 becomes 00 00 00 02, and the six words make
                // 24 bytes.
                for (int shift = 24; shift >= 0; shift -= 8)
                    bytes.push_back(static_cast<unsigned char>(w >> shift));
            }
            ZolMemoryStream content(100);
            for (int k = 0; k < 3; ++k)
                content << kx9test::randomValue(valueRng, kx9test::kAllTypes[valueRng() % 16]);
            bytes.insert(bytes.end(), content.data(), content.data() + content.size());
        }
        const std::size_t noise = rng() % 12;
        // Overwrites up to 11 bytes anywhere, header included; the empty check keeps the modulo
        // from dividing by zero.
        for (std::size_t k = 0; k < noise && !bytes.empty(); ++k)
            bytes[rng() % bytes.size()] = static_cast<unsigned char>(rng() % 2 ? 0xFF : rng());
        // About one non-empty file in three is cut to a random shorter length, possibly 0, so the
        // end can fall inside the header or a value.
        if (!bytes.empty() && rng() % 3 == 0)
            bytes.resize(rng() % bytes.size());
        dir.write("f", bytes);
        try {
            // Construction lies inside the try block, so a file refused on opening counts as
            // handled; otherwise the loop runs until a read throws.
            ZolFileInputStream in(dir.file("f"));
            ZolValue value;
            std::string text;
            while (true) {
                in >> value;
                in >> text;
            }
        } catch (const AC2Exception&) {
        }
    }
}

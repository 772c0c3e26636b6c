// A length field or repeat count comes from outside (a file, the unit, a
// user's text): what it merely claims must never be allocated.

#include "Bytes.h"
#include "CountingAllocator.h"
#include "TempDir.h"
#include "UnboundedStream.h"

#include "device/AC2Exception.h"
#include "device/BlockText.h"
#include "device/ZolFileInputStream.h"
#include "device/ZolMemoryStream.h"
#include "device/ZolValue.h"

#include <gtest/gtest.h>

#include <functional>

using namespace AC2;
using kx9test::Bytes;

namespace {

// Far below any claimed length below, far above any honest buffer here.
constexpr std::size_t kSmall = 1024 * 1024;

// A value with a claimed length of about 4 GB, followed by two real bytes.
const Bytes kClaims[] = {
    {ZolType::BigBlock, 0xFF, 0xFF, 0xFF, 0xF0, 1, 2},
    {ZolType::String, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'},
};

std::size_t largestDuring(const std::function<void()>& f)
{
    kx9test::resetLargestAllocation();
    f();
    return kx9test::largestAllocation();
}

// The largest allocation while reading a value that must fail.
std::size_t largestDuringFailedRead(ZolStream& stream, ZolValue& value)
{
    return largestDuring([&] { EXPECT_THROW(stream >> value, ZolStreamReadException); });
}

} // namespace

TEST(HostileLengths, StreamsAllocateOnlyWhatCanFollow)
{
    kx9test::TempDir dir;
    for (const Bytes& claim : kClaims) {
        SCOPED_TRACE(kx9test::hex(claim));
        ZolMemoryStream memory(100);
        kx9test::load(memory, claim);
        ZolValue value(1);
        EXPECT_LT(largestDuringFailedRead(memory, value), kSmall);

        Bytes file = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9};
        file.insert(file.end(), claim.begin(), claim.end());
        dir.write("f", file);
        ZolFileInputStream in(dir.file("f"));
        EXPECT_LT(largestDuringFailedRead(in, value), kSmall);
        EXPECT_EQ("1", value.toText());

        // Where nothing tells how much can follow (a socket), the buffer
        // grows only with the bytes that arrive.
        kx9test::UnboundedStream socketLike(claim);
        EXPECT_LT(largestDuringFailedRead(socketLike, value), kSmall);
    }
}

TEST(HostileLengths, RepeatCountsDoNotAllocate)
{
    ZolBlock block;
    EXPECT_LT(largestDuring([&] { parseBlockText("4[99999999]", block); }), kSmall);
    EXPECT_TRUE(block.empty());
    ZolBigBlock big;
    EXPECT_LT(largestDuring([&] { parseBigBlockText("4[4294967295]", big); }), kSmall);
    EXPECT_TRUE(big.empty());
}

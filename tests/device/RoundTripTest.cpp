/*
 * Sends pseudo-random values through a memory stream, a file and text, and checks what comes back.
 * The stream tests write a whole list first and then read it in the same order, since each value
 * is compared with the one at its own place. The text tests use no stream: they parse a value's
 * text into a fresh entry.
 */
#include "Bytes.h"
#include "RandomValues.h"
#include "TempDir.h"

#include "device/AC2Exception.h"
#include "device/ZolFileInputStream.h"
#include "device/ZolFileOutputStream.h"
#include "device/ZolValueEntryBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace AC2;
using kx9test::hex;
using kx9test::kAllTypes;
using kx9test::randomValue;
using kx9test::wireOf;

namespace {

bool isFloating(ZolType::Code code)
{
    return code == ZolType::Float32 || code == ZolType::Float64 || code == ZolType::Units || code == ZolType::Percent;
}

// NaN payloads never compare equal; their bytes still must come back.
void expectSame(const ZolValue& expected, const ZolValue& actual)
{
    // A fatal failure here leaves only this helper; the caller's loop goes on with the next value.
    ASSERT_EQ(expected.typeCode(), actual.typeCode());
    EXPECT_EQ(hex(wireOf(expected)), hex(wireOf(actual)));
    if (!(isFloating(expected.typeCode()) && std::isnan(expected.asDouble()))) {
        EXPECT_TRUE(expected == actual) << expected.toText();
    }
}

// Types are taken in turn from kAllTypes, so a count of at least its size covers each one.
std::vector<ZolValue> randomValues(unsigned seed, int count)
{
    std::mt19937 rng(seed);
    std::vector<ZolValue> values;
    for (int i = 0; i < count; ++i)
        values.push_back(randomValue(rng, kAllTypes[static_cast<std::size_t>(i) % std::size(kAllTypes)]));
    return values;
}

} // namespace

TEST(RoundTrip, EveryTypeThroughAMemoryStream)
{
    const std::vector<ZolValue> values = randomValues(1, 4000);
    ZolMemoryStream s(100);
    for (const ZolValue& v : values)
        s << v;
    for (const ZolValue& v : values) {
        // Starts as text, so the read has to replace the type as well as the value.
        ZolValue back(std::string("placeholder"));
        s >> back;
        expectSame(v, back);
    }
    // Equal only if the reads consumed exactly the bytes written.
    EXPECT_EQ(s.size(), s.readPosition());
}

TEST(RoundTrip, EveryTypeThroughAFileInEachEncoding)
{
    kx9test::TempDir dir;
    for (const std::int32_t encoding : {0, 1, 2}) {
        SCOPED_TRACE(encoding);
        const std::vector<ZolValue> values = randomValues(100 + static_cast<unsigned>(encoding), 2000);
        {
            ZolFileOutputStream out(dir.file("values"), ZolStreamProperties{{1, encoding}, {10, 7}});
            for (const ZolValue& v : values)
                out << v;
            out.flush();
        }
        ZolFileInputStream in(dir.file("values"));
        // The input stream was given only the path, so the 7 must come from the file.
        EXPECT_EQ(7, in.property(10));
        for (const ZolValue& v : values) {
            ZolValue back;
            in >> back;
            expectSame(v, back);
        }
        EXPECT_THROW(in.readUByte(), ZolStreamReadException);
    }
}

TEST(RoundTrip, TextFormsOfExactTypes)
{
    // Integers, texts and blocks come back from their text form unchanged.
    const std::vector<ZolValue> values = randomValues(7, 3000);
    for (const ZolValue& v : values) {
        if (isFloating(v.typeCode()))
            continue;
        // The type is set beforehand because fromText is handed only the text.
        ZolValue back(v.typeCode());
        back.entry().fromText(v.toText());
        EXPECT_TRUE(back == v) << int(v.typeCode()) << " " << v.toText();
    }
}

TEST(RoundTrip, FloatingTextKeepsSixDecimals)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> dist(-1e6, 1e6);
    for (int i = 0; i < 2000; ++i) {
        const double x = dist(rng);
        ZolValue back(ZolType::Float64);
        back.entry().fromText(ZolValue(x).toText());
        // Rounding to six decimals moves a value by at most half of 1e-6: 0.1234567 becomes
        // 0.123457, off by 3e-7.
        EXPECT_NEAR(x, back.asDouble(), 5e-7) << x;
    }
}

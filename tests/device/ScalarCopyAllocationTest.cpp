// Copying and assigning scalar values happens for every reply and every
// control update; it must never reach the heap.

#include "CountingAllocator.h"

#include "device/ZolMemoryStream.h"
#include "device/ZolValue.h"
#include "device/ZolValueEntryBase.h"

#include <gtest/gtest.h>

#include <vector>

using namespace AC2;

TEST(ScalarCopy, NoHeapAllocation)
{
    const ZolType::Code scalars[] = {ZolType::Byte,    ZolType::UByte,  ZolType::Word,   ZolType::UWord,
                                     ZolType::Long,    ZolType::ULong,  ZolType::Float32, ZolType::Float64,
                                     ZolType::Long64,  ZolType::ULong64, ZolType::Units,  ZolType::Percent,
                                     ZolType::Error};
    std::vector<ZolValue> sources;
    for (const ZolType::Code code : scalars) {
        sources.emplace_back(code);
        sources.back().entry().fromDouble(42.0);
    }
    ZolMemoryStream stream(4096);
    const long before = kx9test::allocationCount();
    for (const ZolValue& source : sources) {
        const ZolValue copy(source);
        ZolValue assigned(7);
        assigned = source;  // different type: entry rebuilt in place
        assigned = copy;    // same type: payload copied
        ZolValue moved(std::move(assigned));
        moved.setDouble(1.0);
        moved.setUByte(2);
        EXPECT_TRUE(copy == source);
        stream << copy;
        ZolValue back;
        stream >> back;
        EXPECT_TRUE(back == source);
    }
    EXPECT_EQ(0, kx9test::allocationCount() - before);

    // The counter itself works: a text value does allocate.
    const ZolValue text(std::string("a long enough text to leave the small-string buffer"));
    const long textBefore = kx9test::allocationCount();
    const ZolValue textCopy(text);
    EXPECT_LT(0, kx9test::allocationCount() - textBefore);
}

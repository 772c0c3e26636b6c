// Bound values without a widget against an offline unit: what the owner
// receives, in which order and in which type.

#include "tests/widgets/OfflineUnit.h"

#include "widgets/MakeControl.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace kx9test;

namespace {

using BoundValue = OfflineUnit;

// Each callback logs the target as well as the value. Both still read 1 in the target while they
// are handed -20, so a callback can compare the old and the new value, and code inside it must not
// expect the target to be current.
TEST_F(BoundValue, CallbacksRunValueFirstControlSecondAndTheTargetIsWrittenLast)
{
    float target = 1.f;
    std::vector<std::string> heard;
    auto bound = makeControl<AC2GuiSVUnits<float>>(&manager, path(kThreshold), &target, 0);
    bound->setCallback([&](float v) {
        heard.push_back("value " + std::to_string(int(v)) + " target " + std::to_string(int(target)));
    });
    bound->setControlCallback([&](float v, AC2GuiControl* control) {
        EXPECT_EQ(bound.get(), control);
        heard.push_back("control " + std::to_string(int(v)) + " target " + std::to_string(int(target)));
    });
    answerThreshold();
    EXPECT_EQ((std::vector<std::string>{"value -20 target 1", "control -20 target 1"}), heard);
    EXPECT_EQ(-20.f, target);
    EXPECT_EQ(-20.f, bound->value());
    // The pointer is first reduced to the control base, so the cast back depends on the run-time
    // type alone.
    EXPECT_NE(nullptr, dynamic_cast<AC2GuiSV*>(static_cast<AC2GuiControl*>(bound.get())));
}

// Conversion to int cuts toward zero and stops at the type's limits: 2.9 gives 2, -2.7 gives -2
// and 1e10 gives INT_MAX. The bool looks at the number before it is cut, so -0.5 is true although
// the int is 0.
TEST_F(BoundValue, NumbersAreConvertedToTheOwnersType)
{
    int whole = 99;
    bool flag = false;
    double precise = 0.0;
    std::vector<int> called;
    const auto toInt = makeControl<AC2GuiSVUnits<int>>(&manager, path(kThreshold), &whole, 0);
    const auto toBool = makeControl<AC2GuiSVUnits<bool>>(&manager, path(kThreshold), &flag, 0);
    const auto toDouble = makeControl<AC2GuiSVUnits<double>>(&manager, path(kThreshold), &precise, 0);
    // This owner has only a callback and no target, so the length of the list tells whether a row
    // was delivered.
    const auto percent = makeControl<AC2GuiSVPercent<int>>(
        &manager, path(kGain), [&](int v) { called.push_back(v); }, 0);
    answerSubscribed(kThreshold, "", "1", "1");
    answerSubscribed(kGain, "", "1", "1");

    // A number that is not finite as a float reaches no owner: each keeps the
    // value of the row before.
    const struct {
        const char* text;
        int whole;
        bool flag;
    } cases[] = {
        {"2.9", 2, true},       {"-0.5", 0, true},         {"-2.7", -2, true},       {"0", 0, false},
        {"0.001", 0, true},     {"1e10", INT_MAX, true},   {"-1e10", INT_MIN, true}, {"nan", INT_MIN, true},
        {"0", 0, false},        {"1e300", 0, false},       {"-1e300", 0, false},     {"-7", -7, true},
        {"-0", 0, false},
    };
    // The double owner receives the number by way of float, so 2.9 is expected as the float
    // nearest to 2.9, widened again.
    double lastFinite = 0.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::size_t calls = called.size();
        answer(protocolLine("set", kThreshold + "\\f", {c.text}));
        answer(protocolLine("set", kGain + "\\%", {c.text}));
        EXPECT_EQ(c.whole, whole);
        EXPECT_EQ(c.flag, flag);
        const double number = std::atof(c.text);
        // 1e300 is finite as a double but beyond the float range of about 3.4e38, so it counts as
        // not shown, just like nan.
        const bool shown = std::isfinite(number) && std::fabs(number) <= 3.4e38;
        EXPECT_EQ(shown ? calls + 1 : calls, called.size());
        // On a row that is not delivered this reads the entry of the row before. The table has to
        // begin with a finite number for that.
        EXPECT_EQ(c.whole, called.back());
        if (shown)
            lastFinite = static_cast<float>(number);
        EXPECT_EQ(lastFinite, precise);
    }
}

} // namespace

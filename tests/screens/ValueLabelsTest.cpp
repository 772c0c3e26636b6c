// The value labels of the module screens on the simulated unit, as the
// program shows them: a number the unit should never send (NaN or an
// infinity, in every representation at once) leaves each label with the
// last valid text its screen showed, as the slider, handle and curve beside
// it keep their last valid state; the next valid value shows again.

#include "tests/screens/ModuleScreenOnSim.h"

#include "widgets/AC2GuiControlT.h"

#include "framework/CCLabelProtocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace kx9test;

namespace {

struct LabelCase {
    const char* screen;
    int menuState;
    int subState;
    const char* id;       // the label's id in the panel
    const char* object;   // the state variable it shows
    const char* stateVariable;
    const char* valid;    // a value the unit may hold, set as the unit sets it
    const char* next;     // another one, shown after the odd numbers
};

const LabelCase kLabels[] = {
    {"compressor", 14, 0, "ThresholdValueLabel", "Compressor", "Threshold", "-30", "-12"},
    {"limiter", 18, 1, "ThresholdValueLabel", "High Outputs Limiter", "Threshold", "5", "-3"},
    {"crossover", 16, 0, "GainValueLabel", "Crossover", "Band_1_Gain", "-6", "3"},
    {"Howl Guard", 10, 0, "FixedValueLabel", "Hwl", "NumFixedFilters", "5", "7"},
    {"Howl Guard", 10, 0, "Filter5", "Hwl", "NumFixedFilters", "5", "2"}, // "FIXED", then "LIVE"
    {"signal generator", 12, 0, "LevelValueLabel", "SignalGenerator", "Level", "-24", "-10"},
    {"subharmonic synth", 13, 0, "SubHarmonicsValueLabel", "SubharmonicSynth", "Amount", "30", "70"},
};

class ValueLabels : public ModuleScreenOnSim {
protected:
    static std::string shown(const char* id)
    {
        auto* label = control<cocos2d::CCLabelProtocol>(id);
        return label == nullptr ? std::string("(no label ") + id + ")" : label->getString();
    }
    // The unit's report has reached the label's binding: the number when the
    // label shows a number, else the text.
    static bool reached(const char* id, const std::function<bool(double)>& number,
                        const std::function<bool(const std::string&)>& text)
    {
        auto* bound = control<AC2GuiControl>(id);
        const Crossroads::GuiSV* handle = bound == nullptr ? nullptr : bound->getControlSV()->getSV();
        if (handle == nullptr)
            return false;
        if (dynamic_cast<AC2GuiControlT<float>*>(bound) != nullptr)
            return handle->isValid(Crossroads::SV_ASPECT_UNITS) &&
                   number(handle->getValue(Crossroads::SV_ASPECT_UNITS).asDouble());
        return handle->isValid(Crossroads::SV_ASPECT_STRING) &&
               text(handle->getValue(Crossroads::SV_ASPECT_STRING).toText());
    }
};

TEST_F(ValueLabels, ANumberThatIsNotFiniteLeavesEveryValueLabelAtItsLastValidText)
{
    for (const LabelCase& c : kLabels) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.id);
        open(c.menuState, c.subState);
        const std::string path = svPath(c.object, c.stateVariable);
        ASSERT_EQ(path, boundTo(c.id));

        sim.setValue(path, c.valid);
        const std::string validText = sim.value(path);
        const double validNumber = std::stod(c.valid);
        ASSERT_TRUE(framesUntil([&] {
            return reached(
                c.id, [&](double number) { return number == validNumber; },
                [&](const std::string& text) { return text == validText; });
        }));
        framesFor(std::chrono::milliseconds(100));
        const std::string before = shown(c.id);
        EXPECT_NE("", before);

        for (const char* odd : {"nan", "inf", "-inf"}) {
            sim.setOddValue(path, odd, "all");
            ASSERT_TRUE(framesUntil([&] {
                return reached(
                    c.id, [](double number) { return !std::isfinite(number); },
                    [&](const std::string& text) { return text == odd; });
            })) << odd;
            framesFor(std::chrono::milliseconds(100));
            EXPECT_EQ(before, shown(c.id)) << odd;
        }

        sim.setValue(path, c.next);
        ASSERT_TRUE(framesUntil([&] { return shown(c.id) != before; }))
            << "the next valid value, " << sim.value(path) << ", is shown";
    }
}

} // namespace

// Bound controls against the simulated unit: the exact lines a touch sends
// (read from the unit's log of received lines) and the look that follows only
// the unit's answer.

#include "tests/widgets/SimStage.h"

#include "widgets/AC2Button.h"
#include "widgets/AC2ButtonBump.h"

#include <gtest/gtest.h>

USING_NS_CC;
USING_NS_CC_EXT;
using namespace kx9test;

namespace {

const std::string kCompressorOn = R"(\\Preset\Compressor\SV\Compressor)";
const std::string kCompThreshold = R"(\\Preset\Compressor\SV\Threshold)";

class ButtonsOnSim : public ControlsOnSim {
protected:
    template <class Button>
    Button* place(Button* button, float x)
    {
        button->setPreferredSize(CCSize(100, 40));
        button->setPosition(CCPoint(x, 300));
        stage.scene()->addChild(button);
        return button;
    }
    static CCLabelBMFont* label(const char* text) { return CCLabelBMFont::create(text, "Fonts/HelNeue22.fnt"); }
    static CCScale9Sprite* background() { return CCScale9Sprite::create("Common/Button.png"); }
    static void tap(float x)
    {
        pressAt(x, 300);
        releaseAt(x, 300);
    }
};

TEST_F(ButtonsOnSim, ToggleSendsTheOtherValueAndFollowsTheUnit)
{
    AC2Button* toggle = place(AC2Button::create(label("Comp"), background(), manager, path(kCompressorOn), 0.0, 1.0),
                              200);
    ASSERT_NE(nullptr, toggle);
    ASSERT_TRUE(pollUntil([&] { return toggle->hasValue(); }));
    EXPECT_TRUE(toggle->isOn()); // the unit starts with the compressor on

    std::uint64_t mark = sim.receivedCount();
    tap(200);
    EXPECT_EQ(Lines{protocolLine("set", kCompressorOn + "\\f", {"0"})}, receivedUpToMarker(mark));
    ASSERT_TRUE(pollUntil([&] { return !toggle->isOn(); }));
    EXPECT_EQ("Off", sim.value(kCompressorOn));
    EXPECT_FALSE(toggle->isHighlighted());

    mark = sim.receivedCount();
    tap(200);
    EXPECT_EQ(Lines{protocolLine("set", kCompressorOn + "\\f", {"1"})}, receivedUpToMarker(mark));
    ASSERT_TRUE(pollUntil([&] { return toggle->isOn(); }));
    EXPECT_TRUE(toggle->isHighlighted());
    EXPECT_EQ("On", sim.value(kCompressorOn));
}

TEST_F(ButtonsOnSim, BumpButtonsMoveTheUnitByTheirSteps)
{
    AC2ButtonBump* down =
        place(AC2ButtonBump::create(label("-"), background(), manager, path(kCompThreshold), -2.0), 200);
    AC2ButtonBump* up = place(AC2ButtonBump::create(label("+"), background(), manager, path(kCompThreshold), 3.0), 500);
    ASSERT_TRUE(pollUntil([&] { return down->hasValue() && up->hasValue(); }));

    const std::uint64_t mark = sim.receivedCount();
    tap(200);
    tap(500);
    EXPECT_EQ((Lines{protocolLine("bump", kCompThreshold + "\\step", {"-2"}),
                     protocolLine("bump", kCompThreshold + "\\step", {"3"})}),
              receivedUpToMarker(mark));
    // Steps of 0.5 dB from -20 dB: down by 1 dB, then up by 1.5 dB.
    EXPECT_EQ("-19.5 dB", sim.value(kCompThreshold));
}

} // namespace

// The bound combo box against the simulated unit: a chosen row leaves as a
// text "set" (read from the unit's log), its label shows before the unit
// answers, the unit's own changes show as labels (or as themselves, a very
// long one bounded), and the
// unit's enabled flag enables and disables the box.

#include "tests/widgets/InputStage.h"
#include "tests/widgets/SimStage.h"

#include "widgets/AC2ComboBox.h"
#include "widgets/Utf8Text.h"

#include <gtest/gtest.h>

USING_NS_CC;
using namespace kx9test;

namespace {

const std::string kPolarity = R"(\\Preset\Crossover\SV\Band_1_Polarity)";
constexpr float kW = 220.f;
constexpr float kH = 40.f;
const CCPoint kAt(300.f, 500.f);

class ComboBoxOnSim : public ControlsOnSim {
protected:
    AC2ComboBox* makeBox(const std::vector<std::string>& items, const std::map<std::string, std::string>& labels)
    {
        AC2ComboBox* box = AC2ComboBox::create(items, labels, 0, CCSize(kW, kH), "Common/Picker.png",
                                               "Common/ArrowButtonDown.png", "Common/ArrowButtonDown.png",
                                               "Common/Picker.png", "Common/ComboBox.png", 20.f, 8.f,
                                               KX9ComboBox::kOpenDown, manager, path(kPolarity),
                                               "Fonts/HelMid15pt.fnt");
        EXPECT_NE(box, nullptr);
        box->setPosition(kAt);
        stage.scene()->addChild(box);
        return box;
    }
    static CCPoint middle() { return comboMiddle(kAt, CCSize(kW, kH)); }
    static CCPoint row(int i) { return comboRow(kAt, CCSize(kW, kH), i); }
};

TEST_F(ComboBoxOnSim, AChosenRowIsSentAsTextAndTheUnitsValuesShowAsLabels)
{
    AC2ComboBox* box = makeBox({"Normal", "Inverted"}, {{"Normal", "0 deg"}, {"Inverted", "180 deg"}});
    ASSERT_TRUE(pollUntil([&] { return box->hasValue(); }));
    EXPECT_EQ(box->getLabelText(), "0 deg");
    EXPECT_TRUE(box->AC2GuiControl::isEnabled());

    const std::uint64_t mark = sim.receivedCount();
    clickAt(middle());
    ASSERT_TRUE(box->isOpen());
    clickAt(row(1));
    EXPECT_EQ(box->getLabelText(), "180 deg") << "shown before the unit answers";
    EXPECT_EQ(box->getValue(), "") << "a bound box keeps no value of its own";
    EXPECT_EQ(receivedUpToMarker(mark), Lines{protocolLine("set", kPolarity + "\\$", {"Inverted"})});
    frames(3);
    EXPECT_FALSE(box->isOpen());
    ASSERT_TRUE(pollUntil([&] { return sim.value(kPolarity) == "Inverted"; }));

    // The unit changes the value itself.
    sim.setValue(kPolarity, "Normal");
    ASSERT_TRUE(pollUntil([&] { return box->getLabelText() == "0 deg"; }));
}

TEST_F(ComboBoxOnSim, AValueWithoutARowShowsItselfAndTheUnitsEnabledFlagRulesTheBox)
{
    AC2ComboBox* box = makeBox({"Normal"}, {{"Normal", "0 deg"}});
    ASSERT_TRUE(pollUntil([&] { return box->hasValue(); }));
    sim.setValue(kPolarity, "Inverted");
    ASSERT_TRUE(pollUntil([&] { return box->getLabelText() == "Inverted"; }));
    // However long, no more than a box can ever show.
    const std::string longer(3 * Utf8Text::kLongestShownText, 'L');
    sim.setOddValue(kPolarity, longer, "text"); // no entry of the list
    ASSERT_TRUE(pollUntil([&] { return box->getLabelText().size() > 8; }));
    EXPECT_EQ(longer.substr(0, Utf8Text::kLongestShownText), box->getLabelText());

    sim.control({"enable", kPolarity, "false"});
    ASSERT_TRUE(pollUntil([&] { return !box->KX9ComboBox::isEnabled(); }));
    EXPECT_EQ(box->getLabelText(), "");
    EXPECT_EQ(box->getMainBackground()->getOpacity(), 100);
    clickAt(middle());
    EXPECT_FALSE(box->isOpen()) << "a disabled box takes no touch";

    sim.control({"enable", kPolarity, "true"});
    ASSERT_TRUE(pollUntil([&] { return box->KX9ComboBox::isEnabled(); }));
    clickAt(middle());
    EXPECT_TRUE(box->isOpen());
    const std::uint64_t mark = sim.receivedCount();
    clickAt(row(0));
    EXPECT_EQ(receivedUpToMarker(mark), Lines{protocolLine("set", kPolarity + "\\$", {"Normal"})});
}

} // namespace

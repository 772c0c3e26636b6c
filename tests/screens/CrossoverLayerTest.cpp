// The crossover screen on the simulated unit: the output configuration
// choosing the band buttons and the low band's state variables, band
// selection moving the controls (and the unit's subscriptions) to the chosen
// band, the lock with its warning dialog, and errors of the update dropped.

#include "tests/screens/ModuleScreenOnSim.h"

#include "graphs/CrossoverGraph.h"
#include "screens/CrossoverLayer.h"
#include "widgets/AC2Slider.h"
#include "widgets/KX9Slider.h"
#include "widgets/AC2ComboBox.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9Dialog.h"

#include "framework/CCLabelBMFont.h"
#include "framework/CCScale9Sprite.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kx9test;
using ::testing::IsEmpty;

namespace {

constexpr int kCrossoverScreen = 16;

// Every control the screen moves, with the parameter it follows.
const std::vector<std::pair<std::string, std::string>> kBandControls = {
    {"HPFrequencySlider", "HPFrequency"},  {"HPFrequencyValueLabel", "HPFrequency"},
    {"LPFrequencySlider", "LPFrequency"},  {"LPFrequencyValueLabel", "LPFrequency"},
    {"GainSlider", "Gain"},                {"GainValueLabel", "Gain"},
    {"ButtonHighPassDown", "HPFrequency"}, {"ButtonHighPassUp", "HPFrequency"},
    {"ButtonLowPassDown", "LPFrequency"},  {"ButtonLowPassUp", "LPFrequency"},
    {"ButtonGainDown", "Gain"},            {"ButtonGainUp", "Gain"},
    {"ButtonPolarityNormal", "Polarity"},  {"ButtonPolarityInverted", "Polarity"},
    {"HPSlopeType", "HPType"},             {"LPSlopeType", "LPType"},
};

class CrossoverScreen : public ModuleScreenOnSim {
protected:
    CrossoverLayer* crossover() const { return screen<CrossoverLayer>(); }

    // Every band control follows the set with this prefix ("Band_2_", "MonoSub_").
    static void expectBoundTo(const std::string& prefix)
    {
        for (const auto& [id, parameter] : kBandControls)
            EXPECT_EQ(svPath("Crossover", prefix + parameter), boundTo(id)) << id;
    }
    static KX9ControlButton* button(const std::string& id) { return control<KX9ControlButton>(id); }
    // The controls that the lock takes the touch from.
    static std::vector<cocos2d::CCLayer*> lockedControls()
    {
        std::vector<cocos2d::CCLayer*> out;
        for (const char* id : {"ButtonHighPassUp", "ButtonHighPassDown", "ButtonLowPassUp", "ButtonLowPassDown",
                               "ButtonGainUp", "ButtonGainDown", "ButtonPolarityNormal", "ButtonPolarityInverted"})
            out.push_back(button(id));
        for (const char* id : {"HPFrequencySlider", "LPFrequencySlider", "GainSlider"})
            out.push_back(control<AC2Slider>(id));
        out.push_back(control<AC2ComboBox>("HPSlopeType"));
        out.push_back(control<AC2ComboBox>("LPSlopeType"));
        return out;
    }
    void expectLocked(bool locked)
    {
        EXPECT_EQ(locked, control<cocos2d::CCLabelBMFont>("lockedMessage")->isVisible());
        EXPECT_EQ(locked, control<cocos2d::extension::CCScale9Sprite>("OverlayLayer")->isVisible());
        for (cocos2d::CCLayer* layer : lockedControls()) {
            ASSERT_NE(nullptr, layer);
            EXPECT_EQ(!locked, layer->isTouchEnabled());
        }
        CrossoverGraph* graph = crossover()->graph();
        ASSERT_NE(nullptr, graph);
        EXPECT_EQ(locked ? 70 : 255, graph->getOpacity());
        EXPECT_EQ(!locked, graph->isEnabled());
        // The band buttons stay usable.
        for (const char* id : {"ButtonHighBand", "ButtonMidBand", "ButtonLowBand"})
            EXPECT_TRUE(button(id)->isTouchEnabled()) << id;
    }
    // The dialog's button, touched where it is drawn.
    static void tapDialogButton(KX9ControlButton* dialogButton)
    {
        ASSERT_NE(nullptr, dialogButton);
        const cocos2d::CCRect box = dialogButton->boundingBox();
        const cocos2d::CCPoint middle = dialogButton->getParent()->convertToWorldSpace(
            cocos2d::CCPoint(box.origin.x + box.size.width / 2.f, box.origin.y + box.size.height / 2.f));
        pressAt(middle.x, middle.y);
        releaseAt(middle.x, middle.y);
    }
};

TEST_F(CrossoverScreen, TheOutputConfigurationChoosesTheBandButtonsAndTheLowBandsStateVariables)
{
    struct Case {
        int outputConfig;
        bool midShown;
        bool lowShown;
        const char* lowSet;
    };
    const Case cases[] = {
        {1, false, false, "Band_3_"}, {2, false, true, "MonoSub_"}, {3, false, true, "Band_2_"},
        {4, true, true, "MonoSub_"},  {5, true, true, "Band_3_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("output configuration " + std::to_string(c.outputConfig));
        stage->show(MainScene::kHomeScreen);
        loadOutputConfig(c.outputConfig);
        open(kCrossoverScreen);
        ASSERT_NE(nullptr, crossover());
        EXPECT_STREQ("Crossover", crossover()->title());
        expectBoundTo("Band_1_");
        EXPECT_TRUE(button("ButtonHighBand")->isVisible());
        EXPECT_EQ(c.midShown, button("ButtonMidBand")->isVisible());
        EXPECT_EQ(c.lowShown, button("ButtonLowBand")->isVisible());

        // The low band, by its button where it is shown.
        if (c.lowShown)
            tap(button("ButtonLowBand"));
        else
            crossover()->bindBand(CrossoverLayer::kLowBand);
        expectBoundTo(c.lowSet);
        if (c.lowShown) {
            EXPECT_EQ(CrossoverLayer::kLowBand, crossover()->selectedBand());
            EXPECT_TRUE(button("ButtonLowBand")->isHighlighted());
            EXPECT_FALSE(button("ButtonHighBand")->isHighlighted());
        }
        // The high band again.
        tap(button("ButtonHighBand"));
        expectBoundTo("Band_1_");
        EXPECT_EQ(CrossoverLayer::kHighBand, crossover()->selectedBand());
    }
}

TEST_F(CrossoverScreen, AConfigurationOutside1To5LeavesTheBandButtonsAsTheyAre)
{
    // 0: no configuration has arrived yet.
    open(kCrossoverScreen);
    ASSERT_EQ(0, scene->outputConfig());
    EXPECT_TRUE(button("ButtonMidBand")->isVisible());
    EXPECT_TRUE(button("ButtonLowBand")->isVisible());
    button("ButtonMidBand")->setVisible(false);
    stage->tick(3);
    EXPECT_FALSE(button("ButtonMidBand")->isVisible());
    // Band 2 then uses "Band_3".
    tap(button("ButtonLowBand"));
    expectBoundTo("Band_3_");
}

TEST_F(CrossoverScreen, TheScreenOpensLockedAndUnlocksOnlyThroughTheWarning)
{
    open(kCrossoverScreen);
    ASSERT_NE(nullptr, crossover());
    KX9Dialog* warning = crossover()->warningDialog();
    ASSERT_NE(nullptr, warning);
    EXPECT_FALSE(warning->isShown());
    EXPECT_STREQ("Warning! Adjusting crossover can potentially cause damage to speakers.",
                 warning->getTitleLabel()->getString());
    expectLocked(true);

    // A nudge touched while locked sends nothing, though its value has arrived.
    ASSERT_TRUE(framesUntil([] { return control<AC2GuiControl>("ButtonGainUp")->AC2GuiControl::isEnabled(); }));
    std::uint64_t mark = sim.receivedCount();
    tap(button("ButtonGainUp"));
    settle();
    EXPECT_THAT(receivedWith("bump", mark), IsEmpty());

    // Asking: the dialog shows, and "Cancel" locks again.
    KX9ControlButton* lock = button("LockUnlockButton");
    tap(lock);
    EXPECT_TRUE(warning->isShown());
    EXPECT_TRUE(lock->isSelected());
    tapDialogButton(warning->getCancelButton());
    EXPECT_FALSE(warning->isShown());
    EXPECT_FALSE(lock->isSelected());
    stage->tick();
    expectLocked(true);

    // "OK" unlocks: the nudge now reaches the unit.
    tap(lock);
    tapDialogButton(warning->getOkButton());
    EXPECT_FALSE(warning->isShown());
    EXPECT_TRUE(lock->isSelected());
    stage->tick();
    expectLocked(false);
    // Every button re-binds the band: the nudge works again once the unit has answered.
    ASSERT_TRUE(framesUntil([] { return control<AC2GuiControl>("ButtonGainUp")->AC2GuiControl::isEnabled(); }));
    mark = sim.receivedCount();
    tap(button("ButtonGainUp"));
    ASSERT_TRUE(framesUntil([&] { return sim.value(svPath("Crossover", "Band_1_Gain")) == "0.5 dB"; }));
    EXPECT_EQ(1u, receivedWith("bump", mark).size());

    // Touching the button again locks at once, without asking.
    tap(lock);
    EXPECT_FALSE(warning->isShown());
    EXPECT_FALSE(lock->isSelected());
    stage->tick();
    expectLocked(true);
}

TEST_F(CrossoverScreen, ABandChosenOnTheGraphIsFollowedOnTheNextTick)
{
    loadOutputConfig(5);
    open(kCrossoverScreen);
    ASSERT_NE(nullptr, crossover());
    CrossoverGraph* graph = crossover()->graph();
    ASSERT_NE(nullptr, graph);
    const char* const sliders[] = {"HPFrequencySlider", "LPFrequencySlider", "GainSlider"};
    const auto expectFills = [&](cocos2d::ccColor3B colour) {
        for (const char* id : sliders) {
            const cocos2d::ccColor3B fill = control<KX9Slider>(id)->progressSprite()->getColor();
            EXPECT_EQ(colour.r, fill.r) << id;
            EXPECT_EQ(colour.g, fill.g) << id;
            EXPECT_EQ(colour.b, fill.b) << id;
        }
    };
    expectFills({51, 153, 0});

    graph->selectedBand = CrossoverLayer::kMidBand;
    stage->tick();
    EXPECT_EQ(CrossoverLayer::kMidBand, crossover()->selectedBand());
    EXPECT_TRUE(button("ButtonMidBand")->isHighlighted());
    EXPECT_FALSE(button("ButtonHighBand")->isHighlighted());
    expectFills({255, 210, 0});
    expectBoundTo("Band_2_");
    // The moved value label shows the band's value from the unit.
    EXPECT_TRUE(framesUntil([] {
        return std::string(control<cocos2d::CCLabelBMFont>("HPFrequencyValueLabel")->getString()) == "120.0 Hz";
    }));

    // A band button moves the graph's selection too.
    tap(button("ButtonLowBand"));
    EXPECT_EQ(CrossoverLayer::kLowBand, graph->selectedBand);
    expectFills({255, 51, 0});
    expectBoundTo("Band_3_");
}

TEST_F(CrossoverScreen, AnUnlockedSliderMovesTheChosenBandOnTheUnit)
{
    loadOutputConfig(3);
    open(kCrossoverScreen);
    ASSERT_NE(nullptr, crossover());
    tap(button("ButtonLowBand")); // band 2 of two bands: "Band_2"
    tap(button("LockUnlockButton"));
    tapDialogButton(crossover()->warningDialog()->getOkButton());
    ASSERT_TRUE(framesUntil([] { return control<AC2GuiControl>("GainSlider")->AC2GuiControl::isEnabled(); }));

    // The gain slider's knob dragged to the right end: the unit's maximum.
    auto* gain = control<AC2Slider>("GainSlider");
    ASSERT_NE(nullptr, gain);
    cocos2d::CCSprite* thumb = gain->getThumbSprite();
    ASSERT_NE(nullptr, thumb);
    const cocos2d::CCPoint grip = thumb->getParent()->convertToWorldSpace(thumb->getPosition());
    const float beyond = gain->getParent()->convertToWorldSpace(gain->getPosition()).x + gain->getContentSize().width;
    pressAt(grip.x, grip.y);
    dragTo(beyond, grip.y);
    releaseAt(beyond, grip.y);
    EXPECT_TRUE(framesUntil([&] { return sim.value(svPath("Crossover", "Band_2_Gain")) == "12.0 dB"; }));
    EXPECT_EQ("0.0 dB", sim.value(svPath("Crossover", "Band_1_Gain")));
}

TEST_F(CrossoverScreen, AButtonOfAnotherTagIsReportedAndTheBandStaysBound)
{
    open(kCrossoverScreen);
    ASSERT_NE(nullptr, crossover());
    tap(button("ButtonLowBand"));
    KX9ControlButton* stranger = button("ButtonHighBand");
    stranger->setTag(77);
    ::testing::internal::CaptureStdout();
    crossover()->onButton(stranger, cocos2d::extension::CCControlEventTouchUpInside);
    EXPECT_EQ("Button Not Found!\n", ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(CrossoverLayer::kLowBand, crossover()->selectedBand());
    expectBoundTo("Band_3_");
}

// A slope box whose value the unit has not reported stays disabled: a choice
// made in it would change the label and send nothing. The unit's first report
// enables it.
TEST_F(CrossoverScreen, ASlopeBoxWaitsForTheUnitsFirstReport)
{
    const std::string hpType = svPath("Crossover", "Band_1_HPType");
    sim.setMuted(hpType, true);
    open(kCrossoverScreen);
    ASSERT_NE(nullptr, crossover());
    tap(button("LockUnlockButton"));
    tapDialogButton(crossover()->warningDialog()->getOkButton());
    stage->tick();
    auto* high = control<AC2ComboBox>("HPSlopeType");
    auto* low = control<AC2ComboBox>("LPSlopeType");
    ASSERT_NE(nullptr, high);
    ASSERT_NE(nullptr, low);
    // The box is enabled and its label set by answers of their own: a loaded
    // machine may take them in a frame apart.
    ASSERT_TRUE(framesUntil([&] { return low->KX9ComboBox::isEnabled() && !low->getLabelText().empty(); }))
        << "awaited the low slope box enabled and labelled by the unit's report";
    EXPECT_EQ("Off", low->getLabelText());

    EXPECT_FALSE(high->KX9ComboBox::isEnabled());
    EXPECT_EQ("", high->getLabelText());
    const std::uint64_t from = sim.receivedCount();
    tap(high->getMainBackground());
    EXPECT_FALSE(high->isOpen());
    settle();
    EXPECT_THAT(sets(from), IsEmpty());

    // Answered, on the screen's next visit: enabled, showing the unit's value.
    sim.setMuted(hpType, false);
    stage->show(MainScene::kHomeScreen);
    open(kCrossoverScreen);
    high = control<AC2ComboBox>("HPSlopeType");
    ASSERT_TRUE(framesUntil([&] { return high->KX9ComboBox::isEnabled(); }));
    EXPECT_EQ("LR 24 dB", high->getLabelText());
}

} // namespace

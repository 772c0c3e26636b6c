/*
 * Edits one output band at a time with a single set of controls, which bindBand subscribes afresh
 * to the chosen band's state variables. The choice lives in two places, selectedBand_ and the
 * graph's own selectedBand: a band button writes both, and a pick on the graph is noticed by
 * update, which compares them. For the lock, the lock button's selected state is the master, and
 * update passes it to setLocked on each tick. buildControls has to run before the first page is
 * selected, because it fills the name lists that the other methods index.
 */
#include "screens/CrossoverLayer.h"

#include "screens/NamedControl.h"
#include "screens/OutputBands.h"
#include "screens/PresetPath.h"

#include "graphs/CrossoverGraph.h"
#include "widgets/AC2ComboBox.h"
#include "widgets/AC2GuiControl.h"
#include "widgets/AC2Slider.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9Dialog.h"
#include "widgets/KX9Slider.h"
#include "widgets/ShellContext.h"

#include "framework/CCDirector.h"
#include "framework/CCLabelBMFont.h"
#include "framework/CCScale9Sprite.h"

#include <cstdio>

namespace {

// The position of a name is the index used for its button: 0 to 2 are the bands, 9 and 10 the
// polarities listed in Tag. Moving a name breaks those values, and kFirstLockedButton with them.
const char* const kButtonNames[] = {
    "ButtonHighBand",    "ButtonMidBand",   "ButtonLowBand",        "ButtonHighPassUp",
    "ButtonHighPassDown", "ButtonLowPassUp", "ButtonLowPassDown",    "ButtonGainUp",
    "ButtonGainDown",    "ButtonPolarityNormal", "ButtonPolarityInverted",
};
const char* const kSliderNames[] = {"HPFrequencySlider", "LPFrequencySlider", "GainSlider"};
// The first button of buttonNames that the lock disables (the band buttons stay usable).
constexpr std::size_t kFirstLockedButton = 3;
// The order is that of bandSet's results, 0 to 3. The trailing underscore joins the prefix to a
// parameter name.
const char* const kSetPrefixes[] = {"Band_1_", "Band_2_", "Band_3_", "MonoSub_"};

// Each parameter of the selected band and the controls that follow it, in order.
struct BandParameter {
    const char* parameter;
    std::vector<const char*> controls;
};
// The controls in one row subscribe to the same variable, so a slider, its value label and both
// nudges act on one value.
const BandParameter kBandParameters[] = {
    {"HPFrequency", {"HPFrequencySlider", "HPFrequencyValueLabel", "ButtonHighPassDown", "ButtonHighPassUp"}},
    {"LPFrequency", {"LPFrequencySlider", "LPFrequencyValueLabel", "ButtonLowPassDown", "ButtonLowPassUp"}},
    {"Gain", {"GainSlider", "GainValueLabel", "ButtonGainDown", "ButtonGainUp"}},
    {"Polarity", {"ButtonPolarityNormal", "ButtonPolarityInverted"}},
    {"HPType", {"HPSlopeType"}},
    {"LPType", {"LPSlopeType"}},
};

constexpr float kDialogY = 500.f;
constexpr float kDialogHeight = 205.f;
constexpr int kDialogZ = 1000;
// Opacity runs from 0 to 255, so the locked graph is drawn at about 27 percent.
constexpr GLubyte kUnlockedOpacity = 255;
constexpr GLubyte kLockedOpacity = 70;

} // namespace

// Only the low band depends on the configuration: under 4 it gives 3, hence "MonoSub_Gain", and
// under 3 it gives 1, hence "Band_2_Gain". Other values come back unchanged and without a range
// check, so the caller must pass a band from 0 to 2.
int CrossoverLayer::bandSet(int band, int outputConfig)
{
    if (band != kLowBand)
        return band;
    switch (outputConfig) {
    case 2:
    case 4: return 3; // the mono sub
    case 3: return 1; // the second of two bands
    default: return 2;
    }
}

std::string CrossoverLayer::stateVariable(int set, const std::string& parameter)
{
    // The index is not checked, so set must be 0 to 3. Set 0 with "HPFrequency" gives
    // "Band_1_HPFrequency".
    return kSetPrefixes[set] + parameter;
}

cocos2d::ccColor3B CrossoverLayer::bandColour(int band)
{
    // The colours in which the graph draws the bands.
    switch (band) {
    case kHighBand: return {51, 153, 0};
    case kMidBand: return {255, 210, 0};
    default: return {255, 51, 0};
    }
}

CrossoverGraph* CrossoverLayer::findGraph(const char* id) const
{
    return namedControl<CrossoverGraph>(id);
}

KX9ControlButton* CrossoverLayer::lockButton() const
{
    return namedControl<KX9ControlButton>("LockUnlockButton");
}

void CrossoverLayer::buildControls()
{
    // Both lists and the graph have to be ready before setLocked, which walks the lists and dims
    // the graph. With empty lists it would leave the buttons and sliders open to touch.
    buttonNames_.assign(std::begin(kButtonNames), std::end(kButtonNames));
    sliderNames_.assign(std::begin(kSliderNames), std::end(kSliderNames));
    setTouchEnabled(true);
    graph_ = findGraph("graph");
    setLocked(false);

    const float middle = cocos2d::CCDirector::sharedDirector()->getWinSize().width / 2.f;
    // The dialog is given onButton and two tags far above the button indices, so its answers and
    // the button taps share one handler without clashing.
    warningDialog_ = KX9Dialog::create(this, cocos2d::CCPoint(middle, kDialogY),
                                       cccontrol_selector(CrossoverLayer::onButton), kWarningOk, kWarningCancel,
                                       KX9Dialog::kNoTextBox, kWarning, "", 1, kDialogZ);
    if (warningDialog_ != nullptr) {
        warningDialog_->setHeight(kDialogHeight);
        addChild(warningDialog_, kDialogZ);
    }
    // The base selector calls the virtual update inside its exception guard, 30 times a second.
    schedule(schedule_selector(ControlLayer::scheduledUpdate), 1.f / 30.f);
}

void CrossoverLayer::bindDevice()
{
    graph_ = findGraph("graph");
    if (graph_ != nullptr)
        graph_->subscribeBands();
    // This graph is subscribed but not kept, so the lock and the band choice, which go through
    // graph_, do not touch it.
    if (CrossoverGraph* readOnly = findGraph("readOnlyGraph"))
        readOnly->subscribeBands();
    bindBand(selectedBand_);
    setLocked(false);
}

// Runs after the map has been switched to the shown page, so the handlers are attached to that
// page's buttons and graph_ points to that page's graph.
void CrossoverLayer::onPageChanged(int page)
{
    (void)page;
    for (int index = kHighBand; index <= kLowBand; ++index)
        bindButtonAt(index);
    if (KX9ControlButton* lock = lockButton()) {
        lock->setTag(kLockUnlock);
        lock->addTargetWithActionForControlEvents(this, cccontrol_selector(CrossoverLayer::onButton),
                                                  cocos2d::extension::CCControlEventTouchUpInside);
    }
    graph_ = findGraph("graph");
    showBandSelected(true, selectedBand_);
    if (graph_ != nullptr) {
        // The polarity buttons take their first state from the graph's data for the selected band.
        // Their indices lie above kLowBand, so showBandSelected lights the button and leaves the
        // slider colours alone.
        const bool inverted = graph_->bands[static_cast<std::size_t>(selectedBand_)].polarity != 0;
        showBandSelected(true, inverted ? kPolarityInverted : kPolarityNormal);
    }
}

void CrossoverLayer::bindBand(int band)
{
    // The set is worked out on each call from the present configuration. The high band's gain row,
    // for instance, moves GainSlider, its label and both nudges to "Band_1_Gain"; controls absent
    // from the page are skipped.
    const int set = bandSet(band, shellContext().outputConfig());
    for (const BandParameter& entry : kBandParameters) {
        const Crossroads::NetPath path = presetPath(objectName(), stateVariable(set, entry.parameter));
        for (const char* id : entry.controls) {
            if (auto* control = namedControl<AC2GuiControl>(id))
                control->subscribe(path);
        }
    }
}

// The fill colour comes from selectedBand_, not from index, so callers change selectedBand_ before
// the call that lights the new button.
void CrossoverLayer::showBandSelected(bool on, int index)
{
    if (index < 0 || index >= static_cast<int>(buttonNames_.size()))
        return;
    if (auto* button = namedControl<KX9ControlButton>(buttonNames_[static_cast<std::size_t>(index)]))
        button->setHighlighted(on);
    if (index > kLowBand)
        return;
    for (const std::string& id : sliderNames_) {
        auto* slider = namedControl<KX9Slider>(id);
        if (slider != nullptr && slider->progressSprite() != nullptr)
            slider->progressSprite()->setColor(bandColour(selectedBand_));
    }
}

void CrossoverLayer::setBandButtonVisible(bool visible, int index)
{
    if (index < 0 || index >= static_cast<int>(buttonNames_.size()))
        return;
    if (auto* button = namedControl<cocos2d::CCNode>(buttonNames_[static_cast<std::size_t>(index)]))
        button->setVisible(visible);
}

void CrossoverLayer::bindButtonAt(int index)
{
    if (index < kHighBand || index > kLowBand || index >= static_cast<int>(buttonNames_.size()))
        return;
    if (auto* button = namedControl<KX9ControlButton>(buttonNames_[static_cast<std::size_t>(index)])) {
        button->setTag(index);
        button->addTargetWithActionForControlEvents(this, cccontrol_selector(CrossoverLayer::onButton),
                                                    cocos2d::extension::CCControlEventTouchUpInside);
    }
}

// The argument is the unlocked state, so false locks. The lock button itself is not changed here:
// update reads that button and calls this again, so a caller that wants the state to last must set
// the button too.
void CrossoverLayer::setLocked(bool unlocked)
{
    if (auto* message = namedControl<cocos2d::CCLabelBMFont>("lockedMessage"))
        message->setVisible(!unlocked);
    for (std::size_t i = kFirstLockedButton; i < buttonNames_.size(); ++i) {
        if (auto* button = namedControl<KX9ControlButton>(buttonNames_[i]))
            button->setTouchEnabled(unlocked);
    }
    for (const std::string& id : sliderNames_) {
        if (auto* slider = namedControl<AC2Slider>(id))
            slider->setTouchEnabled(unlocked);
    }
    for (const char* id : {"HPSlopeType", "LPSlopeType"}) {
        if (auto* box = namedControl<AC2ComboBox>(id))
            box->setTouchEnabled(unlocked);
    }
    if (auto* overlay = namedControl<cocos2d::extension::CCScale9Sprite>("OverlayLayer"))
        overlay->setVisible(!unlocked);
    if (graph_ != nullptr) {
        graph_->setOpacity(unlocked ? kUnlockedOpacity : kLockedOpacity);
        graph_->setEnabled(unlocked);
    }
}

void CrossoverLayer::update(float dt)
{
    (void)dt;
    if (KX9ControlButton* lock = lockButton())
        setLocked(lock->isSelected());

    // Without an answer for this configuration the band buttons keep their visibility.
    if (const auto shown = outputBandsShown(shellContext().outputConfig())) {
        for (int band = kHighBand; band <= kLowBand; ++band)
            setBandButtonVisible((*shown)[static_cast<std::size_t>(band)], band);
    }

    // A band was picked on the graph. The old button is put out while selectedBand_ still names
    // it; after the change the new one is lit and the controls move over.
    if (graph_ != nullptr && graph_->selectedBand != selectedBand_) {
        showBandSelected(false, selectedBand_);
        selectedBand_ = graph_->selectedBand;
        showBandSelected(true, selectedBand_);
        bindBand(selectedBand_);
    }
}

// Takes the band buttons, the lock button and the dialog's two answers, told apart by tag. For
// every tag the selected band's light goes out first, and the closing lines light selectedBand_
// and bind it again, so a case needs only to set state.
void CrossoverLayer::onButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event)
{
    (void)event;
    auto* node = dynamic_cast<cocos2d::CCNode*>(sender);
    if (node == nullptr)
        return;
    const int tag = node->getTag();
    showBandSelected(false, selectedBand_);
    switch (tag) {
    case kHighBand:
    case kMidBand:
    case kLowBand:
        // The graph is told as well; otherwise the next tick would see a difference and put the
        // graph's old band back.
        if (graph_ != nullptr)
            graph_->selectedBand = tag;
        selectedBand_ = tag;
        break;
    case kLockUnlock:
        if (auto* lock = dynamic_cast<KX9ControlButton*>(node)) {
            if (lock->isSelected()) {
                // Selected means unlocked. Clearing it is what makes the lock last, since the next
                // tick copies the button's state into setLocked.
                lock->setSelected(false);
                if (graph_ != nullptr)
                    graph_->setEnabled(false);
                setLocked(false);
            } else {
                // Selected at once: the next tick unlocks the controls behind
                // the modal dialog, which takes every touch until answered.
                if (warningDialog_ != nullptr)
                    warningDialog_->show(true, nullptr, nullptr);
                lock->setSelected(true);
            }
        }
        break;
    case kWarningOk:
    case kWarningCancel: {
        const bool ok = tag == kWarningOk;
        if (warningDialog_ != nullptr)
            warningDialog_->show(false, nullptr, nullptr);
        // Cancel has to clear the selection that the tap on the lock button set in advance, or the
        // next tick would unlock the controls again. OK keeps it.
        if (KX9ControlButton* lock = lockButton())
            lock->setSelected(ok);
        if (graph_ != nullptr)
            graph_->setEnabled(ok);
        setLocked(ok);
        break;
    }
    default:
        std::printf("Button Not Found!\n");
        break;
    }
    showBandSelected(true, selectedBand_);
    bindBand(selectedBand_);
}

#include "maintenance/UtilitiesLayer.h"

#include "maintenance/FirmwareUpdate.h"
#include "shell/MainScene.h"
#include "widgets/KX9Meter.h"
#include "widgets/DeviceDefinition.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9TextBox.h"
#include "wizard/NetworkSettings.h"

#include "framework/CCCallFunc.h"
#include "framework/CCDelayTime.h"
#include "framework/CCLabelBMFont.h"
#include "framework/CCLabelProtocol.h"
#include "framework/CCMoveBy.h"
#include "framework/CCScale9Sprite.h"
#include "framework/CCSequence.h"
#include "framework/CCTouch.h"
#include "framework/CCUserDefault.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

USING_NS_CC;
USING_NS_CC_EXT;

namespace {

constexpr int kSlideActionTag = 1;
const char kFirmwareLabel[] = "FirmwareUpdateLabel";

// The named control when it is of the kind asked for; null otherwise.
template <class Kind>
Kind* control(const char* id)
{
    const auto& controls = ControlLayer::controlsByName();
    const auto it = controls.find(id);
    return it != controls.end() ? dynamic_cast<Kind*>(it->second) : nullptr;
}

void showNode(CCNode* node, bool visible)
{
    if (node != nullptr)
        node->setVisible(visible);
}

void setText(const char* id, const std::string& text)
{
    if (auto* label = control<CCLabelProtocol>(id))
        label->setString(text.c_str());
}

void showOnMeter(KX9Meter* meter, int percent)
{
    if (meter != nullptr)
        meter->setValue(static_cast<float>(percent));
}

} // namespace

UtilitiesLayer* UtilitiesLayer::create()
{
    return ccCreate<UtilitiesLayer>([](UtilitiesLayer* layer) { return layer->init(); });
}

UtilitiesLayer::UtilitiesLayer() = default;

UtilitiesLayer::~UtilitiesLayer()
{
    unlockMenuBar();
    if (firmwareUpdate_ != nullptr)
        firmwareUpdate_->removeListener(this);
}

const char* UtilitiesLayer::title() { return "Utilities"; }

const char* UtilitiesLayer::panelName() { return "Utilities"; }

void UtilitiesLayer::buildControls()
{
    schedule(schedule_selector(ControlLayer::scheduledUpdate), kTickInterval);
    setTouchEnabled(true);

    const SEL_CCControlHandler handler = cccontrol_selector(UtilitiesLayer::onButton);
    FirmwareUpdate& service = FirmwareUpdate::instance();
    const bool updateKnown = !service.imageUrl().empty();
    updateButton_ = control<KX9ControlButton>(updateKnown ? "updateButton" : "updateWithCheckButton");
    showNode(control<CCNode>(updateKnown ? "updateWithCheckButton" : "updateButton"), false);
    showNode(control<CCNode>(updateKnown ? kFirmwareLabel : "FirmwareUpdateAvailableLabel"), false);
    if (updateButton_ != nullptr) {
        updateButton_->setTag(kUpdateTag);
        updateButton_->addTargetWithActionForControlEvents(this, handler, CCControlEventTouchUpInside);
    }

    checkButton_ = control<KX9ControlButton>("checkButton");
    if (checkButton_ != nullptr) {
        checkButton_->setTag(kCheckTag);
        checkButton_->addTargetWithActionForControlEvents(this, handler, CCControlEventTouchUpInside);
        checkButton_->setSelected(CCUserDefault::sharedUserDefault()->getBoolForKey("checkOnstart", false));
    }
    okButton_ = control<KX9ControlButton>("OKButton");
    cancelButton_ = control<KX9ControlButton>("CancelButton");
    for (const auto& [button, tag] : {std::make_pair(okButton_, kOkTag), std::make_pair(cancelButton_, kCancelTag)}) {
        if (button != nullptr) {
            button->setTag(tag);
            button->addTargetWithActionForControlEvents(this, handler, CCControlEventTouchUpInside);
            button->setVisible(false);
        }
    }
    overlayImage1_ = control<CCScale9Sprite>("overLayImage1");
    overlayImage2_ = control<CCScale9Sprite>("overLayImage2");
    genericProgressLabel_ = control<CCLabelBMFont>("genericProgressLabel");
    updateProgressLabel_ = control<CCLabelBMFont>("updateProgressLabel");
    downloadingProgressLabel_ = control<CCLabelBMFont>("downloadingProgressLabel");
    uploadingProgressLabel_ = control<CCLabelBMFont>("uploadingProgressLabel");
    checkingProgressLabel_ = control<CCLabelBMFont>("checkingProgressLabel");
    restartLabel_ = control<CCLabelBMFont>("restartLabel");
    errorLabel_ = control<CCLabelBMFont>("errorLabel");
    errorCauseLabel_ = control<CCLabelBMFont>("errorCauseLabel");
    if (errorCauseLabel_ != nullptr && overlayImage2_ != nullptr) {
        // A long cause wraps inside the view's panel.
        errorCauseLabel_->setAlignment(kCCTextAlignmentCenter);
        errorCauseLabel_->setWidth(overlayImage2_->boundingBox().size.width - 32.f);
    }
    cancellingLabel_ = control<CCLabelBMFont>("cancellingLabel");
    deviceRestarting_ = control<CCLabelBMFont>("deviceRestarting");
    progressMeter_ = control<KX9Meter>("progressMeter");
    serviceBusyLabel_ = control<CCLabelBMFont>("FirmwareBusyLabel");
    showNode(serviceBusyLabel_, false);
    setUpdateView({}, {overlayImage1_, overlayImage2_, genericProgressLabel_, updateProgressLabel_,
                       downloadingProgressLabel_, uploadingProgressLabel_, checkingProgressLabel_, restartLabel_,
                       errorLabel_, errorCauseLabel_, cancellingLabel_, deviceRestarting_, progressMeter_});

    setText("IPAddressValue", currentNodePath());
    setText("DeviceNameValue", currentDeviceName());
    setText("ApplicationVersionValue", kApplicationVersion);
    setText("FirmwareVersionValue", currentFirmwareVersionText());

    firmwareUpdate_ = &service;
    firmwareUpdate_->addListener(this);

    setupProxyControls();

    firmwareLabelTaps_ = 0;
    updateFirmwareLabel();
    // The update also ran a second time every 0.2 s, outside the guard that
    // keeps an exception from leaving the frame loop; the guarded run every
    // frame already does all there is to do.
}

void UtilitiesLayer::setupProxyControls()
{
    const NetworkSettings::Values settings = NetworkSettings::instance().values();
    const SEL_CCControlHandler toggle = cccontrol_selector(UtilitiesLayer::onProxyToggle);
    const struct {
        const char* id;
        int tag;
        bool selected;
    } toggles[] = {{"ProxyEnable", kProxyEnable, settings.ProxyEnable},
                   {"ProxyAuthentication", kProxyAuthentication, settings.ProxyAuthentication}};
    for (const auto& t : toggles) {
        if (auto* button = control<KX9ControlButton>(t.id)) {
            button->setTag(t.tag);
            button->setSelected(t.selected);
            button->addTargetWithActionForControlEvents(this, toggle, CCControlEventTouchUpInside);
        }
    }
    const struct {
        const char* id;
        int tag;
        const std::string& text;
    } boxes[] = {{"ProxyIP", kProxyIP, settings.ProxyIP},
                 {"ProxyPort", kProxyPort, settings.ProxyPort},
                 {"ProxyUser", kProxyUser, settings.ProxyUser},
                 {"ProxyPassword", kProxyPassword, settings.ProxyPassword}};
    for (const auto& b : boxes) {
        auto* box = control<KX9TextBox>(b.id);
        if (box == nullptr)
            continue;
        box->setTag(b.tag);
        if (b.tag == kProxyPassword)
            box->setPasswordMode(true);
        box->setString(b.text);
        box->addListener(this, cccontrol_selector(UtilitiesLayer::onProxyTextChanged),
                         KX9TextBox::kEventReturn | KX9TextBox::kEventFocusLost);
        box->addListener(this, cccontrol_selector(UtilitiesLayer::onTextBoxFocus), KX9TextBox::kEventKeyboardShown);
        box->addListener(this, cccontrol_selector(UtilitiesLayer::onTextBoxBlur), KX9TextBox::kEventKeyboardHidden);
    }
}

// ---- settings --------------------------------------------------------------------

void UtilitiesLayer::onProxyToggle(CCObject* sender, CCControlEvent)
{
    auto* button = dynamic_cast<KX9ControlButton*>(sender);
    if (button == nullptr)
        return;
    const bool on = !button->isSelected();
    button->setSelected(on);
    NetworkSettings& settings = NetworkSettings::instance();
    NetworkSettings::Values values = settings.values();
    if (button->getTag() == kProxyEnable)
        values.ProxyEnable = on;
    else if (button->getTag() == kProxyAuthentication)
        values.ProxyAuthentication = on;
    settings.save(values);
}

void UtilitiesLayer::onProxyTextChanged(CCObject* sender, CCControlEvent)
{
    auto* box = dynamic_cast<KX9TextBox*>(sender);
    if (box == nullptr)
        return;
    NetworkSettings& settings = NetworkSettings::instance();
    NetworkSettings::Values values = settings.values();
    // The box's own text: the password box shows asterisks but holds the password.
    const std::string& text = box->getString();
    // A text longer than a setting may hold is not kept: the box shows the
    // stored one again (a longer one would be ignored at the next start anyway).
    std::string* setting = nullptr;
    switch (box->getTag()) {
    case kProxyIP:
        setting = &values.ProxyIP;
        break;
    case kProxyPort:
        setting = &values.ProxyPort;
        break;
    case kProxyUser:
        setting = &values.ProxyUser;
        break;
    case kProxyPassword:
        setting = &values.ProxyPassword;
        break;
    default:
        break;
    }
    if (setting != nullptr) {
        if (!NetworkSettings::fits(text)) {
            box->setString(*setting);
            return;
        }
        *setting = text;
    }
    settings.save(values);
}

void UtilitiesLayer::onTextBoxFocus(CCObject* sender, CCControlEvent)
{
    stopActionByTag(kSlideActionTag);
    auto* box = dynamic_cast<KX9TextBox*>(sender);
    if (box == nullptr)
        return;
    const CCIMEKeyboardNotificationInfo& keyboard = box->keyboardInfo();
    CCNode* parent = box->getParent();
    const CCPoint world = parent != nullptr ? parent->convertToWorldSpace(box->getPosition()) : box->getPosition();
    // The screen slides up so that the box clears the keyboard.
    if (keyboard.end.containsPoint(world))
        slideBy(CCPoint(0.f, keyboard.end.size.height) - getPosition(), keyboard.duration);
}

void UtilitiesLayer::onTextBoxBlur(CCObject* sender, CCControlEvent)
{
    stopActionByTag(kSlideActionTag);
    auto* box = dynamic_cast<KX9TextBox*>(sender);
    if (box == nullptr)
        return;
    slideBy(CCPointZero - getPosition(), box->keyboardInfo().duration);
}

void UtilitiesLayer::slideBy(const CCPoint& offset, float duration)
{
    CCAction* move = CCMoveBy::create(duration, offset);
    move->setTag(kSlideActionTag);
    runAction(move);
}

bool UtilitiesLayer::ccTouchBegan(CCTouch* touch, CCEvent*)
{
    if (auto* label = control<CCNode>(kFirmwareLabel)) {
        const CCPoint p = label->convertTouchToNodeSpace(touch);
        const CCSize size = label->boundingBox().size;
        if (CCRect(0.f, 0.f, size.width, size.height).containsPoint(p))
            ++firmwareLabelTaps_;
        else
            firmwareLabelTaps_ = 0;
        updateFirmwareLabel();
    }
    return false;
}

void UtilitiesLayer::updateFirmwareLabel()
{
    NetworkSettings& settings = NetworkSettings::instance();
    int count = 0;
    if (firmwareLabelTaps_ >= kTapsToSwitchTestMode) {
        firmwareLabelTaps_ = 0;
        NetworkSettings::Values values = settings.values();
        values.TestMode = !values.TestMode;
        settings.save(values);
    } else if (firmwareLabelTaps_ >= kTapsBeforeCountdown) {
        count = kTapsToSwitchTestMode - firmwareLabelTaps_;
    }
    std::string text = "Firmware Update";
    if (settings.values().TestMode)
        text += " (test)";
    if (count != 0)
        text += " " + std::to_string(count);
    setText(kFirmwareLabel, text);
}

// ---- the update ------------------------------------------------------------------

UtilitiesLayer::Presses UtilitiesLayer::acceptedPresses()
{
    Presses presses;
    if (cancelling_)
        return presses; // the cancelled phase is ending
    if (running_) {
        // The check and the download touch nothing on the unit; the start
        // and the upload run to their ends.
        presses.cancel = step_ == kChecking || step_ == kDownloading;
        return presses;
    }
    presses.ok = outcomeShown_;
    // One update at a time: none while any firmware worker still runs (one
    // of an earlier screen, also behind a check started since), nor while an
    // outcome waits for its OK.
    presses.update = !outcomeShown_ && (firmwareUpdate_ == nullptr || firmwareUpdate_->idle());
    return presses;
}

void UtilitiesLayer::onButton(CCObject* sender, CCControlEvent)
{
    auto* node = dynamic_cast<CCNode*>(sender);
    if (node == nullptr)
        return;
    const Presses accepted = acceptedPresses();
    switch (node->getTag()) {
    case kUpdateTag:
        if (!accepted.update) {
            // Beneath an update's view the press cannot reach the button;
            // otherwise the service is not free yet, and the user is told why.
            if (!running_ && !cancelling_ && !outcomeShown_)
                showServiceBusy();
            return;
        }
        running_ = true;
        step_ = kIdle; // starting: the steps begin with startUpdate
        setUpdateView({overlayImage1_, overlayImage2_, progressMeter_, genericProgressLabel_}, {serviceBusyLabel_});
        showOnMeter(progressMeter_, 0);
        runAction(CCSequence::createWithTwoActions(CCDelayTime::create(kStartDelay),
                                                   CCCallFunc::create(this, callfunc_selector(UtilitiesLayer::startUpdate))));
        break;
    case kCheckTag:
        if (checkButton_ != nullptr) {
            const bool on = !checkButton_->isSelected();
            CCUserDefault::sharedUserDefault()->setBoolForKey("checkOnstart", on);
            checkButton_->setSelected(on);
        }
        break;
    case kOkTag:
        if (!accepted.ok)
            return;
        outcomeShown_ = false;
        setUpdateView({}, {okButton_, overlayImage1_, overlayImage2_, updateProgressLabel_, genericProgressLabel_,
                           uploadingProgressLabel_, checkingProgressLabel_, downloadingProgressLabel_, restartLabel_,
                           errorLabel_, errorCauseLabel_});
        break;
    case kCancelTag:
        if (!accepted.cancel)
            return;
        cancelling_ = true;
        setUpdateView({cancellingLabel_}, {cancelButton_, updateProgressLabel_, downloadingProgressLabel_,
                                           genericProgressLabel_});
        if (firmwareUpdate_ != nullptr)
            firmwareUpdate_->cancelTransfers();
        break;
    default:
        break;
    }
}

void UtilitiesLayer::startUpdate()
{
    // Only the new check's answer counts, not one that arrived while the
    // screen was idle (the check after a login).
    answerReceived_ = false;
    networkErrorReceived_ = false;
    progress_ = 0;
    // A download needs the image address a check has found.
    const bool updateKnown = CCUserDefault::sharedUserDefault()->getBoolForKey("FWUpdateAvailable", false) &&
                             firmwareUpdate_ != nullptr && !firmwareUpdate_->imageUrl().empty();
    if (updateKnown) {
        step_ = kDownloading;
        startDownload();
    } else {
        step_ = kChecking;
        if (firmwareUpdate_ != nullptr)
            firmwareUpdate_->startPhase(FirmwareUpdate::kPhaseCheck);
        setUpdateView({updateProgressLabel_}, {genericProgressLabel_, uploadingProgressLabel_, downloadingProgressLabel_});
    }
    setUpdateView({cancelButton_}, {});
    lockMenuBar();
}

void UtilitiesLayer::startDownload()
{
    if (firmwareUpdate_ != nullptr)
        firmwareUpdate_->startPhase(FirmwareUpdate::kPhaseDownload);
}

void UtilitiesLayer::startUpload()
{
    // Only the outcome of this upload's reboot request counts.
    if (MainScene* scene = MainScene::instance())
        scene->takeRebootOutcome();
    if (firmwareUpdate_ != nullptr)
        firmwareUpdate_->startPhase(FirmwareUpdate::kPhaseUpload);
}

void UtilitiesLayer::update(float)
{
    if (cancelling_) {
        // The phase ends within about a second of the cancel; whatever its
        // outcome, the update stops once its worker has ended.
        if (firmwareUpdate_ == nullptr || firmwareUpdate_->joinWorkerIfFinished())
            closeCancelledUpdate();
        return;
    }
    if (serviceBusyLabel_ != nullptr && serviceBusyLabel_->isVisible())
        showServiceBusy();
    const int step = step_.load();
    // An update that has ended (in an error too) shows its outcome as it is.
    if (!running_ || (step != kChecking && step != kDownloading && step != kUploading))
        return;
    const bool failed = networkErrorReceived_.load();
    const int percent = progress_.load();
    if (!failed && step == kUploading)
        showUploadStage();
    if (!failed && step != kChecking && percent != shownProgress_) {
        if (step == kUploading)
            std::printf(" Progress : %d %%\n", percent);
        showNode(progressMeter_, true);
        showOnMeter(progressMeter_, percent);
        shownProgress_ = percent;
        // A full meter stays on screen for a frame before the next step takes
        // its place, however fast the worker ended.
        if (percent == 100)
            return;
    }
    // The service's final report of the phase: its answer, its success (100)
    // or its error.
    const bool succeeded = step == kChecking ? answerReceived_.load() : percent == 100;
    if (!failed && !succeeded)
        return;
    // The worker ends right after its final report; the screen acts once it
    // has, frames later if need be, and never waits for it inside a frame.
    if (firmwareUpdate_ != nullptr && !firmwareUpdate_->joinWorkerIfFinished())
        return;
    if (!failed && step == kUploading) {
        // The unit has the image; the restart view follows only the main
        // scene's word that it wrote the reboot.
        const std::optional<bool> written = rebootWritten();
        if (!written)
            return; // the scene acts on the request in its next update
        if (!*written) {
            std::fprintf(stderr, "Firmware update: the unit was not asked to restart with its new firmware\n");
            showError("the unit was not asked to restart with its new firmware");
            std::printf("\nUPLOAD WAIT LOOP ENDS \n");
            return;
        }
    }
    if (failed) {
        showError(firmwareUpdate_ != nullptr ? firmwareUpdate_->failure() : std::string());
        if (step == kUploading)
            std::printf("\nUPLOAD WAIT LOOP ENDS \n");
        return;
    }
    if (step == kChecking)
        std::printf("Update Availiability info received \n");
    advanceUpdate();
    if (step == kUploading)
        std::printf("\nUPLOAD WAIT LOOP ENDS \n");
}

std::optional<bool> UtilitiesLayer::rebootWritten()
{
    MainScene* scene = MainScene::instance();
    if (scene == nullptr)
        return false;
    switch (scene->takeRebootOutcome()) {
    case MainScene::RebootOutcome::kWritten:
        return true;
    case MainScene::RebootOutcome::kRefused:
        return false;
    case MainScene::RebootOutcome::kNone:
        break;
    }
    // The worker has ended, so a request it handed over is there by now; none
    // at all means no reboot was asked for.
    if (scene->rebootRequestWaiting())
        return std::nullopt;
    return false;
}

void UtilitiesLayer::advanceUpdate()
{
    switch (step_.load()) {
    case kChecking:
        answerReceived_ = false;
        progress_ = 0;
        if (updateAvailable_) {
            setUpdateView({downloadingProgressLabel_},
                          {updateProgressLabel_, genericProgressLabel_, uploadingProgressLabel_});
            updateAvailable_ = false;
            step_ = kDownloading;
            startDownload();
        } else {
            setUpdateView({restartLabel_, okButton_}, {progressMeter_, updateProgressLabel_, genericProgressLabel_,
                                                       uploadingProgressLabel_, downloadingProgressLabel_,
                                                       cancelButton_});
            outcomeShown_ = true;
            unlockMenuBar();
            step_ = kIdle;
            running_ = false;
        }
        break;
    case kDownloading:
        // Only a download that succeeded gets here: the upload sends the
        // image it has just put in place, and its meter starts from 0.
        setUpdateView({uploadingProgressLabel_},
                      {updateProgressLabel_, genericProgressLabel_, downloadingProgressLabel_, cancelButton_});
        progress_ = 0;
        shownProgress_ = 0;
        showOnMeter(progressMeter_, 0);
        step_ = kUploading;
        startUpload();
        break;
    case kUploading:
        // The unit has confirmed the image and the main scene has written its
        // reboot; the start screen follows once the screen lets go.
        setUpdateView({deviceRestarting_}, {progressMeter_, updateProgressLabel_, genericProgressLabel_,
                                            uploadingProgressLabel_, checkingProgressLabel_,
                                            downloadingProgressLabel_});
        progress_ = 0;
        unlockMenuBar();
        step_ = kIdle;
        running_ = false;
        break;
    default:
        break;
    }
}

void UtilitiesLayer::showError(const std::string& cause)
{
    setUpdateView({errorLabel_, okButton_}, {progressMeter_, updateProgressLabel_, genericProgressLabel_,
                                             uploadingProgressLabel_, checkingProgressLabel_,
                                             downloadingProgressLabel_, restartLabel_, cancelButton_});
    if (errorCauseLabel_ != nullptr) {
        std::string sentence = cause;
        if (!sentence.empty()) {
            sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
            sentence += ".";
        }
        errorCauseLabel_->setString(sentence.c_str());
        errorCauseLabel_->setVisible(!sentence.empty());
    }
    outcomeShown_ = true;
    networkErrorReceived_ = false;
    // The percentage an interrupted transfer reached would otherwise keep the
    // update button from starting again until the screen is built anew.
    progress_ = 0;
    running_ = false;
    unlockMenuBar();
}

void UtilitiesLayer::closeCancelledUpdate()
{
    setUpdateView({}, {overlayImage1_, overlayImage2_, progressMeter_, genericProgressLabel_, updateProgressLabel_,
                       downloadingProgressLabel_, cancellingLabel_, cancelButton_});
    // The cancelled phase's last report (its error, or an answer that came
    // first) belongs to no step any more.
    answerReceived_ = false;
    updateAvailable_ = false;
    networkErrorReceived_ = false;
    progress_ = 0;
    shownProgress_ = -1;
    step_ = kIdle;
    cancelling_ = false;
    running_ = false;
    unlockMenuBar();
}

// ---- listener (worker thread) ------------------------------------------------------

void UtilitiesLayer::updateProgress(int percent)
{
    if (step_.load() != kChecking)
        progress_ = percent;
}

void UtilitiesLayer::updateNeeded(bool available, std::string)
{
    std::printf("updateNeeded ? %d\n", available ? 1 : 0);
    updateAvailable_ = available;
    answerReceived_ = true;
}

void UtilitiesLayer::networkError()
{
    std::printf("networkError  \n");
    networkErrorReceived_ = true;
}

// ---- helpers -----------------------------------------------------------------------

void UtilitiesLayer::showServiceBusy()
{
    if (serviceBusyLabel_ == nullptr)
        return;
    if (firmwareUpdate_ == nullptr || firmwareUpdate_->idle()) {
        serviceBusyLabel_->setVisible(false);
        return;
    }
    const char* text = firmwareUpdate_->onlyChecksRunning() ? kCheckRunning : kTransferEnding;
    if (std::strcmp(serviceBusyLabel_->getString(), text) != 0)
        serviceBusyLabel_->setString(text);
    serviceBusyLabel_->setVisible(true);
}

void UtilitiesLayer::showUploadStage()
{
    const bool checking = firmwareUpdate_ != nullptr && firmwareUpdate_->imageBeingChecked();
    setUpdateView({checking ? checkingProgressLabel_ : uploadingProgressLabel_},
                  {checking ? uploadingProgressLabel_ : checkingProgressLabel_});
}

std::string UtilitiesLayer::lostLoginNote() const
{
    return running_ ? kUpdateInterrupted : std::string();
}

void UtilitiesLayer::setUpdateView(std::initializer_list<CCNode*> shown, std::initializer_list<CCNode*> hidden)
{
    for (CCNode* node : hidden)
        showNode(node, false);
    for (CCNode* node : shown)
        showNode(node, true);
}

void UtilitiesLayer::lockMenuBar()
{
    if (MainScene* scene = MainScene::instance())
        scene->lockMenuBar(true);
}

void UtilitiesLayer::unlockMenuBar()
{
    if (MainScene* scene = MainScene::instance())
        scene->lockMenuBar(false);
}

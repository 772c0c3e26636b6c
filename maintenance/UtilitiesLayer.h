#pragma once

// The utilities screen (screen 5, panel "Utilities"): the connected unit's
// name, address and firmware version and the program's version; the
// check-on-start, proxy and test-mode settings; and the unit's firmware
// update (check, download, upload) with a progress meter and status labels.
//
// The firmware service reports on its worker thread. The screen, one of its
// listeners, only records those reports in atomic fields; its scheduled
// update reads them on the GUI thread and moves the update on by step:
//   0 idle -> 1 checking (phase 1) -> 3 downloading (phase 3) -> 4 uploading
//   (phase 4) -> 0, after which the unit reboots and the start screen shows.
// A step ends only on the phase's final report (the check's answer, the
// report 100 that the service sends once a download or an upload has
// succeeded, or an error) and once the phase's worker has ended: the screen
// looks again every frame and never waits for the worker inside one.
// While an update runs the screen holds the user (MainScene::lockMenuBar):
// no way off the screen but a lost login, after which the unit list says the
// update did not finish and the unit was not restarted (lostLoginNote). A
// check without a newer release, an error and the end of the upload let go.
// The check and the download touch nothing on the unit: while they run, the
// view offers "Cancel", which ends the phase (FirmwareUpdate::
// cancelTransfers) and, once its worker has ended, closes the view and lets
// go; the stored image stays, and nothing is sent. The upload has no cancel:
// its bounds (the stall limit, the unit's verdict) end it. The error view
// names the cause under its headline (FirmwareUpdate::failure: "HTTP 503",
// a stall, what the unit did not confirm).
//
// A press is one action: each state of the update names the presses it
// takes in one place (acceptedPresses), and the press itself moves the state
// on, so the second press of a double tap finds it no longer asked for:
//   idle, no outcome shown    Update (once no firmware worker runs)
//   starting (0.05 s), upload nothing
//   check, download           Cancel
//   cancelling                nothing, until the worker has ended
//   outcome shown             OK (the error view, "newest firmware")
// A press of Update while the firmware service still runs a worker (the
// check after a login, or a transfer of an earlier screen that is ending)
// starts nothing, but says so in a line at the foot of the firmware panel
// (kCheckRunning or kTransferEnding, whichever the service runs) until the
// worker has ended.
// Once the last byte of the image has left, the view says that the unit is
// checking the image instead of "Sending", until the upload's end. An upload
// ends in the restart view only once the main scene has written the unit's
// reboot; when it refused to (another unit became current, the unit was lost
// and logged in to again, or none was handed over), the error view shows
// instead, with a line on standard error. An update that has ended, in an
// error too, leaves its view as it is until the next press.
//
// Fifteen taps in a row on the label "FirmwareUpdateLabel" switch the test
// mode (the cloud's test containers); from the fifth tap on, the label counts
// down the taps still needed.
//
// Threads: main thread only, except the three listener operations, which run
// on the firmware worker and touch nothing but the atomic fields.

#include "maintenance/FirmwareUpdateListener.h"
#include "screens/ControlLayer.h"

#include <atomic>
#include <initializer_list>
#include <optional>
#include <string>

namespace cocos2d {
class CCLabelBMFont;
class CCNode;
namespace extension {
class CCScale9Sprite;
}
} // namespace cocos2d
class KX9Meter;
class FirmwareUpdate;
class KX9ControlButton;
class KX9TextBox;

class UtilitiesLayer : public ControlLayer, public FirmwareUpdateListener {
public:
    enum Step { kIdle = 0, kChecking = 1, kDownloading = 3, kUploading = 4 };
    // The proxy controls' tags.
    enum ProxyTag { kProxyEnable = 1, kProxyIP = 2, kProxyPort = 3, kProxyAuthentication = 4, kProxyUser = 5,
                    kProxyPassword = 6 };
    // The update view's buttons.
    enum ButtonTag { kUpdateTag = 10, kCheckTag = 11, kOkTag = 12, kCancelTag = 13 };
    // The update view's presses the screen takes in its present state.
    struct Presses {
        bool update = false;
        bool cancel = false;
        bool ok = false;
    };
    static constexpr int kTapsToSwitchTestMode = 15;
    static constexpr int kTapsBeforeCountdown = 5;
    static constexpr float kTickInterval = 0.02f;
    static constexpr float kStartDelay = 0.05f;
    static constexpr const char* kApplicationVersion = "v1.0.6";

    // Initialised and autoreleased; null on failure.
    static UtilitiesLayer* create();

    UtilitiesLayer();
    // Unlocks the menu bar and stops listening; a running worker is not waited for.
    ~UtilitiesLayer() override;

    // Said on the unit list after a lost login while an update runs.
    static constexpr const char* kUpdateInterrupted = "Firmware update not finished: the unit was not restarted.";
    // The line at the foot of the firmware panel after a press the service is not free for.
    static constexpr const char* kCheckRunning = "Checking for new firmware; try again in a moment.";
    static constexpr const char* kTransferEnding = "The last firmware transfer is still ending; try again in a moment.";

    // ControlLayer.
    const char* title() override;
    const char* panelName() override;
    void buildControls() override;
    void update(float dt) override;
    // Counts the taps on the firmware label; never claims the touch.
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    // kUpdateInterrupted while an update runs (from the press to its end).
    std::string lostLoginNote() const override;

    // Handlers.
    void onButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);
    void onProxyToggle(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);
    void onProxyTextChanged(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);
    void onTextBoxFocus(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);
    void onTextBoxBlur(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);

    // FirmwareUpdateListener, on the worker thread.
    void updateProgress(int percent) override;
    void updateNeeded(bool available, std::string imageUrl) override;
    void networkError() override;

    // The update's steps (GUI thread). advanceUpdate and showError are called
    // once the worker of the step's phase has ended.
    void startUpdate();
    void startDownload();
    void startUpload();
    void advanceUpdate();
    // The error view, with the cause under its headline (none when empty).
    void showError(const std::string& cause);
    void updateFirmwareLabel();
    // The one table of what each state takes (see the class comment).
    // GUI thread; joins firmware workers that have ended.
    Presses acceptedPresses();

    // --- Inspection ----------------------------------------------------------
    int step() const { return step_; }
    int progress() const { return progress_.load(); }
    int shownProgress() const { return shownProgress_; }
    int firmwareLabelTaps() const { return firmwareLabelTaps_; }
    KX9ControlButton* updateButton() const { return updateButton_; }
    KX9ControlButton* checkButton() const { return checkButton_; }
    KX9ControlButton* okButton() const { return okButton_; }
    KX9ControlButton* cancelButton() const { return cancelButton_; }
    KX9Meter* progressMeter() const { return progressMeter_; }

private:
    // The main scene's word on the reboot the finished upload handed over:
    // true written, false refused or never asked for, empty while the scene
    // has yet to act on it.
    static std::optional<bool> rebootWritten();
    void showProgress(int percent);
    // The line that says what the service still runs; hidden once it runs nothing.
    void showServiceBusy();
    // "Sending" or, once the unit checks the image, "checking".
    void showUploadStage();
    void setUpdateView(std::initializer_list<cocos2d::CCNode*> shown, std::initializer_list<cocos2d::CCNode*> hidden);
    void unlockMenuBar();
    void lockMenuBar();
    void setupProxyControls();
    // The cancelled phase's worker has ended: the view closes and lets go.
    void closeCancelledUpdate();
    void slideBy(const cocos2d::CCPoint& offset, float duration);

    KX9ControlButton* updateButton_ = nullptr; // controls of the panel, not owned
    KX9ControlButton* checkButton_ = nullptr;
    KX9ControlButton* okButton_ = nullptr;
    KX9ControlButton* cancelButton_ = nullptr;
    // Any meter of the program: the panel's meter is bound to no value, so it
    // is the plain kind, which a bound meter extends.
    KX9Meter* progressMeter_ = nullptr;
    cocos2d::extension::CCScale9Sprite* overlayImage1_ = nullptr;
    cocos2d::extension::CCScale9Sprite* overlayImage2_ = nullptr;
    cocos2d::CCLabelBMFont* genericProgressLabel_ = nullptr;
    cocos2d::CCLabelBMFont* updateProgressLabel_ = nullptr;
    cocos2d::CCLabelBMFont* downloadingProgressLabel_ = nullptr;
    cocos2d::CCLabelBMFont* uploadingProgressLabel_ = nullptr;
    cocos2d::CCLabelBMFont* checkingProgressLabel_ = nullptr;
    cocos2d::CCLabelBMFont* restartLabel_ = nullptr;
    cocos2d::CCLabelBMFont* errorLabel_ = nullptr;
    cocos2d::CCLabelBMFont* errorCauseLabel_ = nullptr;
    cocos2d::CCLabelBMFont* cancellingLabel_ = nullptr;
    cocos2d::CCLabelBMFont* deviceRestarting_ = nullptr;
    cocos2d::CCLabelBMFont* serviceBusyLabel_ = nullptr;

    // Written by the worker's reports, read by the GUI thread.
    std::atomic<int> progress_{0};
    std::atomic<bool> updateAvailable_{false};
    std::atomic<bool> answerReceived_{false};
    std::atomic<bool> networkErrorReceived_{false};
    // Written on the GUI thread; updateProgress reads it to drop the check's reports.
    std::atomic<int> step_{kIdle};
    // GUI thread only.
    int shownProgress_ = -1;
    bool running_ = false;    // from the update button's press to the end or an error
    bool cancelling_ = false; // from the cancel's press until the phase's worker has ended
    bool outcomeShown_ = false; // an outcome view waits for its OK
    FirmwareUpdate* firmwareUpdate_ = nullptr;
    int firmwareLabelTaps_ = 0;
};

// The utilities screen as the program shows it (screen 5 of the main scene):
// the unit's facts from the simulated unit, the settings it stores, the
// hidden test-mode gesture, and the firmware update through the real service
// against http.server as the cloud store and pyftpdlib on the unit's address,
// reached from the screen itself and from the home screen's offer, also on a
// unit whose console hangs or drops while it checks the image. The
// simulated unit's log of received lines shows whether the unit was asked to
// reboot.

#include "tests/framework/HeadlessStage.h"
#include "tests/servers/ServerProcess.h"
#include "tests/servers/TransferTestEnvironment.h"
#include "tests/shell/UnitSimFixture.h"

#include "maintenance/FirmwareUpdate.h"
#include "maintenance/UtilitiesLayer.h"
#include "platform/NetworkAdapter.h"
#include "proj.linux/ProgramWiring.h"
#include "screens/DiscoLayer.h"
#include "screens/HomeLayer.h"
#include "shell/MenuBarLayer.h"
#include "widgets/DeviceDefinition.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9Dialog.h"
#include "widgets/KX9Meter.h"
#include "widgets/KX9MessageBox.h"
#include "widgets/KX9TextBox.h"
#include "widgets/TableDataSource.h"
#include "wizard/NetworkSettings.h"

#include "framework/CCLabelBMFont.h"
#include "framework/CCUserDefault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

using namespace kx9test;
using cocos2d::CCNode;
using cocos2d::CCUserDefault;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string descriptorOf(const std::string& revisions)
{
    return "<?xml version=\"1.0\"?>\n<xml><config><Vendor Name=\"ktz\"><Product Name=\"KX9 Firmware\">" + revisions +
           "</Product></Vendor></config></xml>\n";
}

std::string descriptor(const std::string& version, const std::string& imageUrl)
{
    return descriptorOf("<Revision Version=\"" + version + "\" ImageUrl=\"" + imageUrl + "\"/>");
}

// Removes the image the moment its download reports success, before the
// screen can start the upload: an image gone from the disk in between.
class ImageRemover final : public FirmwareUpdateListener {
public:
    explicit ImageRemover(std::string path) : path_(std::move(path)) { FirmwareUpdate::instance().addListener(this); }
    ~ImageRemover() { FirmwareUpdate::instance().removeListener(this); }
    ImageRemover(const ImageRemover&) = delete;
    ImageRemover& operator=(const ImageRemover&) = delete;

    void updateProgress(int percent) override
    {
        if (percent == 100 && FirmwareUpdate::instance().phase() == FirmwareUpdate::kPhaseDownload)
            fs::remove(path_);
    }
    void updateNeeded(bool, std::string) override {}
    void networkError() override {}

private:
    const std::string path_;
};

class UtilitiesScreen : public UnitOnSim {
protected:
    UtilitiesScreen() : UnitOnSim(programServices())
    {
        NetworkSettings::instance().save(NetworkSettings::Values());
        installFirmwareHooks();
        firmware().setCloudHost("127.0.0.1:9"); // nothing listens: set by the tests that need the store
    }
    ~UtilitiesScreen() override
    {
        if (fileStore)
            setUnitFaults({}); // a verdict still held comes, so that the worker ends
        firmware().joinWorker();
        if (stage)
            stage->show(3); // the screen stops listening before the service forgets the hooks
        firmware().setShellHooks({});
        firmware().setVerdictSeconds(FirmwareUpdate::kVerdictSeconds);
        NetworkSettings::instance().save(NetworkSettings::Values());
    }

    static FirmwareUpdate& firmware() { return FirmwareUpdate::instance(); }

    UtilitiesLayer* open()
    {
        stage->show(5);
        layer = dynamic_cast<UtilitiesLayer*>(scene->currentLayer());
        EXPECT_NE(nullptr, layer);
        return layer;
    }
    template <class Kind = CCNode>
    static Kind* control(const char* id)
    {
        const auto& controls = ControlLayer::controlsByName();
        const auto it = controls.find(id);
        return it != controls.end() ? dynamic_cast<Kind*>(it->second) : nullptr;
    }
    static bool shown(const char* id)
    {
        CCNode* node = control(id);
        EXPECT_NE(nullptr, node) << id;
        return node != nullptr && node->isVisible();
    }
    // Whether the utilities screen is shown and shows the control.
    bool onScreen(const char* id) const
    {
        CCNode* node = scene->currentLayer() == layer ? control(id) : nullptr;
        return node != nullptr && node->isVisible();
    }
    static std::string text(const char* id)
    {
        auto* label = control<cocos2d::CCLabelBMFont>(id);
        EXPECT_NE(nullptr, label) << id;
        return label != nullptr ? label->getString() : "";
    }
    // A click in the middle of a control, as the window delivers it.
    static void click(const char* id)
    {
        CCNode* node = control(id);
        ASSERT_NE(nullptr, node) << id;
        click(node);
    }
    static void click(CCNode* node)
    {
        const cocos2d::CCRect box = node->boundingBox();
        const cocos2d::CCPoint middle =
            node->getParent()->convertToWorldSpace(cocos2d::CCPoint(box.getMidX(), box.getMidY()));
        HeadlessStage::click(middle.x, 768.f - middle.y);
    }

    std::string imageUrl() const { return "http://" + cloud->hostPort() + "/images/kx9.img"; }
    // The check after a login, with the home screen shown: its answer reaches
    // the home screen.
    HomeLayer* loginWithCheck()
    {
        CCUserDefault::sharedUserDefault()->setBoolForKey("checkOnstart", true);
        stage->show(MainScene::kHomeScreen);
        auto* home = dynamic_cast<HomeLayer*>(scene->currentLayer());
        EXPECT_NE(nullptr, home);
        scene->onDeviceConnected();
        return home;
    }
    void startCloud(const std::string& version, const std::string& image)
    {
        fs::create_directories(dir.file("cloud/tl-kx9-update"));
        fs::create_directories(dir.file("cloud/images"));
        cloud = ServerProcess::http(dir.file("cloud"), dir.file("http.log"));
        write("cloud/tl-kx9-update/update.xml",
              descriptor(version, "http://" + cloud->hostPort() + "/images/kx9.img"));
        write("cloud/images/kx9.img", image);
        firmware().setCloudHost(cloud->hostPort());
    }
    void startFileStore(const std::vector<std::string>& faults = {})
    {
        fs::create_directories(dir.file("unit"));
        setUnitFaults(faults);
        fileStore = ServerProcess::ftp(dir.file("unit"), dir.file("ftp.log"), 21, sim.address(), dir.file("ftp.faults"));
    }
    void setUnitFaults(const std::vector<std::string>& faults) const { writeFtpFaults(dir.file("ftp.faults"), faults); }
    // The files on the unit's file store.
    std::vector<std::string> unitFiles() const
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(dir.file("unit")))
            files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }
    std::size_t ftpLines(const std::string& start) const
    {
        const std::vector<std::string> log = readLines(dir.file("ftp.log"));
        return static_cast<std::size_t>(std::count_if(
            log.begin(), log.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; }));
    }
    // The unit's "Reboot" writes it received since `from`.
    std::vector<std::string> reboots(std::uint64_t from) { return setsOf(from, R"(\Node\SV\Reboot)"); }
    void write(const std::string& relative, const std::string& bytes) const
    {
        std::ofstream out(dir.file(relative), std::ios::binary);
        out << bytes;
    }
    // In one piece, as TempDir::read: the images here are of megabytes.
    std::string read(const std::string& relative) const
    {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(dir.file(relative), error);
        std::ifstream in(dir.file(relative), std::ios::binary);
        if (error || !in)
            return {};
        std::string bytes(static_cast<std::size_t>(size), '\0');
        in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        return bytes;
    }
    // What the screen showed while an update ran.
    struct Seen {
        bool lockedMeanwhile = false;
        bool restarting = false; // "deviceRestarting" at any frame
        float fullest = 0.f;     // the meter while it showed
        float fullestUpload = 0.f; // the same while the upload ran
        std::chrono::steady_clock::duration longestFrame{}; // with the test's own look between frames
    };
    void pressUpdate()
    {
        click(layer->updateButton() == control("updateButton") ? "updateButton" : "updateWithCheckButton");
    }
    // Presses the update button and runs frames until done() holds.
    bool runUpdate(const std::function<bool()>& done, Seen* seen = nullptr,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(20000))
    {
        pressUpdate();
        Seen ignored;
        Seen& s = seen != nullptr ? *seen : ignored;
        auto last = std::chrono::steady_clock::now();
        return framesUntil(
            [&] {
                const auto now = std::chrono::steady_clock::now();
                s.longestFrame = std::max(s.longestFrame, now - last);
                s.lockedMeanwhile = s.lockedMeanwhile || scene->menuBar()->isLocked();
                s.restarting = s.restarting || onScreen("deviceRestarting");
                if (onScreen("progressMeter")) {
                    const float value = layer->progressMeter()->getValue();
                    s.fullest = std::max(s.fullest, value);
                    if (layer->step() == UtilitiesLayer::kUploading)
                        s.fullestUpload = std::max(s.fullestUpload, value);
                }
                const bool finished = done();
                last = std::chrono::steady_clock::now();
                return finished;
            },
            timeout);
    }

    UtilitiesLayer* layer = nullptr;
    std::unique_ptr<ServerProcess> cloud;
    std::unique_ptr<ServerProcess> fileStore;
};

TEST_F(UtilitiesScreen, ShowsTheUnitAndTheUpdateEntryThatFits)
{
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(sim.address(), text("IPAddressValue"));
    EXPECT_EQ("KX9 test", text("DeviceNameValue"));
    EXPECT_EQ("2.1.4", text("FirmwareVersionValue"));
    EXPECT_EQ("v1.0.6", text("ApplicationVersionValue"));
    EXPECT_EQ("Firmware Update", text("FirmwareUpdateLabel"));
    // No update known: the button that checks first.
    EXPECT_EQ(control("updateWithCheckButton"), layer->updateButton());
    EXPECT_TRUE(shown("updateWithCheckButton"));
    EXPECT_FALSE(shown("updateButton"));
    EXPECT_TRUE(shown("FirmwareUpdateLabel"));
    EXPECT_FALSE(shown("FirmwareUpdateAvailableLabel"));
    for (const char* id : {"OKButton", "overLayImage1", "overLayImage2", "genericProgressLabel", "updateProgressLabel",
                           "downloadingProgressLabel", "uploadingProgressLabel", "checkingProgressLabel",
                           "restartLabel", "errorLabel", "deviceRestarting"})
        EXPECT_FALSE(shown(id)) << id;

    // A check after the login found a newer release: the screen offers it.
    startCloud("2.2.0.0", "image");
    firmware().startPhase(FirmwareUpdate::kPhaseCheckAfterLogin);
    firmware().joinWorker();
    ASSERT_FALSE(firmware().imageUrl().empty());
    stage->show(3);
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(control("updateButton"), layer->updateButton());
    EXPECT_TRUE(shown("updateButton"));
    EXPECT_FALSE(shown("updateWithCheckButton"));
    EXPECT_TRUE(shown("FirmwareUpdateAvailableLabel"));
    EXPECT_FALSE(shown("FirmwareUpdateLabel"));
}

TEST_F(UtilitiesScreen, SettingsAreStoredAsTheyAreChanged)
{
    ASSERT_NE(nullptr, open());
    CCUserDefault* defaults = CCUserDefault::sharedUserDefault();
    EXPECT_FALSE(layer->checkButton()->isSelected());
    click("checkButton");
    EXPECT_TRUE(defaults->getBoolForKey("checkOnstart", false));
    EXPECT_TRUE(layer->checkButton()->isSelected());
    click("checkButton");
    EXPECT_FALSE(defaults->getBoolForKey("checkOnstart", true));

    click("ProxyEnable");
    click("ProxyAuthentication");
    EXPECT_TRUE(NetworkSettings::instance().values().ProxyEnable);
    EXPECT_TRUE(defaults->getBoolForKey("ProxyAuthentication", false));

    // Typed text is stored when the user ends it; the password box keeps the
    // password, not the dots it shows.
    struct Box {
        const char* id;
        const char* typed;
        const char* key;
    };
    for (const Box& b : {Box{"ProxyPort", "3128", "ProxyPort"}, Box{"ProxyPassword", "s3cret", "ProxyPassword"},
                         Box{"ProxyIP", "10.1.1.1", "ProxyIP"}}) {
        auto* box = control<KX9TextBox>(b.id);
        ASSERT_NE(nullptr, box) << b.id;
        ASSERT_TRUE(box->attachWithIME()) << b.id;
        box->insertText(b.typed, static_cast<int>(std::string(b.typed).size()));
        box->insertText("\n", 1);
        EXPECT_EQ(b.typed, defaults->getStringForKey(b.key, "")) << b.id;
        box->detachWithIME();
    }
    // Every setting was written along with the last one.
    EXPECT_TRUE(defaults->getBoolForKey("ProxyEnable", false));
    EXPECT_EQ("3128", defaults->getStringForKey("ProxyPort", ""));

    // The screen made again shows what was stored.
    stage->show(3);
    ASSERT_NE(nullptr, open());
    EXPECT_EQ("3128", control<KX9TextBox>("ProxyPort")->getString());
    EXPECT_TRUE(control<KX9ControlButton>("ProxyEnable")->isSelected());
}

TEST_F(UtilitiesScreen, FifteenTapsOnTheFirmwareLabelSwitchTheTestMode)
{
    ASSERT_NE(nullptr, open());
    struct Tap {
        int taps;          // consecutive taps so far
        const char* label; // what the label shows then
    };
    const Tap taps[] = {{4, "Firmware Update"}, {5, "Firmware Update 10"}, {14, "Firmware Update 1"},
                        {15, "Firmware Update (test)"}};
    int done = 0;
    for (const Tap& t : taps) {
        for (; done < t.taps; ++done)
            click("FirmwareUpdateLabel");
        EXPECT_EQ(t.label, text("FirmwareUpdateLabel")) << t.taps;
    }
    EXPECT_TRUE(NetworkSettings::instance().values().TestMode);
    EXPECT_TRUE(CCUserDefault::sharedUserDefault()->getBoolForKey("TestMode", false));

    // A tap beside the label starts the count again.
    for (int i = 0; i < 10; ++i)
        click("FirmwareUpdateLabel");
    click("DeviceNameValue");
    for (int i = 0; i < 14; ++i)
        click("FirmwareUpdateLabel");
    EXPECT_EQ("Firmware Update (test) 1", text("FirmwareUpdateLabel"));
    click("FirmwareUpdateLabel");
    EXPECT_FALSE(NetworkSettings::instance().values().TestMode);
    EXPECT_EQ("Firmware Update", text("FirmwareUpdateLabel"));
}

TEST_F(UtilitiesScreen, ACheckWithoutNewerFirmwareEndsUnlocked)
{
    startCloud("2.1.4", "image");
    ASSERT_NE(nullptr, open());
    ASSERT_TRUE(runUpdate([&] { return shown("restartLabel"); }));
    EXPECT_TRUE(shown("OKButton"));
    EXPECT_FALSE(shown("updateProgressLabel"));
    EXPECT_EQ(UtilitiesLayer::kIdle, layer->step());
    EXPECT_FALSE(scene->menuBar()->isLocked());
    EXPECT_EQ(5, scene->menuState());

    click("OKButton");
    for (const char* id : {"OKButton", "overLayImage1", "overLayImage2", "restartLabel"})
        EXPECT_FALSE(shown(id)) << id;
}

// The whole update, also with proxies named in the environment, which the
// program never uses: exactly one reboot, to the unit that received the
// image, and only after the unit had the whole file.
TEST_F(UtilitiesScreen, AnUpdateSendsTheImageAndRebootsTheUnitThatConfirmedIt)
{
    const std::string image(300000, 'k');
    startCloud("2.2.0.0", image);
    startFileStore();
    const auto proxy = ServerProcess::silent(0, "", dir.file("proxy.log"));
    const std::string whole = "received updKX9Tar.kx9part " + std::to_string(image.size());
    for (const bool environmentProxy : {false, true}) {
        std::optional<EnvironmentProxy> environment;
        if (environmentProxy)
            environment.emplace("http://" + proxy->hostPort());
        fs::remove(dir.file("unit/updKX9Tar"));
        ASSERT_NE(nullptr, open());
        ASSERT_NE(nullptr, layer->progressMeter());
        const std::uint64_t from = sim.receivedCount();
        const std::size_t received = ftpLines(whole);
        bool rebootBeforeTheFile = false;
        Seen seen;
        ASSERT_TRUE(runUpdate(
            [&] {
                const bool rebooted = !reboots(from).empty();
                rebootBeforeTheFile = rebootBeforeTheFile || (rebooted && ftpLines(whole) == received);
                return rebooted && scene->menuState() == 1;
            },
            &seen))
            << environmentProxy;
        EXPECT_FALSE(rebootBeforeTheFile) << environmentProxy;
        EXPECT_TRUE(seen.lockedMeanwhile);
        // The restart view showed, once the scene had written the reboot
        // (the unit received it, below), before the start screen.
        EXPECT_TRUE(seen.restarting) << environmentProxy;
        EXPECT_GE(seen.fullest, 99.f); // the meter went up to the end of a transfer
        EXPECT_TRUE(read("unit/updKX9Tar") == image);
        EXPECT_EQ(std::vector<std::string>{"updKX9Tar"}, unitFiles()); // under its own name only
        EXPECT_FALSE(scene->menuBar()->isLocked());
        settle();
        EXPECT_EQ(1u, reboots(from).size()) << environmentProxy;
        EXPECT_EQ(received + 1, ftpLines(whole));
    }
    EXPECT_TRUE(readLines(dir.file("proxy.log")).empty());
}

// Every way an update can fail short of the unit's confirmation ends in the
// error view with the menu bar free, the unit is never asked to reboot, and
// its file store holds the image it held before and nothing of the new one.
TEST_F(UtilitiesScreen, AnUpdateTheUnitDidNotConfirmShowsTheErrorAndLeavesTheUnitAlone)
{
    // A stall is found out 2 s after it; every other transfer here ends long before.
    const StallLimits limits;
    firmware().setVerdictSeconds(3);
    startFileStore();
    const std::string olderImage(5000, 'o');
    const std::string olderOnTheUnit(7000, 'u');
    // The unit's verdict waits until the test lets it come.
    const std::string heldVerdict = "store_hold";
    struct Case {
        const char* what;
        std::size_t imageSize;
        std::vector<std::string> unitFaults;
        std::string imageSwitch; // beside the image on the store: "<switch> <text>" (http_server.py)
        bool removeImage;        // the image gone between download and upload
        bool unitDown;           // no file store on the unit
        bool sent;               // the image reached the unit's file store
        std::string cause;       // in the line under the error's headline
    };
    const std::string unconfirmed = "The unit has not confirmed the whole image.";
    const Case cases[] = {
        // The verdict is held until every byte has arrived.
        {"every byte taken, then refused", 300000, {heldVerdict, "store_reply 451 Refused."}, "", false, false, true,
         unconfirmed},
        // The unit drops the image's end and still answers "226"; the size
        // it reports tells, and one it does not report proves nothing.
        {"the end lost, and the size told by the listing only", 300000, {"store_keep 150000", "unknown SIZE"}, "",
         false, false, true, unconfirmed},
        // The unit says it renamed the image and still holds the older one.
        {"the rename answered, nothing renamed", 300000, {"pretend RNTO"}, "", false, false, true, unconfirmed},
        {"the rename answered, nothing renamed, no size but in the listing", 300000, {"pretend RNTO", "unknown SIZE"},
         "", false, false, true, unconfirmed},
        {"the end lost, and no size told", 300000, {"store_keep 150000", "unknown SIZE", "list_without_size"}, "",
         false, false, true, unconfirmed},
        // More than the sockets hold, so that the cut shows while sending.
        {"the data connection cut half-way", 16 << 20, {"cut STOR 8388608"}, "", false, false, true, unconfirmed},
        {"a unit that stalls mid-upload", 16 << 20, {"stall STOR 500000"}, "", false, false, true, unconfirmed},
        {"the unit's verdict never comes", 300000, {"store_delay 30"}, "", false, false, true, unconfirmed},
        {"an error page with a length for the image", 300000, {}, "status 500", false, false, false,
         "The cloud store's answer failed: HTTP 500."},
        // Only a final 200 is the image: not a redirect with nowhere to go,
        // not a part of it, not the image in an encoding never asked for.
        {"the image answered 302 without a Location", 300000, {}, "status 302", false, false, false,
         "The cloud store's answer failed: HTTP 302."},
        {"a part of the image answered 206", 300000, {}, "status 206 file", false, false, false,
         "The cloud store's answer failed: HTTP 206."},
        {"the image compressed with gzip, unasked", 300000, {}, "gzip", false, false, false,
         "The cloud store's answer failed: an answer encoded as \"gzip\", which was not asked for."},
        {"the image cut short of its announced length", 300000, {}, "cut 100000", false, false, false, ""},
        // Only the closing connection ends it: as likely cut as whole.
        {"the image sent without a length and closed after part of it", 300000, {}, "unsized 100000", false, false,
         false, "The cloud store's answer failed: an answer whose end is not proven (no length, no chunks)."},
        {"the image gone from the disk", 300000, {}, "", true, false, false, ""},
        {"the unit's file store not reachable", 300000, {}, "", false, true, false, unconfirmed},
    };
    for (const Case& c : cases) {
        write("updKx9Tar", olderImage); // in the writable folder
        write("unit/updKX9Tar", olderOnTheUnit);
        startCloud("2.2.0.0", std::string(c.imageSize, 'n'));
        for (const char* beside : {"status", "cut", "unsized", "gzip"})
            fs::remove(dir.file(std::string("cloud/images/kx9.img.") + beside));
        if (!c.imageSwitch.empty()) {
            const std::size_t blank = std::min(c.imageSwitch.find(' '), c.imageSwitch.size());
            write("cloud/images/kx9.img." + c.imageSwitch.substr(0, blank),
                  c.imageSwitch.substr(std::min(blank + 1, c.imageSwitch.size())));
        }
        setUnitFaults(c.unitFaults);
        if (c.unitDown)
            fileStore->stop();
        std::optional<ImageRemover> remover;
        if (c.removeImage)
            remover.emplace(dir.file("updKx9Tar"));
        ASSERT_NE(nullptr, open()) << c.what;
        const std::uint64_t from = sim.receivedCount();
        const std::size_t stores = ftpLines("STOR");
        const std::size_t received = ftpLines("received ");
        bool held = std::find(c.unitFaults.begin(), c.unitFaults.end(), heldVerdict) != c.unitFaults.end();

        Seen seen;
        // Stops too when the screen is left, as a reboot would make it.
        ASSERT_TRUE(runUpdate(
            [&] {
                if (held && ftpLines("received ") > received) {
                    std::vector<std::string> released = c.unitFaults;
                    released.erase(std::find(released.begin(), released.end(), heldVerdict));
                    setUnitFaults(released);
                    held = false;
                }
                return onScreen("errorLabel") || scene->menuState() != 5;
            },
            &seen))
            << c.what;
        ASSERT_EQ(5, scene->menuState()) << c.what << ": " << testing::PrintToString(reboots(from));
        EXPECT_TRUE(shown("errorLabel")) << c.what;
        EXPECT_TRUE(shown("OKButton")) << c.what;
        if (!c.cause.empty()) {
            EXPECT_TRUE(shown("errorCauseLabel")) << c.what;
            EXPECT_EQ(c.cause, text("errorCauseLabel")) << c.what;
        }
        EXPECT_FALSE(scene->menuBar()->isLocked()) << c.what;
        EXPECT_TRUE(seen.lockedMeanwhile) << c.what;
        EXPECT_FALSE(seen.restarting) << c.what;
        EXPECT_LT(seen.fullestUpload, 100.f) << c.what;
        EXPECT_LT(seen.longestFrame, 1s) << c.what; // no frame waited for the worker
        EXPECT_EQ(c.sent ? stores + 1 : stores, ftpLines("STOR")) << c.what;
        // Where the update stopped: a failed download keeps the image stored
        // before; otherwise the download had put the new one in place.
        if (!c.imageSwitch.empty()) {
            EXPECT_TRUE(read("updKx9Tar") == olderImage) << c.what;
        } else if (c.removeImage) {
            EXPECT_FALSE(fs::exists(dir.file("updKx9Tar"))) << c.what;
        } else {
            EXPECT_TRUE(read("updKx9Tar") == std::string(c.imageSize, 'n')) << c.what;
        }
        EXPECT_EQ(std::vector<std::string>{"updKX9Tar"}, unitFiles()) << c.what;
        EXPECT_TRUE(read("unit/updKX9Tar") == olderOnTheUnit) << c.what;
        settle();
        EXPECT_TRUE(reboots(from).empty()) << c.what;
        EXPECT_EQ(5, scene->menuState()) << c.what;
        // The error view stays as it is while the frames go on.
        for (const char* id : {"progressMeter", "uploadingProgressLabel", "checkingProgressLabel"})
            EXPECT_FALSE(shown(id)) << c.what << ": " << id;
        EXPECT_TRUE(shown("errorLabel")) << c.what;

        // The user leaves the error view.
        click("OKButton");
        EXPECT_FALSE(shown("errorLabel")) << c.what;
        EXPECT_FALSE(shown("OKButton")) << c.what;
    }
    EXPECT_EQ("No", sim.value(R"(\\Node\SV\Reboot)"));
}

// A unit that stalls mid-upload holds only the worker: every frame returns at
// once, the screen answers, and the stall limit ends the upload in an error.
TEST_F(UtilitiesScreen, WhileTheUnitHoldsTheUploadEveryFrameReturnsAndTheScreenAnswers)
{
    const StallLimits limits;
    // More than the sockets hold: bytes that all left are in the unit's
    // hands, and its verdict on them has a bound of its own.
    startCloud("2.2.0.0", std::string(16 << 20, 's'));
    startFileStore({"stall STOR 500000"});
    ASSERT_NE(nullptr, open());
    const std::uint64_t from = sim.receivedCount();
    ASSERT_TRUE(runUpdate([&] {
        return layer->step() == UtilitiesLayer::kUploading && layer->shownProgress() > 0 &&
               ftpLines("STOR") == 1;
    }));

    std::chrono::steady_clock::duration longest{};
    const auto frame = [&] {
        const auto start = std::chrono::steady_clock::now();
        SceneStage::tick();
        longest = std::max(longest, std::chrono::steady_clock::now() - start);
    };
    // The unit holds the upload: the frames go on, and so does the screen.
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(UtilitiesLayer::kUploading, layer->step());
    EXPECT_TRUE(shown("progressMeter"));
    // Bytes still wait to leave: the unit has nothing to check yet.
    EXPECT_TRUE(shown("uploadingProgressLabel"));
    EXPECT_FALSE(shown("checkingProgressLabel"));
    EXPECT_GT(layer->progressMeter()->getValue(), 0.f);
    EXPECT_LT(layer->progressMeter()->getValue(), 100.f);
    EXPECT_TRUE(scene->menuBar()->isLocked());
    for (int tap = 0; tap < UtilitiesLayer::kTapsBeforeCountdown; ++tap) {
        click("FirmwareUpdateLabel");
        frame();
    }
    EXPECT_EQ("Firmware Update 10", text("FirmwareUpdateLabel"));
    pressUpdate(); // one update at a time
    frame();
    EXPECT_EQ(UtilitiesLayer::kUploading, layer->step());

    // The stall limit (2 s below a speed far above the burst's) ends it.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!shown("errorLabel") && std::chrono::steady_clock::now() < deadline) {
        frame();
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(shown("errorLabel"));
    EXPECT_FALSE(scene->menuBar()->isLocked());
    EXPECT_LT(longest, 1s); // a frame that waited for the worker would last seconds
    settle();
    EXPECT_TRUE(reboots(from).empty());
}

// The user goes on to another unit while the first still checks the image:
// the first unit's confirmation reboots neither, and the screen, told so by
// the main scene, shows the error view, never the restart view.
TEST_F(UtilitiesScreen, TheRebootGoesNowhereOnceTheUserWentOnToAnotherUnit)
{
    SimUnit other(options());
    manager()->addDevice(nodePath(other.address()));
    ASSERT_TRUE(framesUntil([&] { return manager()->isLoggedIn(nodePath(other.address())); }));
    startCloud("2.2.0.0", std::string(300000, 'k'));
    // The unit holds its verdict until the user has gone on to the other unit.
    startFileStore({"store_hold"});
    ASSERT_NE(nullptr, open());
    const std::uint64_t fromThis = sim.receivedCount();
    const std::uint64_t fromOther = other.receivedCount();

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(runUpdate([&] { return ftpLines("received updKX9Tar.kx9part 300000") == 1; }));
    const DeviceDefinition first = currentDevice();
    setCurrentDevice(DeviceDefinition(DeviceDefinition::kDiscovered, "KX9 other", other.address(),
                                      DeviceDefinition::kNoMac, "2.1.4"));
    setUnitFaults({});
    bool restarting = false;
    const bool ended = framesUntil(
        [&] {
            restarting = restarting || onScreen("deviceRestarting");
            return onScreen("errorLabel");
        },
        10s);
    framesFor(200ms);
    const std::string diagnostic = ::testing::internal::GetCapturedStderr();
    setCurrentDevice(first);

    ASSERT_TRUE(ended);
    EXPECT_FALSE(restarting);
    EXPECT_TRUE(shown("OKButton"));
    EXPECT_FALSE(scene->menuBar()->isLocked());
    EXPECT_NE(std::string::npos, diagnostic.find("the unit was not asked to restart")) << diagnostic;
    settle();
    EXPECT_TRUE(reboots(fromThis).empty());
    std::vector<std::string> otherSets;
    for (const auto& line : other.received(fromOther))
        if (line.text.find(R"(\Node\SV\Reboot)") != std::string::npos)
            otherSets.push_back(line.text);
    EXPECT_TRUE(otherSets.empty());
    EXPECT_NE(std::string::npos, diagnostic.find(sim.address() + " that received the new firmware")) << diagnostic;
    EXPECT_EQ(5, scene->menuState());
}

// While the update runs, nothing the user does leaves the screen: not the
// menu key, not the back key, not a button of the menu bar. Once the update
// has ended (here in an error) they work again.
TEST_F(UtilitiesScreen, WhileTheUpdateRunsNoWayLeavesTheScreen)
{
    startCloud("2.2.0.0", std::string(300000, 'k'));
    // The unit holds its verdict until every way has been tried.
    startFileStore({"store_hold", "store_reply 451 Refused."});
    ASSERT_NE(nullptr, open());
    ASSERT_TRUE(runUpdate([&] { return layer->step() == UtilitiesLayer::kUploading; }));
    // The bar's buttons from the right edge: meters, help, utilities,
    // presets, home, wizard.
    const float buttons[] = {1000.f, 860.f, 788.f, 716.f, 644.f, 572.f};
    std::vector<std::pair<std::string, std::function<void()>>> ways = {
        {"the menu key", [] { HeadlessStage::key(SDLK_F2); }},
        {"the back key", [] { HeadlessStage::key(SDLK_ESCAPE); }},
    };
    for (const float x : buttons)
        ways.emplace_back("the bar at x " + std::to_string(static_cast<int>(x)), [x] { HeadlessStage::click(x, 20.f); });
    for (const auto& [what, take] : ways) {
        take();
        SceneStage::tick(2);
        EXPECT_EQ(5, scene->menuState()) << what;
        EXPECT_EQ(layer, scene->currentLayer()) << what;
    }
    EXPECT_EQ(UtilitiesLayer::kUploading, layer->step());
    EXPECT_TRUE(scene->menuBar()->isLocked());

    setUnitFaults({"store_reply 451 Refused."});
    ASSERT_TRUE(framesUntil([&] { return onScreen("errorLabel"); }, 10s));
    EXPECT_FALSE(scene->menuBar()->isLocked());
    HeadlessStage::key(SDLK_F2);
    SceneStage::tick();
    EXPECT_EQ(MainScene::kHomeScreen, scene->menuState());
}

// The program ends (the scene goes) while the unit holds the upload: the
// firmware worker is stopped and joined within a bound far below the
// transfer's own limits, before the screen and the scene go, and the unit is
// not asked to reboot.
TEST_F(UtilitiesScreen, TheScenesEndStopsTheUpdateAndWaitsForItsWorker)
{
    startCloud("2.2.0.0", std::string(2 << 20, 's'));
    startFileStore({"stall STOR 500000"});
    ASSERT_NE(nullptr, open());
    const std::uint64_t from = sim.receivedCount();
    ASSERT_TRUE(runUpdate([&] {
        return layer->step() == UtilitiesLayer::kUploading && layer->shownProgress() > 0 && ftpLines("STOR") == 1;
    }));
    ::testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    stage.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    ::testing::internal::GetCapturedStdout();
    // The stall limit alone would hold the upload some 20 s.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 3000);
    EXPECT_TRUE(firmware().joinWorkerIfFinished()); // no worker left running
    EXPECT_EQ(nullptr, MainScene::instance());
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(reboots(from).empty());
}

// A check started while an upload runs (the check after a login) ends first:
// the update button still waits for the upload's worker, not only for the
// worker started last, so that no second transfer runs beside the first.
TEST_F(UtilitiesScreen, TheUpdateButtonWaitsForEveryFirmwareWorker)
{
    startCloud("2.2.0.0", std::string(300000, 'k'));
    startFileStore({"store_delay 30"}); // the unit holds its verdict: the upload's worker runs on
    firmware().startPhase(FirmwareUpdate::kPhaseCheck);
    firmware().joinWorker();
    firmware().startPhase(FirmwareUpdate::kPhaseDownload);
    firmware().joinWorker();
    ASSERT_EQ(300000u, read("updKx9Tar").size()); // the image downloaded
    firmware().startPhase(FirmwareUpdate::kPhaseUpload);
    ASSERT_TRUE(framesUntil([&] { return ftpLines("received updKX9Tar.kx9part 300000") == 1; }, 10s));
    firmware().startPhase(FirmwareUpdate::kPhaseCheckAfterLogin);
    ASSERT_TRUE(framesUntil([&] { return firmware().runningWorkers() == 1; }, 10s)); // the check has ended
    ASSERT_NE(nullptr, open());
    const std::size_t requests = readLines(dir.file("http.log")).size();

    pressUpdate();
    EXPECT_FALSE(shown("overLayImage1"));
    SceneStage::tick(5);
    EXPECT_EQ(UtilitiesLayer::kIdle, layer->step());
    EXPECT_EQ(requests, readLines(dir.file("http.log")).size());
    EXPECT_EQ(1u, ftpLines("STOR"));
    // The screen says what it waits for: the upload, not the check.
    EXPECT_TRUE(onScreen("FirmwareBusyLabel"));
    EXPECT_EQ(std::string(UtilitiesLayer::kTransferEnding), text("FirmwareBusyLabel"));
    EXPECT_TRUE(firmware().stopWorkers(3s));
}

// The box of a node in the window's points.
cocos2d::CCRect boxOnScreen(CCNode* node)
{
    const cocos2d::CCRect box = node->boundingBox();
    const cocos2d::CCPoint low = node->getParent()->convertToWorldSpace(box.origin);
    const cocos2d::CCPoint high =
        node->getParent()->convertToWorldSpace(cocos2d::CCPoint(box.getMaxX(), box.getMaxY()));
    return cocos2d::CCRect(low.x, low.y, high.x - low.x, high.y - low.y);
}

// The check after a login holds the firmware service (here the store
// trickles its descriptor): a press of Update meanwhile, a double press too,
// starts nothing and says why in a line on the firmware panel, which goes
// once the check has ended; the next press starts the update.
TEST_F(UtilitiesScreen, UpdatePressedDuringTheCheckAfterLoginSaysWhatItWaitsFor)
{
    startCloud("2.1.4", "image"); // the unit has the newest firmware
    write("cloud/tl-kx9-update/update.xml.trickle", "40 120"); // the rest in about two seconds
    ASSERT_NE(nullptr, loginWithCheck());
    ASSERT_TRUE(framesUntil([&] { return readLines(dir.file("http.log")).size() == 1; }, 10s));
    ASSERT_NE(nullptr, open());
    EXPECT_FALSE(shown("FirmwareBusyLabel"));

    pressUpdate();
    framesFor(100ms);
    pressUpdate();
    ASSERT_FALSE(firmware().idle()); // still the check after the login
    EXPECT_TRUE(onScreen("FirmwareBusyLabel"));
    EXPECT_EQ(std::string(UtilitiesLayer::kCheckRunning), text("FirmwareBusyLabel"));
    const cocos2d::CCRect line = boxOnScreen(control("FirmwareBusyLabel"));
    const cocos2d::CCRect panel = boxOnScreen(control("firmwareFrame"));
    EXPECT_GT(line.size.width, 0.f);
    EXPECT_TRUE(panel.containsPoint(line.origin) &&
                panel.containsPoint(cocos2d::CCPoint(line.getMaxX(), line.getMaxY())));
    EXPECT_FALSE(boxOnScreen(control("checkButton")).intersectsRect(line));
    EXPECT_FALSE(shown("overLayImage1"));
    EXPECT_EQ(UtilitiesLayer::kIdle, layer->step());
    EXPECT_FALSE(scene->menuBar()->isLocked());

    ASSERT_TRUE(framesUntil([&] { return !onScreen("FirmwareBusyLabel"); }, 10s));
    EXPECT_TRUE(firmware().idle());
    EXPECT_EQ(1u, readLines(dir.file("http.log")).size()); // no check of the presses' own
    fs::remove(dir.file("cloud/tl-kx9-update/update.xml.trickle"));
    pressUpdate();
    ASSERT_TRUE(framesUntil([&] { return onScreen("restartLabel"); }, 10s));
    EXPECT_EQ(2u, readLines(dir.file("http.log")).size());
    EXPECT_FALSE(shown("FirmwareBusyLabel"));
}

// The check after a login finds a newer release: the home screen offers it,
// and its "OK" leads to the update. The newest release has no image and
// cannot be installed, so the newest one that has one is offered.
TEST_F(UtilitiesScreen, TheHomeScreensOfferLeadsToTheUpdateOfTheNewestReleaseWithAnImage)
{
    const std::string image(250000, 'h');
    startCloud("2.2.0.0", image);
    write("cloud/tl-kx9-update/update.xml", descriptorOf("<Revision Version=\"2.2.0.0\" ImageUrl=\"" + imageUrl() +
                                                         "\"/><Revision Version=\"2.3.0.0\"/>"));
    startFileStore();
    HomeLayer* home = loginWithCheck();
    ASSERT_NE(nullptr, home);
    KX9Dialog* dialog = home->firmwareDialog();
    ASSERT_TRUE(framesUntil([&] { return dialog->isShown(); }, 10s));
    EXPECT_EQ(imageUrl(), firmware().imageUrl());

    click(dialog->getOkButton());
    ASSERT_TRUE(framesUntil([&] { return scene->menuState() == 5; }));
    layer = dynamic_cast<UtilitiesLayer*>(scene->currentLayer());
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(control("updateButton"), layer->updateButton());
    const std::uint64_t from = sim.receivedCount();
    ASSERT_TRUE(runUpdate([&] { return !reboots(from).empty() && scene->menuState() == 1; }));
    EXPECT_TRUE(read("unit/updKX9Tar") == image);
    settle();
    EXPECT_EQ(1u, reboots(from).size());
}

// A newer release without an image, and none with one newer than the unit:
// no offer, and the update ends at "newest firmware" without a download.
TEST_F(UtilitiesScreen, ANewerReleaseWithoutAnImageIsNeitherOfferedNorInstalled)
{
    startCloud("2.1.0.0", "old image");
    write("cloud/tl-kx9-update/update.xml", descriptorOf("<Revision Version=\"2.1.0.0\" ImageUrl=\"" + imageUrl() +
                                                         "\"/><Revision Version=\"2.3.0.0\"/>"));
    startFileStore();
    HomeLayer* home = loginWithCheck();
    ASSERT_NE(nullptr, home);
    ASSERT_TRUE(framesUntil([&] { return firmware().joinWorkerIfFinished(); }, 10s));
    framesFor(300ms);
    EXPECT_FALSE(home->firmwareDialog()->isShown());
    EXPECT_EQ("", firmware().imageUrl());

    ASSERT_NE(nullptr, open());
    EXPECT_EQ(control("updateWithCheckButton"), layer->updateButton());
    const std::uint64_t from = sim.receivedCount();
    ASSERT_TRUE(runUpdate([&] { return onScreen("restartLabel"); }));
    EXPECT_FALSE(scene->menuBar()->isLocked());
    const std::vector<std::string> requests = readLines(dir.file("http.log"));
    EXPECT_EQ(2u, requests.size()); // the two checks, no download
    for (const std::string& request : requests)
        EXPECT_EQ(0u, request.rfind("GET /tl-kx9-update/update.xml", 0)) << request;
    EXPECT_EQ(0u, ftpLines("STOR"));
    settle();
    EXPECT_TRUE(reboots(from).empty());
}

TEST_F(UtilitiesScreen, ANetworkErrorShowsTheErrorAndUnlocks)
{
    ASSERT_NE(nullptr, open()); // the cloud store does not answer
    ASSERT_TRUE(runUpdate([&] { return shown("errorLabel"); }));
    EXPECT_TRUE(shown("OKButton"));
    EXPECT_FALSE(shown("updateProgressLabel"));
    EXPECT_FALSE(scene->menuBar()->isLocked());
    EXPECT_EQ(UtilitiesLayer::kChecking, layer->step());

    // Pressed again, once the store answers, the update runs anew.
    click("OKButton");
    EXPECT_FALSE(shown("errorLabel"));
    startCloud("2.1.4", "image");
    ASSERT_TRUE(runUpdate([&] { return shown("restartLabel"); }));
    EXPECT_EQ(UtilitiesLayer::kIdle, layer->step());
}

// An image that trickles from the store at 40 bytes/s, below the program's
// speed bound: the error view within the bound's window of the trickle's
// start (2 s here instead of the program's 20 s, which keeps it within half
// a minute), naming the stall; nothing reaches the unit, the older image
// stays on the computer and the unit, and no reboot.
TEST_F(UtilitiesScreen, AnImageThatTricklesEndsInTheErrorViewWithinTheStallBound)
{
    const ShortStallWindow limits;
    startFileStore();
    const std::string olderImage(5000, 'o');
    write("updKx9Tar", olderImage);
    write("unit/updKX9Tar", "older on the unit");
    startCloud("2.2.0.0", std::string(300000, 't'));
    write("cloud/images/kx9.img.trickle", "40");
    ASSERT_NE(nullptr, open());
    const std::uint64_t from = sim.receivedCount();
    std::optional<std::chrono::steady_clock::time_point> trickleStarted;
    ASSERT_TRUE(runUpdate([&] {
        if (!trickleStarted && readLines(dir.file("http.log")).size() == 2) // the descriptor, then the image
            trickleStarted = std::chrono::steady_clock::now();
        return onScreen("errorLabel");
    }));
    ASSERT_TRUE(trickleStarted);
    // 2 s of the window after libcurl's six seconds of speed span, and slack.
    EXPECT_LT(std::chrono::steady_clock::now() - *trickleStarted, 12s);
    EXPECT_NE(std::string::npos, text("errorCauseLabel").find("stalled")) << text("errorCauseLabel");
    EXPECT_FALSE(scene->menuBar()->isLocked());
    EXPECT_EQ(0u, ftpLines("STOR"));
    EXPECT_TRUE(read("updKx9Tar") == olderImage);
    EXPECT_EQ("older on the unit", read("unit/updKX9Tar"));
    settle();
    EXPECT_TRUE(reboots(from).empty());
}

// The check and the download touch nothing on the unit, and while they run
// the screen cannot be left: the view offers "Cancel", which ends the phase
// within about a second, closes the view and lets go, however slowly the
// store answers (here it trickles). Nothing reaches the unit, the stored
// image stays, and the next press on the update button starts anew.
TEST_F(UtilitiesScreen, TheCheckAndTheDownloadCanBeCancelled)
{
    startFileStore();
    const std::string olderImage(5000, 'o');
    struct Case {
        const char* what;
        const char* trickling; // the file on the store that trickles
        int step;              // the step cancelled
        const char* label;     // the view's label meanwhile
    };
    for (const Case& c : {Case{"the check", "cloud/tl-kx9-update/update.xml.trickle", UtilitiesLayer::kChecking,
                               "updateProgressLabel"},
                          Case{"the download", "cloud/images/kx9.img.trickle", UtilitiesLayer::kDownloading,
                               "downloadingProgressLabel"}}) {
        SCOPED_TRACE(c.what);
        write("updKx9Tar", olderImage);
        startCloud("2.2.0.0", std::string(300000, 'c'));
        write(c.trickling, "40 100");
        ASSERT_NE(nullptr, open());
        const std::size_t requests = readLines(dir.file("http.log")).size();
        const std::size_t stores = ftpLines("STOR");
        // Until the store trickles the file asked for.
        const std::size_t asked = c.step == UtilitiesLayer::kChecking ? 1 : 2;
        ASSERT_TRUE(runUpdate([&] {
            return layer->step() == c.step && onScreen(c.label) &&
                   readLines(dir.file("http.log")).size() == requests + asked;
        }));
        EXPECT_TRUE(shown("CancelButton"));
        EXPECT_TRUE(scene->menuBar()->isLocked());

        // Two presses 100 ms apart: one cancel.
        const auto pressed = std::chrono::steady_clock::now();
        click("CancelButton");
        framesFor(100ms);
        click("CancelButton");
        ASSERT_TRUE(framesUntil([&] { return !onScreen("overLayImage1"); }, 5s));
        EXPECT_LT(std::chrono::steady_clock::now() - pressed, 3s);
        EXPECT_EQ(UtilitiesLayer::kIdle, layer->step());
        EXPECT_FALSE(scene->menuBar()->isLocked());
        for (const char* id : {"errorLabel", "OKButton", "CancelButton", "cancellingLabel", "progressMeter"})
            EXPECT_FALSE(shown(id)) << id;
        framesFor(300ms); // nothing comes after
        EXPECT_FALSE(shown("errorLabel"));
        EXPECT_TRUE(firmware().joinWorkerIfFinished());
        EXPECT_EQ(stores, ftpLines("STOR"));
        EXPECT_TRUE(read("updKx9Tar") == olderImage);

        // The next press starts anew; the store answers at once now.
        fs::remove(dir.file(c.trickling));
        const std::uint64_t from = sim.receivedCount();
        ASSERT_TRUE(runUpdate([&] { return !reboots(from).empty() && scene->menuState() == 1; }));
        EXPECT_TRUE(read("unit/updKX9Tar") == std::string(300000, 'c'));
        settle();
        fs::remove(dir.file("unit/updKX9Tar"));
    }
}

// Every action of the update view takes a double tap (two presses 50 to 150
// ms apart, frames running between them) as one press: the update button
// starts one check, and the OK of an outcome closes it once, its second
// press starting nothing.
TEST_F(UtilitiesScreen, ADoublePressOnAnActionIsOneAction)
{
    startCloud("2.1.4", "image"); // the unit has the newest firmware
    ASSERT_NE(nullptr, open());
    for (const auto gap : {50ms, 100ms, 150ms}) {
        SCOPED_TRACE(gap.count());
        const std::size_t requests = readLines(dir.file("http.log")).size();
        pressUpdate();
        framesFor(gap);
        pressUpdate();
        ASSERT_TRUE(framesUntil([&] { return onScreen("restartLabel"); }, 10s));
        framesFor(300ms);
        EXPECT_EQ(requests + 1, readLines(dir.file("http.log")).size());
        EXPECT_TRUE(shown("OKButton"));

        click("OKButton");
        framesFor(gap);
        click("OKButton");
        framesFor(300ms);
        for (const char* id : {"OKButton", "restartLabel", "overLayImage1", "genericProgressLabel"})
            EXPECT_FALSE(shown(id)) << id;
        EXPECT_EQ(UtilitiesLayer::kIdle, layer->step());
        EXPECT_EQ(requests + 1, readLines(dir.file("http.log")).size());
    }
    // An outcome waits for its OK: the update button takes no press beneath it.
    pressUpdate();
    ASSERT_TRUE(framesUntil([&] { return onScreen("restartLabel"); }, 10s));
    const std::size_t requests = readLines(dir.file("http.log")).size();
    pressUpdate();
    framesFor(300ms);
    EXPECT_EQ(requests, readLines(dir.file("http.log")).size());
    EXPECT_TRUE(shown("restartLabel"));
}

// The utilities screen on a unit whose link gives a silent unit up after
// 1.5 s (the program's bound is 6 s), listed on the unit list as entered by
// hand, so that the user can log in to it again there.
class UtilitiesScreenOnBusyUnit : private ShortLinkTimeouts, public UtilitiesScreen {
protected:
    static constexpr std::chrono::milliseconds kGiveUpAfter{1500};

    UtilitiesScreenOnBusyUnit() : ShortLinkTimeouts(kGiveUpAfter)
    {
        firmware().setVerdictSeconds(30); // far above the unit's checks here, and a bound should one fail
        DiscoLayer::setAdapterSource([] { return std::vector<Platform::NetworkAdapter>(); });
        DiscoLayer::deviceList().clearRows();
        DiscoLayer::manualDevices().clear();
        DiscoLayer::manualDevices().emplace_back(DeviceDefinition::kEnteredByHand, "", sim.address(),
                                                 DeviceDefinition::kNoMac, "");
        // As after the user's login: the unit's values and the menu bar's
        // meters are asked for all the time, so a silent unit owes answers.
        scene->onDeviceConnected();
        EXPECT_TRUE(framesUntil([&] { return scene->menuState() == MainScene::kHomeScreen; }));
    }
    ~UtilitiesScreenOnBusyUnit() override
    {
        DiscoLayer::deviceList().clearRows();
        DiscoLayer::manualDevices().clear();
        DiscoLayer::setAdapterSource(nullptr);
    }

    DiscoLayer* unitList() const { return dynamic_cast<DiscoLayer*>(scene->currentLayer()); }
    // The user taps the unit on the list and lands on home, logged in anew.
    bool logInAgain()
    {
        DiscoLayer* list = unitList();
        KX9ControlButton* button = nullptr;
        const bool listed = framesUntil([&] {
            const std::vector<KX9ControlButton*> buttons = list->unitButtons();
            for (std::size_t row = 0; row < buttons.size(); ++row)
                if (DiscoLayer::deviceList().deviceDefinitionAt(row).address == sim.address())
                    button = buttons[row];
            return button != nullptr;
        });
        if (!listed)
            return false;
        click(button);
        return framesUntil([&] { return scene->menuState() == MainScene::kHomeScreen; }, 10s);
    }
};

// The unit checks the image for 4 s and says nothing on its console
// meanwhile, well over the 1.5 s after which a silent unit is given up: it is
// not, the screen says the unit checks the image (and said "Sending" while
// the bytes went), and once the verdict has come the unit is asked to
// restart, once, and the restart view shows.
TEST_F(UtilitiesScreenOnBusyUnit, AUnitSilentWhileItChecksTheImageIsNotGivenUpAndRestartsOnce)
{
    const std::string image(300000, 'b');
    startCloud("2.2.0.0", image);
    startFileStore({"store_delay 4"});
    ASSERT_NE(nullptr, open());
    const std::uint64_t from = sim.receivedCount();
    const long loginsBefore = sim.status()["logins_accepted"];
    const std::string allReceived = "received updKX9Tar.kx9part " + std::to_string(image.size());

    Seen seen;
    bool onTheUnitList = false;
    bool sendingShown = false;
    bool checkingShown = false;
    std::optional<std::chrono::steady_clock::time_point> hungAt;
    std::chrono::steady_clock::duration silence{};
    ASSERT_TRUE(runUpdate(
        [&] {
            onTheUnitList = onTheUnitList || scene->menuState() == MainScene::kDiscoveryScreen;
            sendingShown = sendingShown || onScreen("uploadingProgressLabel");
            checkingShown = checkingShown || onScreen("checkingProgressLabel");
            // The unit has all the bytes and checks them: its console hangs
            // until the verdict has come (the rename follows it).
            if (!hungAt && ftpLines(allReceived) == 1) {
                sim.control({"hang", "on"});
                hungAt = std::chrono::steady_clock::now();
            }
            if (hungAt && silence == std::chrono::steady_clock::duration{} && ftpLines("RNFR") == 1) {
                silence = std::chrono::steady_clock::now() - *hungAt;
                sim.control({"hang", "off"});
            }
            return onTheUnitList || (!reboots(from).empty() && scene->menuState() == MainScene::kStartScreen);
        },
        &seen, 30s));
    sim.control({"hang", "off"}); // also when the unit was given up meanwhile
    EXPECT_FALSE(onTheUnitList);
    EXPECT_GE(silence, 2 * kGiveUpAfter); // clearly longer than the bound in force
    EXPECT_TRUE(sendingShown);
    EXPECT_TRUE(checkingShown);
    EXPECT_TRUE(seen.restarting);
    EXPECT_EQ(loginsBefore, sim.status()["logins_accepted"]); // the login of the upload throughout
    settle();
    EXPECT_EQ(1u, reboots(from).size());
    EXPECT_TRUE(read("unit/updKX9Tar") == image);
}

// The console link drops for real while the unit checks the image: the user
// lands on the unit list, which says the update did not finish and the unit
// was not restarted, and logs in to the same unit again. The upload still
// ends with the image proven on the unit, but its reboot belonged to the
// login it began in: the unit the user now works on is not restarted.
TEST_F(UtilitiesScreenOnBusyUnit, AnUpdateCutOffByALostLinkNeverRestartsTheUnitInALaterLogin)
{
    const std::string image(300000, 'd');
    startCloud("2.2.0.0", image);
    startFileStore({"store_hold"});
    ASSERT_NE(nullptr, open());
    const std::uint64_t from = sim.receivedCount();
    const std::string allReceived = "received updKX9Tar.kx9part " + std::to_string(image.size());
    ASSERT_TRUE(runUpdate([&] { return onScreen("checkingProgressLabel") && ftpLines(allReceived) == 1; }));

    sim.control({"drop"});
    ASSERT_TRUE(framesUntil([&] { return scene->menuState() == MainScene::kDiscoveryScreen; }));
    DiscoLayer* list = unitList();
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(scene->discoveryAfterLostLink());
    EXPECT_TRUE(list->messageBox()->isActive());
    ASSERT_NE(nullptr, list->lostLoginNoteLabel());
    EXPECT_TRUE(list->lostLoginNoteLabel()->isVisible());
    EXPECT_EQ(std::string(UtilitiesLayer::kUpdateInterrupted), list->lostLoginNoteLabel()->getString());
    EXPECT_FALSE(scene->menuBar()->isLocked());

    ASSERT_TRUE(logInAgain());
    EXPECT_EQ(2, sim.status()["logins_accepted"]);
    EXPECT_TRUE(firmware().imageBeingChecked()); // the unit still checks the image

    // The verdict comes; the upload proves the image and hands its reboot over.
    setUnitFaults({});
    ASSERT_TRUE(framesUntil([&] { return firmware().joinWorkerIfFinished() && !scene->rebootRequestWaiting(); }, 10s));
    EXPECT_EQ(MainScene::RebootOutcome::kRefused, scene->takeRebootOutcome());
    settle();
    EXPECT_TRUE(reboots(from).empty());
    EXPECT_EQ(MainScene::kHomeScreen, scene->menuState());
    EXPECT_TRUE(read("unit/updKX9Tar") == image);
}

} // namespace

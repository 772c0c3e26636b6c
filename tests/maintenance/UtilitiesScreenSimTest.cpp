// The utilities screen as the program shows it (screen 5 of the main scene):
// the unit's facts from the simulated unit, the settings it stores, the
// hidden test-mode gesture, and the firmware update through the real service
// against http.server as the cloud store and pyftpdlib on the unit's address.

#include "tests/framework/HeadlessStage.h"
#include "tests/servers/ServerProcess.h"
#include "tests/shell/UnitSimFixture.h"

#include "maintenance/FirmwareUpdate.h"
#include "maintenance/UtilitiesLayer.h"
#include "proj.linux/ProgramWiring.h"
#include "shell/MenuBarLayer.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9Meter.h"
#include "widgets/KX9TextBox.h"
#include "wizard/NetworkSettings.h"

#include "framework/CCLabelBMFont.h"
#include "framework/CCUserDefault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace kx9test;
using cocos2d::CCNode;
using cocos2d::CCUserDefault;

namespace {

namespace fs = std::filesystem;

std::string descriptor(const std::string& version, const std::string& imageUrl)
{
    return "<?xml version=\"1.0\"?>\n<xml><config><Vendor Name=\"ktz\"><Product Name=\"KX9 Firmware\">"
           "<Revision Version=\"" + version + "\" ImageUrl=\"" + imageUrl + "\"/></Product></Vendor></config></xml>\n";
}

class UtilitiesScreen : public UnitOnSim {
protected:
    UtilitiesScreen() : UnitOnSim(services())
    {
        NetworkSettings::instance().save(NetworkSettings::Values());
        installFirmwareHooks();
        firmware().setCloudHost("127.0.0.1:9"); // nothing listens: set by the tests that need the store
    }
    ~UtilitiesScreen() override
    {
        firmware().joinWorker();
        stage->show(3); // the screen stops listening before the service forgets the hooks
        firmware().setShellHooks({});
        NetworkSettings::instance().save(NetworkSettings::Values());
    }

    static ShellServices services()
    {
        ShellServices s;
        s.createScreen = &createScreen;
        return s;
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
        const cocos2d::CCRect box = node->boundingBox();
        const cocos2d::CCPoint middle =
            node->getParent()->convertToWorldSpace(cocos2d::CCPoint(box.getMidX(), box.getMidY()));
        HeadlessStage::click(middle.x, 768.f - middle.y);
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
    void startFileStore()
    {
        fs::create_directories(dir.file("unit"));
        fileStore = ServerProcess::ftp(dir.file("unit"), dir.file("ftp.log"), 21, sim.address());
    }
    void write(const std::string& relative, const std::string& bytes) const
    {
        std::ofstream out(dir.file(relative), std::ios::binary);
        out << bytes;
    }
    std::string read(const std::string& relative) const
    {
        std::ifstream in(dir.file(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Presses the update button and runs frames until the update stops.
    bool runUpdate(const std::function<bool()>& done)
    {
        click(layer->updateButton() == control("updateButton") ? "updateButton" : "updateWithCheckButton");
        return framesUntil(done, std::chrono::milliseconds(10000));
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
                           "downloadingProgressLabel", "uploadingProgressLabel", "restartLabel", "errorLabel",
                           "deviceRestarting"})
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

TEST_F(UtilitiesScreen, AnUpdateDownloadsSendsTheImageAndRestartsTheUnit)
{
    const std::string image(300000, 'k');
    startCloud("2.2.0.0", image);
    startFileStore();
    ASSERT_NE(nullptr, open());
    ASSERT_NE(nullptr, layer->progressMeter());
    bool lockedMeanwhile = false;
    float fullest = 0.f; // the meter while it shows
    ASSERT_TRUE(runUpdate([&] {
        lockedMeanwhile = lockedMeanwhile || scene->menuBar()->isLocked();
        if (scene->currentLayer() == layer && layer->progressMeter()->isVisible())
            fullest = std::max(fullest, layer->progressMeter()->getValue());
        return scene->menuState() == 1;
    }));
    EXPECT_TRUE(lockedMeanwhile);
    EXPECT_EQ(100.f, fullest);
    EXPECT_EQ(image, read("unit/updKX9Tar"));
    EXPECT_TRUE(framesUntil([&] { return sim.value(R"(\\Node\SV\Reboot)") == "Yes"; }));
    EXPECT_FALSE(scene->menuBar()->isLocked());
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

} // namespace

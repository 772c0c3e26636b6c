// The discovery and login screen against simulated units, in real time while
// the screen waits on a unit (the discovery queries after 1 s and every 3 s;
// the screen ticks every 0.5 s of its frames):
// two units on 127.0.0.2 and 127.0.0.3 found through broadcast addresses
// that the test's adapter list gives (loopback only), one chosen and logged
// in, landing on the home screen; a refused default password, the password
// dialog's "Cancel", a wrong and then the right password; a unit entered by
// hand, whose name and version are read from it; the five status messages,
// and the time-outs of a login and of the identity of a unit entered by hand;
// the list on coming back, after leaving a unit or losing its link (a unit
// that stops answering, hung or keeping a line open, included).

#include "tests/screens/ScreenServices.h"
#include "tests/shell/ShortLinkTimeouts.h"
#include "tests/device/TempDir.h"
#include "tests/sim/SimUnit.h"

#include "platform/NetworkAdapter.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9Dialog.h"
#include "widgets/KX9MessageBox.h"
#include "widgets/KX9TextBox.h"
#include "widgets/TableDataSource.h"
#include "widgets/Utf8Text.h"

#include "device/ControllerManager.h"
#include "device/CrossroadsConsoleDiscovery.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace kx9test;
using boost::asio::ip::make_address_v4;

namespace {

const std::string kUnitA = "127.0.0.2";
const std::string kUnitB = "127.0.0.3";

SimOptions unitOptions(const std::string& address, const std::string& instance,
                       std::vector<std::string> extra = {})
{
    SimOptions o;
    o.address = address;
    o.arguments = {"--instance", instance};
    o.arguments.insert(o.arguments.end(), extra.begin(), extra.end());
    return o;
}

class DiscoveryOnSim : public ::testing::Test {
protected:
    DiscoveryOnSim()
    {
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(dir.file("") + "/");
        cocos2d::CCUserDefault::purgeSharedUserDefault();
        DiscoLayer::deviceList().clearRows();
        DiscoLayer::manualDevices().clear();
        stage = std::make_unique<SceneStage>(log, *manager());
        stage->start(screenServices(&log, watch, {1, 2, 3, 4}));
        SceneStage::tick(); // the start screen
    }
    ~DiscoveryOnSim() override
    {
        stage.reset();
        manager()->stopAll();
        DiscoLayer::setAdapterSource(nullptr);
        cocos2d::CCUserDefault::purgeSharedUserDefault();
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath("");
    }

    static Crossroads::ControllerManager* manager() { return Crossroads::ControllerManager::instance(); }
    // Each adapter's own address with a full mask: its broadcast address is that unit.
    void adaptersAt(const std::vector<std::string>& addresses)
    {
        discoveryAsks = !addresses.empty();
        DiscoLayer::setAdapterSource([addresses] {
            std::vector<Platform::NetworkAdapter> adapters;
            for (const std::string& address : addresses)
                adapters.push_back({"lo", make_address_v4(address), make_address_v4("255.255.255.255")});
            return adapters;
        });
    }
    // Whether the scene waits on a unit: discovery, with an adapter to ask,
    // filling the list; a login on its way; a unit entered by hand owing its
    // name and version; or a unit's own screens, which show what it sends
    // (and notice its link drop). The screen's other steps (dialogs,
    // messages, the way back to the grid) hang on its own ticks alone.
    bool waitsOnUnit() const
    {
        const DiscoLayer* disco = shownDiscovery();
        if (disco == nullptr)
            return true;
        switch (disco->state()) {
        case DiscoLayer::kWaitingForUnit:
        case DiscoLayer::kSettling:
        case DiscoLayer::kChoosing:
            return discoveryAsks;
        case DiscoLayer::kLoginStarted:
        case DiscoLayer::kReadingIdentity:
            return true;
        case DiscoLayer::kPollingLogin:
            // Until the unit has answered the login; a refused password is polled on.
            return !DiscoLayer::deviceList().hasSelection() ||
                   manager()->deviceState(nodePath(DiscoLayer::deviceList().selectedDeviceDefinition().address)) == 1;
        default:
            return false;
        }
    }
    // A frame of 1/30 s on the manual clock takes its 1/30 s of real time
    // too while the scene waits on a unit, so that the unit, the link and
    // discovery get the time the screen gives them; otherwise the next frame
    // follows at once.
    void pace() const
    {
        if (waitsOnUnit())
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }
    // Frames until the condition holds, within `timeout` of the screen's
    // clock and of the real one.
    bool runUntil(const std::function<bool()>& done, std::chrono::seconds timeout = std::chrono::seconds(15)) const
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        const long frames = static_cast<long>(timeout.count()) * 30;
        for (long i = 0; i < frames && std::chrono::steady_clock::now() < deadline; ++i) {
            SceneStage::tick();
            if (done())
                return true;
            pace();
        }
        return false;
    }
    DiscoLayer* showDiscovery()
    {
        stage->show(MainScene::kDiscoveryScreen);
        return dynamic_cast<DiscoLayer*>(stage->scene().currentLayer());
    }
    // The texts of a unit button's labels: name, then address.
    static std::vector<std::string> labelsOf(cocos2d::CCNode* button)
    {
        std::vector<std::string> texts;
        cocos2d::CCArray* children = button->getChildren();
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            if (auto* label = dynamic_cast<cocos2d::CCLabelBMFont*>(children->objectAtIndex(i)))
                texts.emplace_back(label->getString());
        }
        return texts;
    }
    // A tap in the middle of a button, wherever its parent is.
    static void tap(cocos2d::CCNode* button)
    {
        const cocos2d::CCRect box = button->boundingBox(); // whatever its anchor
        const cocos2d::CCPoint centre =
            button->getParent()->convertToWorldSpace(cocos2d::CCPoint(box.getMidX(), box.getMidY()));
        HeadlessStage::click(centre.x, 768.f - centre.y);
    }
    static void type(const char* text)
    {
        HeadlessStage::text(text);
        HeadlessStage::key(SDLK_RETURN);
    }
    DiscoLayer* shownDiscovery() const { return dynamic_cast<DiscoLayer*>(stage->scene().currentLayer()); }
    // A unit that never answers discovery.
    static SimOptions undiscovered()
    {
        SimOptions options;
        options.discoveryPort = -1;
        return options;
    }
    // Shows the list, where no adapter is asked, enters the unit's address
    // by hand and taps its button: its login and the reading of its name and
    // version follow. `disco` is the list.
    void chooseByHand(const SimUnit& unit, DiscoLayer*& disco)
    {
        adaptersAt({});
        disco = showDiscovery();
        ASSERT_NE(nullptr, disco);
        ASSERT_TRUE(runUntil([&] { return disco->messageBox()->isActive(); }));
        tap(disco->manualEntryButton());
        ASSERT_TRUE(runUntil([&] { return disco->addressDialog()->isShown(); }));
        type(unit.address().c_str());
        ASSERT_TRUE(runUntil([&] { return disco->unitButtons().size() == 1; }));
        tap(disco->unitButtons()[0]);
    }
    bool onHome() const
    {
        return stage->scene().menuState() == MainScene::kHomeScreen &&
               dynamic_cast<HomeLayer*>(stage->scene().currentLayer()) != nullptr;
    }
    static bool logged(SimUnit& unit, const std::string& line)
    {
        for (const SimUnit::LogLine& received : unit.received())
            if (received.text == line)
                return true;
        return false;
    }

    // The text the message box shows (or last showed).
    static std::string shownMessage(DiscoLayer* disco)
    {
        const cocos2d::CCString* title = disco->messageBox()->getCurrentTitle();
        return title != nullptr ? title->getCString() : "";
    }
    // Frames until the message box shows `text`; the frames it took, or -1.
    // With `realTime` a frame waits its 1/30 s while the scene waits on a
    // unit (as runUntil's do), for answers on their way; without, it never does.
    int framesUntilMessage(DiscoLayer* disco, const std::string& text, int limit, bool realTime = true) const
    {
        for (int frames = 1; frames <= limit; ++frames) {
            SceneStage::tick();
            if (shownMessage(disco) == text && disco->messageBox()->isActive())
                return frames;
            if (realTime)
                pace();
        }
        return -1;
    }
    // Frames until the message box shows `next`, while it shows `kept`
    // unfaded on every frame before (a login's feedback stays until the
    // login ends); the frames it took, or -1.
    int framesKeepingUntil(DiscoLayer* disco, const std::string& kept, const std::string& next, int limit) const
    {
        KX9MessageBox* box = disco->messageBox();
        const GLubyte whole = box->getOpacity();
        for (int frames = 1; frames <= limit; ++frames) {
            SceneStage::tick();
            if (shownMessage(disco) == next && box->isActive())
                return frames;
            if (shownMessage(disco) != kept || !box->isVisible() || box->getOpacity() != whole) {
                ADD_FAILURE() << "frame " << frames << ": \"" << kept << "\" is gone or fading (opacity "
                              << static_cast<int>(box->getOpacity()) << "), the screen shows \""
                              << shownMessage(disco) << "\"";
                return -1;
            }
            pace();
        }
        return -1;
    }
    // No unit is chosen: neither in the list nor on a tile.
    static bool noneChosen(DiscoLayer* disco)
    {
        bool chosen = DiscoLayer::deviceList().hasSelection();
        for (KX9ControlButton* tile : disco->unitButtons())
            chosen = chosen || tile->isSelected();
        return !chosen;
    }
    // The screen's tick in frames of the manual clock: every 0.5 s.
    static constexpr int kTickFrames = 15;

    TempDir dir;
    bool discoveryAsks = false; // an adapter is given: discovery asks its broadcast address
    Log log;
    std::shared_ptr<FirmwareWatch> watch = std::make_shared<FirmwareWatch>();
    std::unique_ptr<SceneStage> stage;
};

TEST_F(DiscoveryOnSim, FindsTwoUnitsByBroadcastAndLogsInToTheChosenOne)
{
    SimUnit left(unitOptions(kUnitA, "Stage Left"));
    SimUnit right(unitOptions(kUnitB, "Stage Right"));
    adaptersAt({kUnitA, kUnitB});

    DiscoLayer* disco = showDiscovery();
    ASSERT_NE(nullptr, disco);
    EXPECT_EQ(DiscoLayer::kWaitingForUnit, disco->state());
    ASSERT_TRUE(runUntil([&] { return disco->state() == DiscoLayer::kWaitingForUnit && disco->messageBox()->isActive(); }));
    {
        std::lock_guard<std::recursive_mutex> lock(disco->discovery()->addressMutex());
        EXPECT_EQ((std::vector<boost::asio::ip::address_v4>{make_address_v4(kUnitA), make_address_v4(kUnitB)}),
                  disco->discovery()->broadcastAddresses());
    }

    // The first answer starts five ticks of settling with an empty grid.
    ASSERT_TRUE(runUntil([&] { return disco->state() == DiscoLayer::kSettling; }));
    const auto settling = std::chrono::steady_clock::now();
    ASSERT_TRUE(runUntil([&] {
        EXPECT_TRUE(disco->state() != DiscoLayer::kSettling || disco->unitButtons().empty());
        return disco->state() == DiscoLayer::kChoosing;
    }));
    EXPECT_GE(std::chrono::steady_clock::now() - settling, std::chrono::milliseconds(2000));

    ASSERT_TRUE(runUntil([&] { return disco->unitButtons().size() == 2; }));
    const std::vector<KX9ControlButton*> buttons = disco->unitButtons();
    EXPECT_EQ((std::vector<std::string>{"Stage Left", kUnitA}), labelsOf(buttons[0]));
    EXPECT_EQ((std::vector<std::string>{"Stage Right", kUnitB}), labelsOf(buttons[1]));
    EXPECT_EQ(DiscoLayer::kUnitButtonTag + 1, buttons[1]->getTag());

    tap(buttons[1]);
    EXPECT_EQ(DiscoLayer::kConnectRequested, disco->state());
    EXPECT_EQ(1, DiscoLayer::deviceList().selectedIndex());
    ASSERT_TRUE(runUntil([&] { return onHome(); }));

    const DeviceDefinition unit = currentDevice();
    EXPECT_EQ(DeviceDefinition::kDiscovered, unit.kind);
    EXPECT_EQ("Stage Right", unit.instanceName);
    EXPECT_EQ(kUnitB, unit.address);
    EXPECT_EQ("2.1.4", unit.softwareVersion);
    EXPECT_TRUE(logged(right, "connect administrator lanternquiver"));
    EXPECT_FALSE(logged(left, "connect administrator lanternquiver"));
    // Home follows the chosen unit's configuration.
    EXPECT_TRUE(runUntil([&] {
        const auto& controls = ControlLayer::controlsByName();
        const auto content = controls.find("Content");
        return content != controls.end() && content->second->isVisible();
    }, std::chrono::seconds(5)));
}

TEST_F(DiscoveryOnSim, ARefusedDefaultPasswordAsksForTheUnitsPassword)
{
    SimUnit left(unitOptions(kUnitA, "Stage Left"));
    SimUnit right(unitOptions(kUnitB, "Stage Right", {"--password", "secret"}));
    adaptersAt({kUnitA, kUnitB});
    DiscoLayer* disco = showDiscovery();
    ASSERT_NE(nullptr, disco);
    ASSERT_TRUE(runUntil([&] { return disco->unitButtons().size() == 2; }));
    KX9Dialog* dialog = disco->passwordDialog();
    ASSERT_NE(nullptr, dialog);

    // The default password is refused: the dialog asks; "Cancel" goes back to the grid.
    tap(disco->unitButtons()[1]);
    ASSERT_TRUE(runUntil([&] { return disco->state() == DiscoLayer::kWaitingForPassword && dialog->isShown(); }));
    EXPECT_TRUE(logged(right, "connect administrator lanternquiver"));
    tap(dialog->getCancelButton());
    ASSERT_TRUE(runUntil([&] { return disco->state() == DiscoLayer::kChoosing; }));
    EXPECT_FALSE(dialog->isShown());
    SceneStage::tick(kTickFrames); // the grid made afresh
    EXPECT_TRUE(noneChosen(disco));

    // "Manual Entry" during the login abandons it: no unit stays chosen.
    ASSERT_TRUE(runUntil([&] { return disco->unitButtons().size() == 2; }));
    tap(disco->unitButtons()[1]);
    ASSERT_TRUE(runUntil([&] { return disco->state() == DiscoLayer::kPollingLogin; }));
    tap(disco->manualEntryButton());
    EXPECT_EQ(DiscoLayer::kAddressEntry, disco->state());
    EXPECT_TRUE(noneChosen(disco));
    ASSERT_TRUE(runUntil([&] { return disco->addressDialog()->isShown(); }));
    EXPECT_FALSE(dialog->isShown());
    tap(disco->addressDialog()->getCancelButton());
    ASSERT_TRUE(runUntil([&] { return disco->state() == DiscoLayer::kChoosing; }));
    SceneStage::tick(kTickFrames);
    EXPECT_TRUE(noneChosen(disco));

    // Chosen again, the unit is tried with the default password first once more.
    const std::uint64_t mark = right.receivedCount();
    ASSERT_TRUE(runUntil([&] { return disco->unitButtons().size() == 2; }));
    tap(disco->unitButtons()[1]);
    ASSERT_TRUE(runUntil([&] { return disco->state() == DiscoLayer::kWaitingForPassword && dialog->isShown(); }));
    EXPECT_TRUE(right.waitForLine("connect administrator lanternquiver", std::chrono::milliseconds(100), mark));

    // A wrong password: five polls, "Password Failed", the dialog again, empty.
    type("guess");
    ASSERT_TRUE(runUntil([&] { return disco->state() == DiscoLayer::kPasswordFailed; }));
    EXPECT_TRUE(logged(right, "connect administrator guess"));
    ASSERT_TRUE(runUntil([&] { return disco->state() == DiscoLayer::kWaitingForPassword && dialog->isShown(); }));
    EXPECT_EQ("", dialog->text());

    // The right one logs in and lands on home.
    type("secret");
    ASSERT_TRUE(runUntil([&] { return onHome(); }));
    EXPECT_TRUE(logged(right, "connect administrator secret"));
    EXPECT_EQ(kUnitB, currentDevice().address);
}

TEST_F(DiscoveryOnSim, AUnitEnteredByHandIsAskedForItsNameAndVersion)
{
    SimUnit unit(undiscovered());
    adaptersAt({}); // and no adapter is asked

    DiscoLayer* disco = showDiscovery();
    ASSERT_NE(nullptr, disco);
    ASSERT_TRUE(runUntil([&] { return disco->messageBox()->isActive(); }));
    tap(disco->manualEntryButton());
    EXPECT_EQ(DiscoLayer::kAddressEntry, disco->state());
    ASSERT_TRUE(runUntil([&] { return disco->addressDialog()->isShown(); }));

    // Not an address (the box takes only what can grow into one): cleared, the dialog stays.
    type("127.0");
    ASSERT_TRUE(runUntil([&] { return disco->state() == DiscoLayer::kWaitingForAddress; }));
    runUntil([] { return false; }, std::chrono::seconds(1));
    EXPECT_EQ(DiscoLayer::kWaitingForAddress, disco->state());
    EXPECT_TRUE(disco->addressDialog()->isShown());
    EXPECT_EQ("", disco->addressDialog()->text());
    EXPECT_TRUE(DiscoLayer::manualDevices().empty());

    type(unit.address().c_str());
    ASSERT_TRUE(runUntil([&] { return disco->unitButtons().size() == 1; }));
    EXPECT_FALSE(disco->addressDialog()->isShown());
    EXPECT_EQ((std::vector<std::string>{"(manual)", unit.address()}), labelsOf(disco->unitButtons()[0]));

    // The same address again is kept once.
    tap(disco->manualEntryButton());
    ASSERT_TRUE(runUntil([&] { return disco->addressDialog()->isShown(); }));
    type(unit.address().c_str());
    ASSERT_TRUE(runUntil([&] { return disco->state() == DiscoLayer::kChoosing && !disco->addressDialog()->isShown(); }));
    EXPECT_EQ(1u, DiscoLayer::manualDevices().size());

    ASSERT_TRUE(runUntil([&] { return disco->unitButtons().size() == 1; }));
    tap(disco->unitButtons()[0]);
    ASSERT_TRUE(runUntil([&] { return onHome(); }));
    const DeviceDefinition chosen = currentDevice();
    EXPECT_EQ(DeviceDefinition::kEnteredByHand, chosen.kind);
    EXPECT_EQ(unit.address(), chosen.address);
    EXPECT_EQ("KX9 Sim " + unit.address(), chosen.instanceName);
    EXPECT_EQ("2.1.4", chosen.softwareVersion);
}

// A unit entered by hand whose name and version are far longer than any
// screen shows (tens of thousands of characters, up to what a line of the
// link carries) keeps their first Utf8Text::kLongestShownText characters,
// whole characters, from the moment they arrive, as every text from a unit
// does: the unit facts lay out no more on any later visit.
TEST_F(DiscoveryOnSim, TheNameAndVersionOfAUnitEnteredByHandAreKeptToTheLongestShownText)
{
    SimUnit unit(undiscovered());
    std::string name;
    while (name.size() < 60000)
        name += "B\xC3\xBChne "; // "Bühne ": 6 characters, 7 bytes
    const std::string version = "2." + std::string(40000, '9');
    unit.setValue(R"(\\Node\AT\Instance_Name)", name);
    unit.setValue(R"(\\Node\AT\Software_Version)", version);
    DiscoLayer* disco = nullptr;
    ASSERT_NO_FATAL_FAILURE(chooseByHand(unit, disco));
    ASSERT_TRUE(runUntil([&] { return onHome(); }));
    const DeviceDefinition chosen = currentDevice();
    EXPECT_EQ(DeviceDefinition::kEnteredByHand, chosen.kind);
    EXPECT_TRUE(Utf8Text::firstCharacters(name, Utf8Text::kLongestShownText) == chosen.instanceName)
        << chosen.instanceName.size() << " bytes";
    EXPECT_TRUE(Utf8Text::firstCharacters(version, Utf8Text::kLongestShownText) == chosen.softwareVersion)
        << chosen.softwareVersion.size() << " bytes";
}

// The five status messages as a login goes: searching, connecting, a typed
// password attempted, refused ("Password Failed") and, for a unit that never
// takes a login, "Connection Failed" once the five polls half a second apart
// are used up: eight ticks of the screen after "Connecting" (the start of the
// login, five polls, the tick that finds them used up, the one that says so).
TEST_F(DiscoveryOnSim, TheStatusMessagesAndTheLoginsTimeOut)
{
    SimUnit silent(unitOptions(kUnitA, "Stage Left", {"--close-after-greeting"}));
    SimUnit locked(unitOptions(kUnitB, "Stage Right", {"--password", "secret"}));
    adaptersAt({kUnitA, kUnitB});
    DiscoLayer* disco = showDiscovery();
    ASSERT_NE(nullptr, disco);

    // Searching, until a unit answers: kept (no fade), busy, on no background.
    ASSERT_TRUE(runUntil([&] { return shownMessage(disco) == "Searching for devices"; }));
    EXPECT_TRUE(disco->messageBox()->isActive());
    EXPECT_TRUE(disco->messageBox()->getBusySprite()->isVisible());
    EXPECT_FALSE(disco->messageBox()->isBlocking());
    ASSERT_TRUE(runUntil([&] { return disco->unitButtons().size() == 2; }));

    // A unit that closes every connection: "Connecting", kept and busy for
    // the whole login, then after the five polls "Connection Failed", and the
    // grid again with no unit chosen, also once the message has faded.
    tap(disco->unitButtons()[0]);
    ASSERT_LT(0, framesUntilMessage(disco, "Connecting", 2 * kTickFrames));
    EXPECT_TRUE(disco->messageBox()->getBusySprite()->isVisible());
    EXPECT_TRUE(disco->unitButtons()[0]->isSelected());
    const int failedAfter = framesKeepingUntil(disco, "Connecting", "Connection Failed", 12 * kTickFrames);
    EXPECT_GE(failedAfter, 8 * kTickFrames - 2);
    EXPECT_LE(failedAfter, 8 * kTickFrames + 2);
    EXPECT_TRUE(noneChosen(disco));
    EXPECT_TRUE(runUntil([&] { return disco->state() == DiscoLayer::kChoosing; }));
    SceneStage::tick(3 * kTickFrames); // the message fades; the grid is made afresh on each tick
    EXPECT_EQ(0, disco->messageBox()->getOpacity());
    EXPECT_EQ(2u, disco->unitButtons().size());
    EXPECT_TRUE(noneChosen(disco));

    // A unit with its own password: the default refused, a wrong one typed
    // ("Attempting login", then "Password Failed" after its five polls), then the right one.
    ASSERT_TRUE(runUntil([&] { return disco->unitButtons().size() == 2; }));
    tap(disco->unitButtons()[1]);
    ASSERT_LT(0, framesUntilMessage(disco, "Connecting", 2 * kTickFrames));
    ASSERT_TRUE(runUntil([&] { return disco->state() == DiscoLayer::kWaitingForPassword; }));
    type("guess");
    ASSERT_LT(0, framesUntilMessage(disco, "Attempting login", 2 * kTickFrames));
    const int refusedAfter = framesKeepingUntil(disco, "Attempting login", "Password Failed", 12 * kTickFrames);
    // Five polls, the tick that finds them used up, and the one that says so.
    EXPECT_GE(refusedAfter, 7 * kTickFrames - 2);
    EXPECT_LE(refusedAfter, 7 * kTickFrames + 2);
    EXPECT_TRUE(disco->passwordDialog()->isShown());
    type("secret");
    ASSERT_LT(0, framesUntilMessage(disco, "Attempting login", 2 * kTickFrames));
    ASSERT_TRUE(runUntil([&] { return onHome(); }));
}

// A unit entered by hand that logs in but never answers its name and version:
// "Connection Failed" twenty ticks after the login, back on the grid.
TEST_F(DiscoveryOnSim, AnIdentityThatNeverComesFailsAfterTwentyTicks)
{
    SimUnit unit(undiscovered());
    unit.setMuted(R"(\\Node\AT\Instance_Name)", true);
    unit.setMuted(R"(\\Node\AT\Software_Version)", true);
    DiscoLayer* disco = nullptr;
    ASSERT_NO_FATAL_FAILURE(chooseByHand(unit, disco));
    ASSERT_TRUE(runUntil([&] { return disco->state() == DiscoLayer::kReadingIdentity; }));

    // From here only the screen's ticks count: frames without waiting.
    const int failedAfter = framesUntilMessage(disco, "Connection Failed", 30 * kTickFrames, false);
    EXPECT_GE(failedAfter, 21 * kTickFrames - 2); // twenty ticks of waiting, then the tick that says so
    EXPECT_LE(failedAfter, 21 * kTickFrames + 2);
    EXPECT_EQ(DiscoLayer::kChoosing, disco->state());
    EXPECT_FALSE(onHome());
}

// Back on the list after a login, the units known from before show in the
// first frame of the list, none of them chosen (every link was just left),
// and a touch there logs in at once; before, the list stayed empty while it
// settled (2.5 s), ignored touches meanwhile and then showed the last unit
// as chosen. When the main scene came back because the unit dropped the
// link, the list says so, until the user acts; a return through home's
// "Discovery" block says nothing of the kind.
struct KnownUnitCase {
    const char* what;
    bool enteredByHand;
    const char* name; // on its button
};

TEST_F(DiscoveryOnSim, BackOnTheListKnownUnitsShowAtOnceUnchosenAndTakeTheFirstTouch)
{
    const KnownUnitCase cases[] = {{"entered by hand", true, "(manual)"}, {"found by discovery", false, "Stage Left"}};
    for (const KnownUnitCase& c : cases) {
        SCOPED_TRACE(c.what);
        SimOptions options = unitOptions(kUnitA, "Stage Left");
        if (c.enteredByHand)
            options.discoveryPort = -1;
        SimUnit unit(options);
        adaptersAt(c.enteredByHand ? std::vector<std::string>{} : std::vector<std::string>{kUnitA});
        DiscoLayer::deviceList().clearRows();
        DiscoLayer::manualDevices().clear();
        if (c.enteredByHand)
            DiscoLayer::manualDevices().emplace_back(DeviceDefinition::kEnteredByHand, "", kUnitA,
                                                     DeviceDefinition::kNoMac, "");

        // The first visit: the list settles; the unit is chosen and logged in to.
        DiscoLayer* disco = showDiscovery();
        ASSERT_NE(nullptr, disco);
        ASSERT_TRUE(runUntil([&] { return disco->state() == DiscoLayer::kChoosing && disco->unitButtons().size() == 1; }));
        tap(disco->unitButtons()[0]);
        ASSERT_TRUE(runUntil([&] { return onHome(); }));

        for (const bool dropped : {false, true}) {
            SCOPED_TRACE(dropped ? "the link dropped" : "back through home");
            if (dropped) {
                unit.control({"drop"});
            } else {
                SceneStage::tick(); // home takes touches from its second frame
                const auto& controls = ControlLayer::controlsByName();
                const auto block = controls.find("Discovery");
                ASSERT_NE(controls.end(), block);
                tap(block->second);
            }
            ASSERT_TRUE(runUntil([&] { return stage->scene().menuState() == MainScene::kDiscoveryScreen; }));

            // The first frame of the list.
            disco = shownDiscovery();
            ASSERT_NE(nullptr, disco);
            std::vector<KX9ControlButton*> buttons = disco->unitButtons();
            ASSERT_EQ(1u, buttons.size());
            EXPECT_EQ((std::vector<std::string>{c.name, kUnitA}), labelsOf(buttons[0]));
            EXPECT_FALSE(buttons[0]->isSelected());
            EXPECT_FALSE(DiscoLayer::deviceList().hasSelection());
            const auto saysLost = [&] {
                return disco->messageBox()->isActive() && shownMessage(disco) == DiscoLayer::kLinkLostMessage;
            };
            EXPECT_EQ(dropped, saysLost());

            if (dropped) {
                // The message stays while the list settles and is refreshed.
                ASSERT_TRUE(runUntil([&] { return disco->state() == DiscoLayer::kChoosing; }));
                SceneStage::tick(kTickFrames);
                EXPECT_TRUE(saysLost());
                buttons = disco->unitButtons();
                ASSERT_EQ(1u, buttons.size());
            } else {
                SceneStage::tick();
            }
            tap(buttons[0]);
            EXPECT_EQ(DiscoLayer::kConnectRequested, disco->state());
            EXPECT_EQ(0, DiscoLayer::deviceList().selectedIndex());
            EXPECT_TRUE(buttons[0]->isSelected());
            if (!dropped) { // logged in again, for the drop
                ASSERT_TRUE(runUntil([&] { return onHome(); }));
            }
        }
        stage->show(MainScene::kStartScreen); // the next case starts on a new list
    }
}

// A unit that stops answering while the user works on it, hung, keeping a
// line open that never ends (a dot every 100 ms, or 64 KiB chunks as fast as
// the link reads them), or ending lines that answer nothing (garbage just
// inside the bound, as every 5.9 s of the program's 6 s, or "\0\0\0" six
// times a bound, as every second): the link gives it up within its bound
// (shortened here), the main scene sends the user to the real unit list,
// which says "Connection Lost" and has stopped every link; once the unit
// answers again, the user's tap on it logs in anew and lands on home. The
// home screen's meters ask all the time, so the unit always owes an answer.
TEST_F(DiscoveryOnSim, AUnitThatStopsAnsweringSendsTheUserToTheListAndTheirTapBringsThemBack)
{
    constexpr std::chrono::milliseconds kGiveUpAfter{1000};
    const ShortLinkTimeouts timeouts(kGiveUpAfter);
    SimUnit unit(unitOptions(kUnitA, "Stage Left"));
    adaptersAt({kUnitA});
    DiscoLayer* disco = showDiscovery();
    ASSERT_NE(nullptr, disco);
    ASSERT_TRUE(runUntil([&] { return disco->state() == DiscoLayer::kChoosing && disco->unitButtons().size() == 1; }));
    tap(disco->unitButtons()[0]);
    ASSERT_TRUE(runUntil([&] { return onHome(); }));

    const struct {
        std::vector<std::string> start;
        std::vector<std::string> end;
    } faults[] = {
        {{"hang", "on"}, {"hang", "off"}},
        {{"endless-line", "dots"}, {"endless-line", "off"}},
        {{"endless-line", "chunks"}, {"endless-line", "off"}},
        {{"babble", "garbage", std::to_string((kGiveUpAfter * 59 / 60).count())}, {"babble", "off"}},
        {{"babble", "nuls", std::to_string((kGiveUpAfter / 6).count())}, {"babble", "off"}},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.start[0] + " " + fault.start.back());
        const std::uint64_t loginsBefore = static_cast<std::uint64_t>(unit.status()["logins_accepted"]);
        const auto stopped = std::chrono::steady_clock::now();
        unit.control(fault.start);
        ASSERT_TRUE(runUntil([&] { return stage->scene().menuState() == MainScene::kDiscoveryScreen; },
                             std::chrono::seconds(8)));
        const auto noticed = std::chrono::steady_clock::now() - stopped;
        EXPECT_GE(noticed, kGiveUpAfter - std::chrono::milliseconds(200));
        EXPECT_LT(noticed, kGiveUpAfter + std::chrono::milliseconds(1500));
        disco = shownDiscovery();
        ASSERT_NE(nullptr, disco);
        EXPECT_TRUE(disco->messageBox()->isActive());
        EXPECT_EQ(DiscoLayer::kLinkLostMessage, shownMessage(disco));
        EXPECT_FALSE(manager()->isLoggedIn(nodePath(kUnitA)));

        // The unit answers again, and the user taps it on the list as it
        // first shows.
        unit.control(fault.end);
        ASSERT_EQ(1u, disco->unitButtons().size());
        tap(disco->unitButtons()[0]);
        ASSERT_TRUE(runUntil([&] { return onHome(); }));
        EXPECT_TRUE(manager()->isLoggedIn(nodePath(kUnitA)));
        EXPECT_GT(static_cast<std::uint64_t>(unit.status()["logins_accepted"]), loginsBefore);
    }
}

} // namespace

#pragma once

// The main scene on a headless stage: a headless 1024x768 view with the
// recording backend, the program's resources, a manual clock, and screens
// that write what happens to them into a shared log. The scene's manager is
// the test's; an offline unit whose login the test decides stands in for a
// connected KX9.

#include "tests/device/OfflineLink.h"

#include "shell/MainScene.h"
#include "shell/PanelLoader.h"
#include "shell/ShellScreen.h"
#include "widgets/AC2GuiControlT.h"
#include "widgets/DeviceDefinition.h"

#include "device/AC2Exception.h"
#include "framework/cocos2d.h"

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kx9test {

using Log = std::vector<std::string>;

// A link that never opens, logged in while the test says so, with the login
// number the test gives it.
class LoginDevice : public OfflineDevice {
public:
    using OfflineDevice::OfflineDevice;
    bool isLoggedIn() const override { return state() == 0; }
    int state() const override { return loginState.load(); }
    std::uint64_t loginNumber() const override { return isLoggedIn() ? login.load() : 0; }

    std::atomic<int> loginState{0}; // 0 logged in, 1 pending, 2 refused
    std::atomic<std::uint64_t> login{1};
};

// An offline manager whose links are LoginDevices.
class LoginManager : public OfflineManager {
public:
    std::shared_ptr<LoginDevice> link(const std::string& node) const
    {
        return std::static_pointer_cast<LoginDevice>(device(node));
    }
    // The commands queued for the unit since the last call, without line feeds.
    std::vector<std::string> sent(const std::string& node)
    {
        std::vector<std::string> lines;
        if (const auto d = device(node)) {
            for (std::string line : d->takeQueuedCommands()) {
                if (!line.empty() && line.back() == '\n')
                    line.pop_back();
                lines.push_back(line);
            }
        }
        return lines;
    }

protected:
    std::shared_ptr<Crossroads::DeviceInfo> makeDevice(const Crossroads::NetPath& node) override
    {
        auto d = std::make_shared<LoginDevice>(this, ioContext(), node, kDevicePort);
        d->onProcess = [this](const std::string& host) {
            if (onProcess)
                onProcess(host);
        };
        made.push_back(d);
        return d;
    }
};

// A screen that logs its life: "create N", "build N", "bind N", "unbind N",
// "teardown N", "destroy N", "resubscribe N".
class RecordingScreen : public ShellScreen {
public:
    static RecordingScreen* create(int number, Log* log)
    {
        return cocos2d::ccCreate<RecordingScreen>([&](RecordingScreen* s) {
            s->number = number;
            s->log = log;
            log->push_back("create " + std::to_string(number));
            return s->init();
        });
    }
    ~RecordingScreen() override { note("destroy"); }

    void buildPages() override
    {
        note("build");
        if (failBuild)
            throw AC2::AC2Exception("the panel cannot be built");
    }
    void bind() override { note("bind"); }
    void unbind() override { note("unbind"); }
    void teardown() override
    {
        note("teardown");
        if (failTeardown)
            throw AC2::AC2Exception("the screen cannot let go");
    }
    void resubscribeModuleStates() override { note("resubscribe"); }
    std::string lostLoginNote() const override { return lostNote; }

    int number = 0;
    Log* log = nullptr;
    bool failBuild = false;
    bool failTeardown = false;
    std::string lostNote;

private:
    void note(const char* what) { log->push_back(std::string(what) + " " + std::to_string(number)); }
};

// A bound control in the registry that logs the refresh ("refresh").
class RefreshProbe : public AC2GuiControlT<float> {
public:
    explicit RefreshProbe(Log* log) : log_(log) {}
    // A refresh shows the control enabled.
    void showEnabled(bool on) override
    {
        if (on)
            log_->push_back("refresh");
    }
    void setValue(const float&) override {}

private:
    Log* log_;
};

// The log without the "poll" entries of the frames.
inline Log withoutPolls(const Log& log)
{
    Log out;
    for (const std::string& entry : log) {
        if (entry != "poll")
            out.push_back(entry);
    }
    return out;
}

class SceneStage {
public:
    static constexpr const char* kNode = "10.0.0.7";

    SceneStage(Log& log, Crossroads::ControllerManager& manager) : log_(log), manager_(manager)
    {
        cocos2d::CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
        cocos2d::CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
        PanelLoader::instance()->setDeviceKind(PanelLoader::kTablet);
        PanelLoader::instance()->setDesignSize(cocos2d::CCSize(1024.f, 768.f));
        view_ = cocos2d::CCEGLView::createHeadless(1024.f, 768.f);
        view_->setDesignResolutionSize(1024.f, 768.f, cocos2d::kResolutionNoBorder);
        director()->setOpenGLView(view_);
        director()->setAnimationInterval(1.0 / 30.0);
    }
    ~SceneStage()
    {
        if (scene_ != nullptr)
            scene_->release();
        cocos2d::CCDirector::purgeSharedDirector();
        cocos2d::CCEGLView::purgeSharedOpenGLView();
        setCurrentDevice(DeviceDefinition());
    }
    SceneStage(const SceneStage&) = delete;
    SceneStage& operator=(const SceneStage&) = delete;

    // The scene, running, with the start screen requested (as at launch).
    MainScene& start(ShellServices services = ShellServices())
    {
        if (!services.createScreen) {
            services.createScreen = [this](int state) -> ShellScreen* {
                if (noScreen.count(state) != 0)
                    return nullptr;
                RecordingScreen* screen = RecordingScreen::create(state, &log_);
                if (screen != nullptr) {
                    screen->failBuild = failBuild.count(state) != 0;
                    screen->failTeardown = failTeardown.count(state) != 0;
                    const auto note = lostNotes.find(state);
                    if (note != lostNotes.end())
                        screen->lostNote = note->second;
                }
                return screen;
            };
        }
        if (!services.prepareLibrary)
            services.prepareLibrary = [this] { log_.push_back("prepare library"); };
        if (!services.libraryBusy)
            services.libraryBusy = [this] { return libraryBusy; };
        if (!services.startFirmwareCheck)
            services.startFirmwareCheck = [this] { log_.push_back("firmware check"); };
        if (!services.resetPresetSelection)
            services.resetPresetSelection = [this] { log_.push_back("reset presets"); };
        scene_ = new MainScene(std::move(services), &manager_);
        scene_->setMenuState(MainScene::kStartScreen);
        director()->runWithScene(scene_);
        return *scene_;
    }

    // Makes the unit at `address` the current unit and opens its link.
    void connect(const std::string& address)
    {
        setCurrentDevice(DeviceDefinition(DeviceDefinition::kDiscovered, "KX9 test", address,
                                          DeviceDefinition::kNoMac, "2.1.4"));
        manager_.addDevice(nodePath(address));
    }

    // Frames of 1/30 s.
    static void tick(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            director()->tick(1.f / 30.f);
    }
    // Requests a screen and runs the frame that switches to it.
    void show(int menuState, int subState = 0, int wizardPage = 0)
    {
        scene_->setMenuState(menuState);
        scene_->setMenuSubState(subState);
        scene_->setWizardSubState(wizardPage);
        tick();
    }

    static cocos2d::CCDirector* director() { return cocos2d::CCDirector::sharedDirector(); }
    MainScene& scene() { return *scene_; }

    bool libraryBusy = false;
    std::set<int> noScreen;
    std::set<int> failBuild;
    std::set<int> failTeardown;
    std::map<int, std::string> lostNotes; // what a lost login leaves undone, by screen

private:
    Log& log_;
    Crossroads::ControllerManager& manager_;
    cocos2d::CCEGLView* view_ = nullptr;
    MainScene* scene_ = nullptr;
};

} // namespace kx9test

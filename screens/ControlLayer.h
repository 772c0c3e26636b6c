#pragma once

// The base of every screen. It turns the screen's panel file into pages with
// page dots, keeps the process-wide map from control id to control through
// which screens find their controls, offers the hooks a screen fills in,
// wraps scheduled updates so that an exception never leaves a screen, and
// hands the back and menu keys to the main scene.
//
// A screen supplies title, panelName and objectName (the device object under
// the virtual device "Preset" that the panel's relative "sv" attributes name)
// and overrides the hooks it needs; the main scene drives the life cycle
// (ShellScreen): create (init, onInit) -> buildPages (panel, dots, title,
// buildControls, page 0 and onPageChanged) -> added -> bind (bindDevice, once)
// -> running -> unbind (unbindDevice) -> teardown (map emptied, onExitScreen,
// once) -> removed.
//
// controlsByName holds every page's controls while buildControls runs and only
// the shown page's afterwards; it is emptied when the screen is torn down.
// One map serves the whole program: at most one screen is built at a time.
//
// Threads: main thread only.

#include "shell/PanelPage.h"
#include "shell/ShellScreen.h"

#include "framework/CCGeometry.h"
#include "framework/CCInvocation.h"

#include <map>
#include <string>
#include <vector>

namespace Crossroads {
class NetPath;
}
namespace cocos2d {
class CCSprite;
}

class ControlLayer : public ShellScreen {
public:
    // Found by any kind of text (std::less<>): a screen that looks a control up
    // by a literal every frame makes no string for it.
    using ControlMap = std::map<std::string, cocos2d::CCNode*, std::less<>>;

    // The touch priority of every screen (the menu bar's is lower, so it is asked first).
    static constexpr int kTouchPriority = 2;
    // A page that is not shown is parked this far to the right.
    static constexpr float kParkedX = 64000.f;

    static ControlMap& controlsByName();

    ControlLayer();
    ~ControlLayer() override;

    // Clears the flags, initialises the layer, enables the keypad, onInit.
    bool init() override;
    // The screen's tick; empty by default.
    void update(float dt) override;
    void registerWithTouchDispatcher() override;

    // Hooks and the screen's facts; all empty (null) by default.
    virtual const char* title();
    virtual const char* panelName();
    virtual std::string objectName();
    virtual void onInit();
    virtual void bindDevice();
    virtual void unbindDevice();
    virtual void buildControls();
    virtual void onExitScreen();
    virtual void onPageChanged(int page);

    // ShellScreen.
    void buildPages() override;
    void bind() override;
    void unbind() override;
    void teardown() override;

    // Shows page `page` (ignored outside the pages) and makes its controls the named ones.
    void selectPage(int page);
    // The next page, the first after the last.
    void nextPage();
    // update with every exception dropped; screens schedule this.
    void scheduledUpdate(float dt);

    // A tap on the page-dot strip turns the page. Never claims the touch.
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    // To the main scene, when it is the parent; it acts in its next update.
    void keyBackClicked() override;
    void keyMenuClicked() override;

    // The named control, when it is a KX9ControlButton: tag and touch-up-inside handler.
    void bindButton(const std::string& id, int tag, cocos2d::extension::SEL_CCControlHandler handler);
    // The named bound control moves its binding to `path`. No bound control of
    // that id throws AC2Exception "Supplied SV doesn't exist for subscription" when
    // `mustExist`, else nothing happens.
    void subscribeControl(const std::string& id, const Crossroads::NetPath& path, bool mustExist);

    bool isBound() const { return bound_; }
    bool isBuilt() const { return built_; }
    const std::vector<PanelPage>& pages() const { return pages_; }
    int currentPage() const { return currentPage_; }
    // In view coordinates (origin top left); empty with fewer than two pages.
    const cocos2d::CCRect& dotRect() const { return dotRect_; }
    const std::vector<cocos2d::CCSprite*>& dots() const { return dots_; }
    float firstDotX() const { return firstDotX_; }
    float dotY() const { return dotY_; }
    float dotSpacing() const { return dotSpacing_; }

private:
    void buildDots();

    bool bound_ = false;
    bool built_ = false;
    std::vector<PanelPage> pages_;
    int currentPage_ = 0;
    cocos2d::CCRect dotRect_;
    // Element 0 is the lit dot. Children of the screen, not owned here.
    std::vector<cocos2d::CCSprite*> dots_;
    float firstDotX_ = 0.f;
    float dotY_ = 0.f;
    float dotSpacing_ = 0.f;
};

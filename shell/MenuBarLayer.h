#pragma once

// The bar along the top edge of the window, above every screen: the logo
// (tablet layout only), six menu buttons counted from the right edge (meters,
// info, utilities, presets, home, wizard), a tiled background strip, the
// preset indicator (icon, number and name) and, on the meters button, the
// connected unit's mini meters. A touch on a button asks the main scene (its
// parent) for a screen. Locked, the bar claims no touch and its buttons look
// it (dimmed, as a disabled control is); it is hidden on the start screen and
// shows no buttons on the discovery screen.
//
// Touch: a targeted delegate at priority -50 (before every screen) that
// swallows what it claims: touches in the top rows of the bar's places.
//
// Threads: main thread only.

#include "framework/CCLayer.h"

#include <array>
#include <string>

namespace cocos2d {
class CCLabelBMFont;
class CCSprite;
} // namespace cocos2d
class MiniMeters;

class MenuBarLayer : public cocos2d::CCLayer {
public:
    // Image indices (also the buttons' order of positions, see init).
    enum Image {
        kMeters = 0,
        kInfo = 1,
        kUtilities = 2,
        kPresets = 3,
        kWizard = 4,
        kHome = 5,
        kTopTile = 6,
        kPresetUser = 7, // never made by the bar
        kImageCount = 8
    };
    static constexpr int kTouchPriority = -50;
    // The buttons' opacity while the bar is locked (a disabled control's).
    static constexpr unsigned char kLockedOpacity = 100;

    static MenuBarLayer* create();
    bool init() override;
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

    // Also dims the six buttons while locked.
    void setLocked(bool locked);
    bool isLocked() const { return locked_; }

    // Follows the screen shown (visibility, strip, highlight) and the preset
    // indicator of the main scene.
    void refresh();
    void bindMeters();
    void unbindMeters();
    void rebindMeters();
    // The button's image for its state; nothing when it was not made.
    void setButtonHighlighted(int image, bool highlighted);

    // "MenuBar/" (tablet) or "MenuBar/mobile/" + base name + "On.png" or
    // ".png"; empty for an index outside 0 to 7.
    static std::string buttonImageName(int image, bool highlighted);
    // The place under a touch at p (view coordinates, origin top left): 0 the
    // meters button, 1 to 5 the further buttons, 6 the strip one step left of
    // the wizard button; -1 for none.
    int positionAt(const cocos2d::CCPoint& p) const;

    cocos2d::CCSprite* image(int index) const { return images_[static_cast<std::size_t>(index)]; }
    cocos2d::CCSprite* presetIcon() const { return presetIcon_; }
    cocos2d::CCLabelBMFont* numberLabel() const { return numberLabel_; }
    cocos2d::CCLabelBMFont* nameLabel() const { return nameLabel_; }
    MiniMeters* miniMeters() const { return miniMeters_; }
    float nameWidthLimit() const { return nameWidthLimit_; }
    float buttonWidth() const { return buttonWidth_; }
    float buttonStep() const { return buttonStep_; }

private:
    // Texture of a preset indicator state (0 user, 1 factory, 2 edited).
    static const char* presetIconName(int state);
    void showName(const std::string& name);
    float barHeight() const;

    bool locked_ = false;
    cocos2d::CCLabelBMFont* numberLabel_ = nullptr; // children
    cocos2d::CCSprite* presetIcon_ = nullptr;
    cocos2d::CCLabelBMFont* nameLabel_ = nullptr;
    std::array<cocos2d::CCSprite*, kImageCount> images_{};
    float buttonWidth_ = 0.f;
    float buttonStep_ = 0.f;
    float logoWidth_ = 0.f;
    float nameWidthLimit_ = 0.f;
    MiniMeters* miniMeters_ = nullptr; // a child of the meters button
};

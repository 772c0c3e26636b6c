#pragma once

// Every push button of the program: the framework's control button with the
// program's own state rules.
//
// - Enabling and disabling also dims the whole button (opacity 255 or 100).
// - Selecting keeps a highlight or a disabled state that is showing;
//   unselecting goes back to normal only from a plain state.
// - Unhighlighting goes back to the selected state when the button is
//   selected, so a selected button that is pressed shows the highlighted
//   background and returns to its selected look on release.
// - While enabled, the background follows the flags (highlighted before
//   selected before normal) rather than the stored state; a disabled button
//   uses the background of the state asked for. Titles keep the framework's
//   rule (the current state's title, else the normal one).
//
// The factories turn the zoom on touch-down off.
//
// Threads: main thread only.

#include "framework/CCControlButton.h"

class KX9ControlButton : public cocos2d::extension::CCControlButton {
public:
    // Title label and background of every state; zoom off.
    static KX9ControlButton* create(cocos2d::CCNode* label, cocos2d::extension::CCScale9Sprite* background);
    // A background only (an empty TrueType title); zoom off.
    static KX9ControlButton* createWithBackground(cocos2d::extension::CCScale9Sprite* background);

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    cocos2d::extension::CCScale9Sprite* getBackgroundSpriteForState(
        cocos2d::extension::CCControlState state) override;

    // Its parts draw through the framework; a subclass with a draw() of its
    // own must say false.
    bool drawsThroughBackendOnly() const override { return true; }
};

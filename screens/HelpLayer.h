#pragma once

// Screen 4: one help picture for the screen the user came from, and a way
// back there. Panel "Help" with the sprite "HelpImage" (which keeps the
// panel's own picture when there is none for that screen) and the button
// "BackButton"; the back key leaves too. Leaving unlocks the menu bar.
//
// Threads: main thread only.

#include "screens/ControlLayer.h"

class HelpLayer : public ControlLayer {
public:
    static HelpLayer* create();
    // Unlocks the menu bar.
    ~HelpLayer() override;

    // The picture for a screen and, on the wizard screen, a wizard page;
    // null when that screen has none.
    static const char* helpPicture(int menuState, int wizardPage);

    const char* title() override;
    const char* panelName() override;
    void buildControls() override;
    // Back to the screen (and wizard page) help was opened from.
    void onBackButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);
    // Claims nothing; the screen has a single page.
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
};

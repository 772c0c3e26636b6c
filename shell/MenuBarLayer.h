#pragma once

// The bar along the top edge of the window, above every screen. So far it
// holds the lock that the main scene and the screens set (a locked bar
// ignores touches and the back key is ignored); its logo, menu buttons,
// preset indicator and mini meters are still to be built, and until then
// refresh and the meter bindings do nothing and the bar claims no touch.
//
// Threads: main thread only.

#include "framework/CCLayer.h"

class MenuBarLayer : public cocos2d::CCLayer {
public:
    static MenuBarLayer* create();
    bool init() override;

    void setLocked(bool locked) { locked_ = locked; }
    bool isLocked() const { return locked_; }

    // Follows the screen shown and the preset indicator.
    void refresh();
    void bindMeters();
    void unbindMeters();
    void rebindMeters();

private:
    bool locked_ = false;
};

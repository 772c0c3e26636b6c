#pragma once

// Screen 1, the first screen after start-up: a demo video, which opens in
// the desktop's browser, and the way to the units on the network. Panel
// "Start" with the buttons "WatchAppDemo" (tag 1) and "SearchForDevices"
// (tag 2).
//
// Threads: main thread only.

#include "screens/ControlLayer.h"

class StartLayer : public ControlLayer {
public:
    enum { kWatchDemoTag = 1, kSearchTag = 2 };
    // The product's demo video.
    static constexpr const char* kDemoVideoAddress = "https://www.tessaline-audio.com/kx9/demo-video";

    static StartLayer* create();

    const char* title() override;
    const char* panelName() override;
    void buildControls() override;
    // Tag 1 opens the demo video, tag 2 asks for the discovery screen.
    void onButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);
    // Claims nothing; the screen has a single page.
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
};

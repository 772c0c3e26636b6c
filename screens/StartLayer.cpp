/*
 * Shows the opening screen, whose two buttons share one handler that tells them apart by tag: one
 * opens the demo video's address, the other sends the main scene to the discovery screen.
 */
#include "screens/StartLayer.h"

#include "shell/MainScene.h"

#include "platform/UrlOpener.h"

StartLayer* StartLayer::create()
{
    return cocos2d::ccCreate<StartLayer>([](StartLayer* layer) { return layer->init(); });
}

const char* StartLayer::title()
{
    return "Start";
}

const char* StartLayer::panelName()
{
    return "Start";
}

void StartLayer::buildControls()
{
    schedule(schedule_selector(ControlLayer::scheduledUpdate), 0.02f);
    setTouchEnabled(true);
    bindButton("WatchAppDemo", kWatchDemoTag, cccontrol_selector(StartLayer::onButton));
    bindButton("SearchForDevices", kSearchTag, cccontrol_selector(StartLayer::onButton));
}

void StartLayer::onButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event)
{
    (void)event;
    auto* node = dynamic_cast<cocos2d::CCNode*>(sender);
    if (node == nullptr)
        return;
    switch (node->getTag()) {
    case kWatchDemoTag:
        // Without a browser nothing visible happens and the screen stays.
        Platform::UrlOpener::open(kDemoVideoAddress);
        break;
    case kSearchTag:
        // Without a main scene the tap has no effect.
        if (MainScene* scene = MainScene::instance())
            scene->setMenuState(MainScene::kDiscoveryScreen);
        break;
    default:
        break;
    }
}

bool StartLayer::ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event)
{
    (void)touch;
    (void)event;
    // Declines the touch, so as a targeted delegate the layer gets no move or end for it, and the
    // touch stays available to the delegates after it.
    return false;
}

#pragma once

// Helpers for the control tests on the headless stage: the committed
// resources through the program's search paths, touches given in design
// points (y up), and an object that records the control events it hears.

#include "tests/framework/HeadlessStage.h"

#include "framework/cocos-ext.h"

#include <string>
#include <vector>

namespace kx9test {

// The program's images and fonts ("medium", then "data" under Resources/).
class ProgramResources {
public:
    ProgramResources()
    {
        cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
        files->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
        files->setSearchPaths({"medium", "data"});
    }
    ~ProgramResources() { cocos2d::CCFileUtils::purgeFileUtils(); }
    ProgramResources(const ProgramResources&) = delete;
    ProgramResources& operator=(const ProgramResources&) = delete;
};

// Touches at design points of the 1024×768 stage; the window's y runs down.
inline void pressAt(float x, float y)
{
    HeadlessStage::press(x, 768.f - y);
}
inline void dragTo(float x, float y)
{
    HeadlessStage::drag(x, 768.f - y);
}
inline void releaseAt(float x, float y)
{
    HeadlessStage::release(x, 768.f - y);
}

// A node's point in design (world) coordinates.
inline cocos2d::CCPoint worldPoint(cocos2d::CCNode* node, const cocos2d::CCPoint& local)
{
    return node->convertToWorldSpace(local);
}

// Records "<event>" for every control event it hears, in order.
class EventLog : public cocos2d::CCObject {
public:
    void onEvent(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event)
    {
        lastSender = sender;
        events.push_back(event);
    }
    void listenTo(cocos2d::extension::CCControl* control, cocos2d::extension::CCControlEvent mask)
    {
        control->addTargetWithActionForControlEvents(this, cccontrol_selector(EventLog::onEvent), mask);
    }
    std::vector<unsigned> events;
    cocos2d::CCObject* lastSender = nullptr;
};

} // namespace kx9test

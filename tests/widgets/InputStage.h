#pragma once

// A headless stage with the committed resources (fonts and images) for the
// widget tests that take input: touches in design points (y up, as nodes see
// them), typed text and keys through the window's event handling, and the
// events a text box sends, recorded in order.

#include "tests/framework/HeadlessStage.h"

#include "widgets/KX9TextBox.h"

#include "framework/cocos-ext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx9test {

class InputStage : public ::testing::Test {
protected:
    InputStage()
    {
        cocos2d::CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
        cocos2d::CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
    }
    ~InputStage() override
    {
        stage.scene()->removeAllChildren();
        HeadlessStage::tick();
        cocos2d::CCFileUtils::purgeFileUtils();
    }

    static constexpr float kHeight = 768.f;
    static void press(cocos2d::CCPoint p) { HeadlessStage::press(p.x, kHeight - p.y); }
    static void drag(cocos2d::CCPoint p) { HeadlessStage::drag(p.x, kHeight - p.y); }
    static void release(cocos2d::CCPoint p) { HeadlessStage::release(p.x, kHeight - p.y); }
    static void click(cocos2d::CCPoint p)
    {
        press(p);
        release(p);
    }
    // One text event per UTF-8 character, as a keyboard types them.
    static void type(const std::string& text)
    {
        for (std::size_t i = 0; i < text.size();) {
            std::size_t length = 1;
            while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0u) == 0x80u)
                ++length;
            HeadlessStage::text(text.substr(i, length).c_str());
            i += length;
        }
    }
    static void pressReturn() { HeadlessStage::key(SDLK_RETURN); }
    static void backspace() { HeadlessStage::key(SDLK_BACKSPACE); }
    static bool keyboardOpen() { return cocos2d::CCEGLView::existingView()->isIMEKeyboardOpen(); }

    HeadlessStage stage;
};

// Records every event a text box (or control) sends, with the box's text
// at that moment.
class EventLog : public cocos2d::CCObject {
public:
    void onEvent(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event)
    {
        events.push_back(event);
        senders.push_back(sender);
        if (auto* box = dynamic_cast<KX9TextBox*>(sender))
            texts.push_back(box->getString());
    }
    void listenTo(KX9TextBox* box, unsigned int mask = 127)
    {
        box->addListener(this, cccontrol_selector(EventLog::onEvent), mask);
    }
    // The events since the last call.
    std::vector<unsigned int> take()
    {
        std::vector<unsigned int> out;
        out.swap(events);
        senders.clear();
        texts.clear();
        return out;
    }

    std::vector<unsigned int> events;
    std::vector<cocos2d::CCObject*> senders;
    std::vector<std::string> texts;
};

} // namespace kx9test

#pragma once

// The widget tests that take typed input: a headless stage with the
// program's resources, text and keys through the window's event handling,
// and a record of the events a text box sends with its text at each.

#include "tests/widgets/WidgetStage.h"

#include "widgets/KX9TextBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx9test {

inline void clickAt(const cocos2d::CCPoint& p)
{
    pressAt(p.x, p.y);
    releaseAt(p.x, p.y);
}

class InputStage : public ::testing::Test {
protected:
    ~InputStage() override
    {
        stage.scene()->removeAllChildren();
        HeadlessStage::tick();
    }

    static void click(const cocos2d::CCPoint& p) { clickAt(p); }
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

    ProgramResources resources;
    HeadlessStage stage;
};

// Counts the touches that reach it: registered below every control
// (priority 5), it claims whatever nothing above it swallowed.
class TouchFloor : public cocos2d::CCLayer {
public:
    static TouchFloor* create()
    {
        return cocos2d::ccCreate<TouchFloor>([](TouchFloor* floor) { return floor->init(); });
    }
    void registerWithTouchDispatcher() override
    {
        cocos2d::CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, 5, true);
    }
    bool ccTouchBegan(cocos2d::CCTouch*, cocos2d::CCEvent*) override
    {
        ++touches;
        return true;
    }
    int touches = 0;
};

// Where to touch a combo box of `size` whose lower-left corner is at `at`:
// its middle, and the middle of row i of its list hanging below it.
inline cocos2d::CCPoint comboMiddle(const cocos2d::CCPoint& at, const cocos2d::CCSize& size)
{
    return cocos2d::CCPoint(at.x + size.width / 2.f, at.y + size.height / 2.f);
}
inline cocos2d::CCPoint comboRow(const cocos2d::CCPoint& at, const cocos2d::CCSize& size, int i)
{
    return cocos2d::CCPoint(at.x + size.width / 2.f, at.y - 2.f - (static_cast<float>(i) + 0.5f) * size.height);
}

// Every event a text box sends, with the box's text at that moment.
class TextBoxLog : public cocos2d::CCObject {
public:
    void onEvent(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event)
    {
        events.push_back(event);
        if (auto* box = dynamic_cast<KX9TextBox*>(sender))
            texts.push_back(box->getString());
    }
    void listenTo(KX9TextBox* box, unsigned int mask = 127)
    {
        box->addListener(this, cccontrol_selector(TextBoxLog::onEvent), mask);
    }
    // The events since the last call.
    std::vector<unsigned int> take()
    {
        std::vector<unsigned int> out;
        out.swap(events);
        texts.clear();
        return out;
    }

    std::vector<unsigned int> events;
    std::vector<std::string> texts;
};

} // namespace kx9test

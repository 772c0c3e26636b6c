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

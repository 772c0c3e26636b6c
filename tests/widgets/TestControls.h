#pragma once

// Small bound controls for the widget tests: a knob (a node with an opacity,
// like every widget of the toolkit), a text label and a control that records
// the order in which its binding talks to it.

#include "widgets/AC2GuiControlT.h"

#include "framework/CCNodeRGBA.h"

#include <sstream>
#include <string>
#include <vector>

namespace kx9test {

// A number widget: the value it shows moves only through setValue.
class TestKnob : public cocos2d::CCNodeRGBA, public AC2GuiControlT<float> {
public:
    static TestKnob* create()
    {
        return cocos2d::ccCreate<TestKnob>([](TestKnob* knob) { return knob->init(); });
    }
    void setValue(const float& value) override { shown.push_back(value); }
    void update(float dt) override { (void)dt; }

    std::vector<float> shown;
};

class TestLabel : public cocos2d::CCNodeRGBA, public AC2GuiControlT<std::string> {
public:
    static TestLabel* create()
    {
        return cocos2d::ccCreate<TestLabel>([](TestLabel* label) { return label->init(); });
    }
    void setValue(const std::string& value) override { shown.push_back(value); }
    void update(float dt) override { (void)dt; }

    std::vector<std::string> shown;
};

// Not a node: records "enabled 1", "available 0", "value -20" ... in order.
class RecordingControl : public AC2GuiControlT<float> {
public:
    void setEnabled(bool on) override
    {
        calls.push_back(std::string("enabled ") + (on ? "1" : "0"));
        AC2GuiControl::setEnabled(on);
    }
    void setAvailable(bool on) override
    {
        calls.push_back(std::string("available ") + (on ? "1" : "0"));
        AC2GuiControl::setAvailable(on);
    }
    void setValue(const float& value) override
    {
        std::ostringstream text;
        text << "value " << value;
        calls.push_back(text.str());
    }

    std::vector<std::string> calls;
};

} // namespace kx9test

#pragma once

// The buttons a screen addresses by tag: a list of control ids whose index is
// the tag each button gets, looked up in the shown page's named controls.
// Binding gives the button its tag and the screen's handler for
// touch-up-inside; a missing id, or a control that is no KX9ControlButton, is
// skipped.
//
// Threads: main thread only.

#include "framework/CCInvocation.h"

#include <cstddef>
#include <string>
#include <vector>

class ControlLayer;
class KX9ControlButton;

class TaggedButtons {
public:
    TaggedButtons(ControlLayer* screen, cocos2d::extension::SEL_CCControlHandler handler);

    void assign(const char* const* ids, std::size_t count);
    // The button of that tag on the shown page, or null.
    KX9ControlButton* at(int tag) const;
    // Tag and handler for the button of entry `index`. Binding a button again
    // (when its page is shown again) keeps one handler: a toggle that ran
    // twice per touch would undo itself.
    void bindAt(int index) const;
    void bindAll() const;
    // Shows the button of that tag selected or not, when it exists and differs
    // (a bound toggle by its highlighted look).
    void setSelected(int tag, bool selected) const;

    const std::vector<std::string>& names() const { return names_; }

private:
    ControlLayer* screen_;
    cocos2d::extension::SEL_CCControlHandler handler_;
    std::vector<std::string> names_;
};

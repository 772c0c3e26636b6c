#pragma once

// A TrueType label bound to a state variable of the unit. Its look runs the
// other way round from the bitmap-font label's: it is invisible (opacity 0)
// while its binding has it enabled and shows, at full opacity, while disabled.
//
// Unqualified, getParent, setParent and addChild are the framework's; the
// binding's are reached through AC2GuiControl.
//
// Threads: main thread only.

#include "widgets/AC2GuiControlT.h"
#include "widgets/AC2Label.h"

#include <string>

template <typename T>
class AC2LabelT : public AC2Label, public AC2GuiControlT<T> {
public:
    using AC2Label::addChild;
    using AC2Label::getParent;
    using AC2Label::setParent;

    explicit AC2LabelT(const std::string& text = std::string()) : AC2Label(text) {}

    void showEnabled(bool on) override;
    // Both bases' update; a label has nothing to do on it.
    void update(float dt) override;
};

extern template class AC2LabelT<std::string>;

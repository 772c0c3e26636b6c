#pragma once

// A bitmap-font label bound to a state variable of the unit. It never
// writes to the unit unless its owner sends. While its binding has it
// disabled it disappears (opacity 0) and it shows again at full opacity.
//
// Unqualified, getParent, setParent and addChild are the framework's; the
// binding's are reached through AC2GuiControl.
//
// Threads: main thread only.

#include "widgets/AC2GuiControlT.h"
#include "widgets/AC2LabelBM.h"

#include <string>

template <typename T>
class AC2LabelBMT : public AC2LabelBM, public AC2GuiControlT<T> {
public:
    using AC2LabelBM::addChild;
    using AC2LabelBM::getParent;
    using AC2LabelBM::setParent;

    explicit AC2LabelBMT(const std::string& text = std::string()) : AC2LabelBM(text) {}

    void showEnabled(bool on) override;
    // Both bases' update; a label has nothing to do on it.
    void update(float dt) override;

protected:
    // The framework's initialiser, then the binding (the binding's value, when
    // the state variable has one already, replaces the initial text).
    template <class Label, class Bind>
    static Label* createLabel(Label* label, const char* text, const char* fontFile, float width,
                              cocos2d::CCTextAlignment alignment, cocos2d::CCPoint imageOffset, Bind&& bind);
};

extern template class AC2LabelBMT<float>;
extern template class AC2LabelBMT<std::string>;

#include "widgets/CreateBound.h"

template <typename T>
template <class Label, class Bind>
Label* AC2LabelBMT<T>::createLabel(Label* label, const char* text, const char* fontFile, float width,
                                   cocos2d::CCTextAlignment alignment, cocos2d::CCPoint imageOffset, Bind&& bind)
{
    return createBound(
        label, [&](Label* l) { return l->initWithString(text, fontFile, width, alignment, imageOffset); }, bind);
}

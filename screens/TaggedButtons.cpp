/*
 * Maps a tag to a control by using it as an index into names_. The bind and select methods all go
 * through at, which looks the id up afresh on each call, so no button pointer is kept from one
 * page to the next.
 */
#include "screens/TaggedButtons.h"

#include "screens/ControlLayer.h"
#include "widgets/AC2Button.h"
#include "widgets/KX9ControlButton.h"

TaggedButtons::TaggedButtons(ControlLayer* screen, cocos2d::extension::SEL_CCControlHandler handler)
    : screen_(screen), handler_(handler)
{
}

void TaggedButtons::assign(const char* const* ids, std::size_t count)
{
    // Copies the ids and replaces the earlier list; the caller's array need not outlive the call.
    names_.assign(ids, ids + count);
}

KX9ControlButton* TaggedButtons::at(int tag) const
{
    // With three names, tags 0 to 2 pass and -1 or 3 gives null.
    if (tag < 0 || tag >= static_cast<int>(names_.size()))
        return nullptr;
    const ControlLayer::ControlMap& controls = ControlLayer::controlsByName();
    const auto it = controls.find(names_[static_cast<std::size_t>(tag)]);
    return it != controls.end() ? dynamic_cast<KX9ControlButton*>(it->second) : nullptr;
}

void TaggedButtons::bindAt(int index) const
{
    KX9ControlButton* button = at(index);
    if (button == nullptr)
        return;
    button->setTag(index);
    // Removing first leaves exactly one registration, however often the button is bound.
    button->removeTargetWithActionForControlEvents(screen_, handler_, cocos2d::extension::CCControlEventTouchUpInside);
    button->addTargetWithActionForControlEvents(screen_, handler_, cocos2d::extension::CCControlEventTouchUpInside);
}

void TaggedButtons::bindAll() const
{
    for (int i = 0; i < static_cast<int>(names_.size()); ++i)
        bindAt(i);
}

void TaggedButtons::setSelected(int tag, bool selected) const
{
    KX9ControlButton* button = at(tag);
    if (button == nullptr)
        return;
    // A bound toggle shows the unit's value as its highlighted look, not as
    // the selected state; that look is what the user reads as selected.
    if (auto* bound = dynamic_cast<AC2Button*>(button)) {
        if (bound->isHighlighted() != selected)
            bound->setHighlightedLook(selected);
        // A bound toggle is a KX9ControlButton too, so without this return its selected state
        // would be set as well.
        return;
    }
    if (button->isSelected() != selected)
        button->setSelected(selected);
}

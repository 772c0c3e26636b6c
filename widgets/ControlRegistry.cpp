/*
 * Keeps an ordered list that may change while it is walked: each forEach registers a cursor, and
 * remove moves the cursors off an entry before erasing it.
 */
#include "widgets/ControlRegistry.h"

#include <algorithm>
#include <iterator>

void ControlRegistry::add(AC2GuiControl* control)
{
    entries_.push_back(control);
}

void ControlRegistry::remove(const AC2GuiControl* control)
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (*it != control) {
            ++it;
            continue;
        }
        // When A is removed during its own visit in a walk over A, B, C, the cursor moves to B;
        // `moved` then stops forEach from stepping on to C.
        const auto after = std::next(it);
        for (Cursor* cursor : cursors_) {
            if (cursor->at == it) {
                cursor->at = after;
                cursor->moved = true;
            }
        }
        it = entries_.erase(it);
    }
}

std::size_t ControlRegistry::count(const AC2GuiControl* control) const
{
    return static_cast<std::size_t>(std::count(entries_.begin(), entries_.end(), control));
}

void ControlRegistry::forEach(const std::function<void(AC2GuiControl*)>& visit)
{
    Cursor cursor{entries_.begin()};
    cursors_.push_back(&cursor);
    // Pops also when `visit` throws, so that no pointer to a dead local stays in cursors_.
    struct Pop {
        std::vector<Cursor*>& cursors;
        ~Pop() { cursors.pop_back(); }
    } const pop{cursors_};
    while (cursor.at != entries_.end()) {
        visit(*cursor.at);
        // Advanced after the visit, so that entries appended meanwhile are reached.
        if (cursor.moved)
            cursor.moved = false;
        else
            ++cursor.at;
    }
}

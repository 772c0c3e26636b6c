#pragma once

// The ordered list of bound controls that a refresh walks. It does not own the
// controls; a control removes itself when it is destroyed.
//
// A walk tolerates what a refresh may cause on the way: a control that is
// removed (or destroyed) during the walk is skipped from then on, and a
// control appended during the walk is visited too. Walks may nest.
//
// Threads: main thread only.

#include <cstddef>
#include <functional>
#include <list>
#include <vector>

class AC2GuiControl;

class ControlRegistry {
public:
    ControlRegistry() = default;
    ControlRegistry(const ControlRegistry&) = delete;
    ControlRegistry& operator=(const ControlRegistry&) = delete;

    // Appends; a control may be listed more than once.
    void add(AC2GuiControl* control);
    // Removes every entry equal to the control.
    void remove(const AC2GuiControl* control);
    std::size_t count(const AC2GuiControl* control) const;
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // Calls `visit` for every entry in order.
    void forEach(const std::function<void(AC2GuiControl*)>& visit);

private:
    using Entries = std::list<AC2GuiControl*>;
    // Where a walk stands: the entry being visited, or, once that entry was
    // removed, the one after it (then `moved` is set).
    struct Cursor {
        Entries::iterator at;
        bool moved = false;
    };

    Entries entries_;
    // Every walk under way, innermost last.
    std::vector<Cursor*> cursors_;
};

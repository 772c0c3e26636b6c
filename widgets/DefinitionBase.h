#pragma once

// The base of every table row: three flags that the table model keeps.
// `redraw` asks the table to rebuild the row's cell at its next update;
// at most one row of a data source is selected and at most one is marked.
//
// Assigning to a row never copies the flags: it only queues the target for
// redrawing, so that new content always reaches the screen.
//
// Threads: main thread only.

class DefinitionBase {
public:
    DefinitionBase() = default;
    DefinitionBase(const DefinitionBase&) = default;
    virtual ~DefinitionBase() = default;

    // Sets the target's redraw flag and copies nothing else.
    DefinitionBase& operator=(const DefinitionBase&)
    {
        redraw = true;
        return *this;
    }

    // Resets the three flags; row classes also empty their texts.
    virtual void clear()
    {
        redraw = false;
        selected = false;
        marked = false;
    }

    bool isSelected() const { return selected; }
    bool isMarked() const { return marked; }

    bool redraw = false;
    bool selected = false;
    bool marked = false;
};

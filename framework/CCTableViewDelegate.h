#pragma once

// What a CCTableView tells about its cells, beside scrolling: a tap, the
// highlight while a touch rests on a cell, and a cell going back to the
// queue of free cells.
//
// Threads: main thread only.

#include "framework/CCScrollViewDelegate.h"

NS_CC_EXT_BEGIN

class CCTableView;
class CCTableViewCell;

class CCTableViewDelegate : public CCScrollViewDelegate {
public:
    // A touch began and ended on the cell without dragging.
    virtual void tableCellTouched(CCTableView* table, CCTableViewCell* cell) = 0;
    virtual void tableCellHighlight(CCTableView* table, CCTableViewCell* cell)
    {
        (void)table;
        (void)cell;
    }
    virtual void tableCellUnhighlight(CCTableView* table, CCTableViewCell* cell)
    {
        (void)table;
        (void)cell;
    }
    virtual void tableCellWillRecycle(CCTableView* table, CCTableViewCell* cell)
    {
        (void)table;
        (void)cell;
    }
};

NS_CC_EXT_END

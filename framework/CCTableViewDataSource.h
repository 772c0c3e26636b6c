#pragma once

// What a CCTableView asks of its rows: how many, how large and the cell of
// each. Only the table's virtual operations ask (see CCTableView).
//
// Threads: main thread only.

#include "framework/CCGeometry.h"

NS_CC_EXT_BEGIN

class CCTableView;
class CCTableViewCell;

class CCTableViewDataSource {
public:
    virtual ~CCTableViewDataSource() = default;
    // The size of one cell; cellSizeForTable unless overridden.
    virtual cocos2d::CCSize tableCellSizeForIndex(CCTableView* table, unsigned int idx)
    {
        (void)idx;
        return cellSizeForTable(table);
    }
    // The size of every cell; zero unless overridden.
    virtual cocos2d::CCSize cellSizeForTable(CCTableView* table)
    {
        (void)table;
        return cocos2d::CCSizeZero;
    }
    // A cell for the index, best taken from table->dequeueCell() and filled anew.
    virtual CCTableViewCell* tableCellAtIndex(CCTableView* table, unsigned int idx) = 0;
    virtual unsigned int numberOfCellsInTableView(CCTableView* table) = 0;
};

NS_CC_EXT_END

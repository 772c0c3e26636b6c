#pragma once

// What the wizard screen's list nodes (equipment chooser, brand filter,
// tunings table) have in common: a KX9Table of rows 35 high with a text
// inset of 20, as many rows as fit in the node's height less one for the
// header, its top centre half the height above the node's origin, selected
// rows in the shared selected colour with black text; the data source it
// shows, a header row added with the first row, and the owner's tick.
//
// Derived is the node class itself; it builds its columns and calls
// initTable from its initWithSize(size).
//
// Threads: main thread only.

#include "widgets/KX9Colours.h"
#include "widgets/KX9Table.h"
#include "widgets/TableColumns.h"
#include "widgets/TableDataSource.h"

#include "framework/CCNode.h"

template <class Derived, class Cell, class Row>
class ChooserNode : public cocos2d::CCNode {
public:
    using Table = KX9Table<Cell, Row>;

    static constexpr float kRowHeight = 35.f;
    static constexpr float kInset = 20.f;

    // Autoreleased; null when it cannot be built.
    static Derived* create(const cocos2d::CCSize& size)
    {
        auto* node = new Derived();
        if (!node->initWithSize(size)) {
            delete node;
            return nullptr;
        }
        node->autorelease();
        return node;
    }

    // The rows shown become empty: no rows, no selection, no mark, a reload
    // needed. The header row (and a title) stay.
    void clearRows() { rows_.clearRows(); }

    // Once per tick of the owner.
    void update(float dt) override { table_->update(dt); }

    Table* table() const { return table_; }
    // The rows the table shows.
    TableDataSource& rows() { return rows_; }
    const TableDataSource& rows() const { return rows_; }
    bool headerAdded() const { return headerAdded_; }

protected:
    ChooserNode() = default;

    // The table for a node of the given size (whole points) with these columns.
    bool initTable(const cocos2d::CCSize& size, const TableColumns& columns)
    {
        size_ = size;
        columns_ = columns;
        const int h = static_cast<int>(size.height);
        const int visibleRows = h / static_cast<int>(kRowHeight) - 1;
        table_ = Table::create(cocos2d::CCPoint(0.f, static_cast<float>(h) * 0.5f), &rows_, kRowHeight, visibleRows,
                               columns_, kInset);
        if (!table_)
            return false;
        addChild(table_);
        table_->setSelectedColour(kSelectedRowColor);
        table_->setSelectedTextColour(cocos2d::ccBLACK);
        return cocos2d::CCNode::init();
    }

    // The header row in the shared header colours; true the first time only.
    bool addHeaderOnce(const Row& header, float height)
    {
        if (headerAdded_)
            return false;
        table_->addHeaderRow(header, height, kTableHeaderColor, kTableHeaderTextColor);
        headerAdded_ = true;
        return true;
    }

    Table* table_ = nullptr;
    TableColumns columns_;
    TableDataSource rows_;
    cocos2d::CCSize size_;
    bool headerAdded_ = false;
};

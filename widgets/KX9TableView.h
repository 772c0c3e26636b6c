#pragma once

// The table view under every KX9Table: rows of one fixed size, built by the
// cell class Cell (see CellBase) instead of by the data source, coloured by
// row: the selected colour for the selected row when one is set, otherwise
// the even colour for even indices (row 0) and the odd colour for odd ones;
// the selected-text colour for the selected row's text when one is set,
// otherwise the normal text colour. A marked row gets the marked colour as
// its row background when one is set.
//
// The three operations through which the framework's table view reaches its
// data source for cells and sizes are overridden here, so the source is asked
// for nothing but its rows. A cell taken from the queue of free cells is
// refreshed, never rebuilt.
//
// Threads: main thread only.

#include "widgets/DefinitionBase.h"
#include "widgets/TableColumns.h"
#include "widgets/TableDataSource.h"

#include "framework/CCTableView.h"
#include "framework/ccTypes.h"

#include <optional>

template <class Cell>
class KX9TableView : public cocos2d::extension::CCTableView {
public:
    // Autoreleased; null when the view cannot be initialised.
    static KX9TableView* create(TableDataSource* source, const cocos2d::CCSize& viewSize,
                                const cocos2d::CCSize& cellSize, const TableColumns& columns, float inset,
                                cocos2d::ccColor3B oddColour, cocos2d::ccColor3B evenColour,
                                cocos2d::ccColor3B textColour, cocos2d::CCNode* container = nullptr)
    {
        auto* view = new KX9TableView(cellSize, columns, inset, oddColour, evenColour, textColour);
        if (!view->initWithViewSize(viewSize, container)) {
            delete view;
            return nullptr;
        }
        view->autorelease();
        view->setDataSource(source);
        view->_updateCellPositions();
        view->_updateContentSize();
        view->setBounceable(true);
        return view;
    }

    // --- The framework's operations that reach the data source -------------
    void updateCellAtIndex(unsigned int idx) override
    {
        if (idx == CC_INVALID_INDEX || !m_pDataSource)
            return;
        const unsigned int count = m_pDataSource->numberOfCellsInTableView(this);
        if (count == 0 || idx >= count)
            return;
        if (cocos2d::extension::CCTableViewCell* old = cellAtIndex(idx))
            _moveCellOutOfSight(old);
        cocos2d::extension::CCTableViewCell* cell = buildCell(this, idx);
        if (!cell)
            return;
        _setIndexForCell(idx, cell);
        _addCellIfNecessary(cell);
    }

    // --- Colours -------------------------------------------------------------
    virtual cocos2d::ccColor3B rowColour(const DefinitionBase& row, unsigned int idx)
    {
        if (selectedColour_ && row.isSelected())
            return *selectedColour_;
        return idx % 2 ? oddColour_ : evenColour_;
    }
    virtual cocos2d::ccColor3B rowBackground(const DefinitionBase& row, unsigned int idx)
    {
        if (markedColour_ && row.isMarked())
            return *markedColour_;
        return rowColour(row, idx);
    }
    virtual cocos2d::ccColor3B textColour(const DefinitionBase& row, unsigned int)
    {
        if (selectedTextColour_ && row.isSelected())
            return *selectedTextColour_;
        return textColour_;
    }

    // The argument is ignored (a scheduler may call it).
    virtual void reload(float) { reloadData(); }

    // A cell for the row at idx: a free one refreshed, else a new one populated.
    virtual cocos2d::extension::CCTableViewCell* buildCell(cocos2d::extension::CCTableView*, unsigned int idx)
    {
        cocos2d::extension::CCTableViewCell* cell = dequeueCell();
        const DefinitionBase& row = source().definitionAtUnchecked(idx);
        const cocos2d::ccColor3B colour = rowColour(row, idx);
        const cocos2d::ccColor3B background = rowBackground(row, idx);
        const cocos2d::ccColor3B text = textColour(row, idx);
        if (!cell) {
            cell = Cell::create();
            if (!cell)
                return nullptr;
            Cell::populate(cell, row, cellSize_, colour, text, background, columns_, inset_);
        } else {
            Cell::refresh(cell, row, cellSize_, colour, text, background, columns_, inset_);
        }
        return cell;
    }

    // Every row has the same size.
    virtual cocos2d::CCSize cellSize(cocos2d::extension::CCTableView*, unsigned int) { return cellSize_; }

    // The view keeps a copy of each.
    void setSelectedColour(cocos2d::ccColor3B colour) { selectedColour_ = colour; }
    void setSelectedTextColour(cocos2d::ccColor3B colour) { selectedTextColour_ = colour; }
    void setMarkedColour(cocos2d::ccColor3B colour) { markedColour_ = colour; }

    float inset() const { return inset_; }
    const TableColumns& columns() const { return columns_; }

protected:
    KX9TableView(const cocos2d::CCSize& cellSize, const TableColumns& columns, float inset,
                 cocos2d::ccColor3B oddColour, cocos2d::ccColor3B evenColour, cocos2d::ccColor3B textColour)
        : inset_(inset),
          cellSize_(cellSize),
          columns_(columns),
          oddColour_(oddColour),
          evenColour_(evenColour),
          textColour_(textColour)
    {
    }

    cocos2d::CCPoint _offsetFromIndex(unsigned int index) override
    {
        cocos2d::CCPoint offset = __offsetFromIndex(index);
        if (m_eVordering == cocos2d::extension::kCCTableViewFillTopDown)
            offset.y = m_pContainer->getContentSize().height - offset.y - cellSize(this, index).height;
        return offset;
    }

    void _updateCellPositions() override
    {
        const unsigned int count = m_pDataSource ? m_pDataSource->numberOfCellsInTableView(this) : 0;
        const bool horizontal = getDirection() == cocos2d::extension::kCCScrollViewDirectionHorizontal;
        m_vCellsPositions.assign(static_cast<std::size_t>(count) + 1, 0.f);
        float position = 0.f;
        for (unsigned int i = 0; i < count; ++i) {
            m_vCellsPositions[i] = position;
            const cocos2d::CCSize size = cellSize(this, i);
            position += horizontal ? size.width : size.height;
        }
        m_vCellsPositions[count] = position;
    }

private:
    // The view is only ever made with a TableDataSource.
    TableDataSource& source() const { return *static_cast<TableDataSource*>(m_pDataSource); }

    float inset_;
    cocos2d::CCSize cellSize_;
    TableColumns columns_;
    cocos2d::ccColor3B oddColour_;
    cocos2d::ccColor3B evenColour_;
    cocos2d::ccColor3B textColour_;
    std::optional<cocos2d::ccColor3B> selectedColour_;
    std::optional<cocos2d::ccColor3B> selectedTextColour_;
    std::optional<cocos2d::ccColor3B> markedColour_;
};

#pragma once

// A scroll view of equal-width rows (or columns) whose cells come from a
// data source and are reused: only the cells in sight exist, and a cell that
// leaves the view goes to a queue of free cells that dequeueCell hands out.
//
// Three virtual operations are the only places that reach the data source
// for cells and sizes, so a subclass that overrides them decides alone how
// cells are made and sized:
//   updateCellAtIndex     (re)builds the cell of one index: a cell in use
//                         there goes back to the queue, tableCellAtIndex
//                         gives the new one, which is placed and added;
//   _offsetFromIndex      where the cell of an index sits in the container
//                         (tableCellSizeForIndex for the top-down flip);
//   _updateCellPositions  the running sum of tableCellSizeForIndex, from 0
//                         for row 0 to the total after the last row.
// Everything else (scrolling, recycling, reloading, touches) works from the
// positions alone and asks the data source only for the number of cells.
// A subclass has the used and free cells, their indices, the positions, the
// fill order and the container at hand (protected).
//
// Vertical tables fill bottom-up by default; top-down puts row 0 at the top.
// reloadData recycles every cell, recomputes positions and content size,
// scrolls to the start (the top rows in sight) and builds the cells in sight.
// The cells in sight are those overlapping the view, edges included, so an
// exact fit of n rows holds n + 1 cells.
//
// Touch (priority 0, not swallowing, see CCScrollView): a touch that begins
// on a cell highlights it; dragging unhighlights it; ending on it without a
// drag unhighlights it and reports tableCellTouched.
//
// Neither the data source nor the delegate is retained.
//
// Threads: main thread only.

#include "framework/CCScrollView.h"
#include "framework/CCTableViewCell.h"
#include "framework/CCTableViewDataSource.h"
#include "framework/CCTableViewDelegate.h"

#include <set>
#include <vector>

NS_CC_BEGIN
class CCArray;
NS_CC_END

NS_CC_EXT_BEGIN

enum CCTableViewVerticalFillOrder {
    kCCTableViewFillTopDown,
    kCCTableViewFillBottomUp
};

class CCTableView : public CCScrollView, public CCScrollViewDelegate {
public:
    static CCTableView* create(CCTableViewDataSource* dataSource, cocos2d::CCSize size);
    static CCTableView* create(CCTableViewDataSource* dataSource, cocos2d::CCSize size, cocos2d::CCNode* container);

    CCTableView();
    ~CCTableView() override;
    bool initWithViewSize(cocos2d::CCSize size, cocos2d::CCNode* container = nullptr) override;

    CCTableViewDataSource* getDataSource() const { return m_pDataSource; }
    void setDataSource(CCTableViewDataSource* source) { m_pDataSource = source; }
    CCTableViewDelegate* getDelegate() const { return m_pTableViewDelegate; }
    void setDelegate(CCTableViewDelegate* delegate) { m_pTableViewDelegate = delegate; }

    // Reloads when cells are shown.
    void setVerticalFillOrder(CCTableViewVerticalFillOrder order);
    CCTableViewVerticalFillOrder getVerticalFillOrder() const { return m_eVordering; }

    virtual void updateCellAtIndex(unsigned int idx);
    void reloadData();
    // A free cell (autoreleased) or null.
    CCTableViewCell* dequeueCell();
    // The cell in use at the index, or null.
    CCTableViewCell* cellAtIndex(unsigned int idx);

    void scrollViewDidScroll(CCScrollView* view) override;
    void scrollViewDidZoom(CCScrollView* view) override;

    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    bool drawsThroughBackendOnly() const override;

protected:
    virtual cocos2d::CCPoint _offsetFromIndex(unsigned int index);
    // The offset along the scroll axis from the start of the positions.
    cocos2d::CCPoint __offsetFromIndex(unsigned int index);
    // The index at a container point, clamped to the rows.
    unsigned int _indexFromOffset(cocos2d::CCPoint offset);
    // The index at a distance along the positions: 0 before the first row,
    // -1 past the last.
    int __indexFromOffset(cocos2d::CCPoint offset);
    virtual void _updateCellPositions();
    // Sizes the container from the positions; on the first call after a
    // reload (or a change of direction) scrolls to the start.
    void _updateContentSize();
    void _moveCellOutOfSight(CCTableViewCell* cell);
    void _setIndexForCell(unsigned int index, CCTableViewCell* cell);
    void _addCellIfNecessary(CCTableViewCell* cell);
    // CC_INVALID_INDEX where no row is.
    unsigned int cellIndexAtContainerPoint(cocos2d::CCPoint point);

    CCTableViewVerticalFillOrder m_eVordering = kCCTableViewFillBottomUp;
    std::set<unsigned int> m_indices;          // indices of the cells in use
    std::vector<float> m_vCellsPositions;      // count + 1 entries
    cocos2d::CCArray* m_pCellsUsed = nullptr;  // sorted by index
    cocos2d::CCArray* m_pCellsFreed = nullptr;
    CCTableViewDataSource* m_pDataSource = nullptr;
    CCTableViewDelegate* m_pTableViewDelegate = nullptr;
    CCTableViewCell* m_pTouchedCell = nullptr;
    CCScrollViewDirection m_eOldDirection = kCCScrollViewDirectionNone;
};

NS_CC_EXT_END

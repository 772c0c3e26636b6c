/*
 * Keeps cells only for the rows in sight and recycles the rest. _updateCellPositions turns the row
 * sizes into running sums, _updateContentSize sizes the container from them, and
 * scrollViewDidScroll maps the visible span to an index range, frees cells outside it and has
 * updateCellAtIndex build the missing ones. That order matters, since each step reads the result
 * of the one before. m_pCellsUsed (sorted by index) and m_indices describe the same cells and must
 * change together.
 */
#include "framework/CCTableView.h"

#include "framework/CCArray.h"
#include "framework/CCTouch.h"

#include <algorithm>
#include <typeinfo>

USING_NS_CC;

NS_CC_EXT_BEGIN

CCTableView* CCTableView::create(CCTableViewDataSource* dataSource, CCSize size)
{
    return create(dataSource, size, nullptr);
}

CCTableView* CCTableView::create(CCTableViewDataSource* dataSource, CCSize size, CCNode* container)
{
    return ccCreate<CCTableView>([&](CCTableView* table) {
        if (!table->initWithViewSize(size, container))
            return false;
        table->setDataSource(dataSource);
        // Positions come first because the content size is read from them. Both need the data
        // source, which is why it is set before them.
        table->_updateCellPositions();
        table->_updateContentSize();
        return true;
    });
}

CCTableView::CCTableView() = default;

CCTableView::~CCTableView()
{
    CC_SAFE_RELEASE(m_pCellsUsed);
    CC_SAFE_RELEASE(m_pCellsFreed);
}

bool CCTableView::initWithViewSize(CCSize size, CCNode* container)
{
    if (!CCScrollView::initWithViewSize(size, container))
        return false;
    // The table owns the references from new and gives them up in the destructor; the checks keep
    // a second init from leaking the arrays.
    if (!m_pCellsUsed)
        m_pCellsUsed = new CCArray();
    if (!m_pCellsFreed)
        m_pCellsFreed = new CCArray();
    m_eVordering = kCCTableViewFillBottomUp;
    // Differs from the vertical direction set next, so the first _updateContentSize sees a change
    // and scrolls to the start.
    m_eOldDirection = kCCScrollViewDirectionNone;
    setDirection(kCCScrollViewDirectionVertical);
    // The table listens to its own scrolling through the base class's delegate slot. The qualified
    // name is needed because setDelegate here stores the table delegate, which scrollViewDidScroll
    // serves by forwarding.
    CCScrollView::setDelegate(this);
    return true;
}

void CCTableView::setVerticalFillOrder(CCTableViewVerticalFillOrder order)
{
    if (m_eVordering == order)
        return;
    m_eVordering = order;
    // Without cells there is nothing to move: the running sums are the same for both orders, and
    // the order is applied when an offset is converted.
    if (m_pCellsUsed->count() > 0)
        reloadData();
}

// --- The three operations that reach the data source ---------------------------------

void CCTableView::updateCellAtIndex(unsigned int idx)
{
    if (idx == CC_INVALID_INDEX || !m_pDataSource)
        return;
    const unsigned int count = m_pDataSource->numberOfCellsInTableView(this);
    if (count == 0 || idx >= count)
        return;
    // The old cell is freed before the new one is requested, so the data source may get the same
    // object back from dequeueCell.
    if (CCTableViewCell* old = cellAtIndex(idx))
        _moveCellOutOfSight(old);
    CCTableViewCell* cell = m_pDataSource->tableCellAtIndex(this, idx);
    if (!cell)
        return;
    // The index must be set before the cell is added, as _addCellIfNecessary sorts by it.
    _setIndexForCell(idx, cell);
    _addCellIfNecessary(cell);
}

CCPoint CCTableView::_offsetFromIndex(unsigned int index)
{
    CCPoint offset = __offsetFromIndex(index);
    if (m_eVordering == kCCTableViewFillTopDown && m_pDataSource) {
        const CCSize cellSize = m_pDataSource->tableCellSizeForIndex(this, index);
        // Mirrors the row's start and subtracts its height, because the cell is placed by its
        // lower left corner. With a content height of 300 and rows of 100, row 0 lands at 300 - 0
        // - 100 = 200 and row 2 at 300 - 200 - 100 = 0.
        offset.y = m_pContainer->getContentSize().height - offset.y - cellSize.height;
    }
    return offset;
}

void CCTableView::_updateCellPositions()
{
    const unsigned int count = m_pDataSource ? m_pDataSource->numberOfCellsInTableView(this) : 0;
    // One entry more than there are rows, so the last holds the total: heights 40, 60 and 50 give
    // 0, 40, 100, 150. With no rows the single entry 0 remains, which is why the lookups test for
    // a size below 2.
    m_vCellsPositions.assign(static_cast<std::size_t>(count) + 1, 0.f);
    float position = 0.f;
    for (unsigned int i = 0; i < count; ++i) {
        m_vCellsPositions[i] = position;
        const CCSize size = m_pDataSource->tableCellSizeForIndex(this, i);
        position += getDirection() == kCCScrollViewDirectionHorizontal ? size.width : size.height;
    }
    m_vCellsPositions[count] = position;
}

// --- Positions ----------------------------------------------------------------------

CCPoint CCTableView::__offsetFromIndex(unsigned int index)
{
    if (m_vCellsPositions.empty())
        return CCPointZero;
    // An index past the end is held at the last entry, the total length.
    const float position = m_vCellsPositions[std::min<std::size_t>(index, m_vCellsPositions.size() - 1)];
    return getDirection() == kCCScrollViewDirectionHorizontal ? CCPoint(position, 0.f) : CCPoint(0.f, position);
}

int CCTableView::__indexFromOffset(CCPoint offset)
{
    if (m_vCellsPositions.size() < 2)
        return -1;
    const float value = getDirection() == kCCScrollViewDirectionHorizontal ? offset.x : offset.y;
    // The row whose span [start, next start) holds the value.
    const auto after = std::upper_bound(m_vCellsPositions.begin(), m_vCellsPositions.end(), value);
    // upper_bound finds the first start beyond the value, so the row is the one before it. With 0,
    // 40, 100, 150 a value of 40 gives row 1, 150 gives -1 and -5 gives 0. The search needs
    // ascending positions, hence no negative cell sizes.
    const auto index = static_cast<long>(after - m_vCellsPositions.begin()) - 1;
    if (index < 0)
        return 0;
    if (index >= static_cast<long>(m_vCellsPositions.size()) - 1)
        return -1;
    return static_cast<int>(index);
}

unsigned int CCTableView::_indexFromOffset(CCPoint offset)
{
    if (m_vCellsPositions.size() < 2)
        return 0;
    const auto count = static_cast<unsigned int>(m_vCellsPositions.size() - 1);
    // Top-down rows are counted from the upper edge, so the height is mirrored before the lookup.
    // Horizontal tables read only x and are not affected.
    if (m_eVordering == kCCTableViewFillTopDown)
        offset.y = m_pContainer->getContentSize().height - offset.y;
    const int index = __indexFromOffset(offset);
    // Past the last row means the last row here, so scrolling beyond the end still yields a usable
    // range.
    return index < 0 ? count - 1 : static_cast<unsigned int>(index);
}

unsigned int CCTableView::cellIndexAtContainerPoint(CCPoint point)
{
    if (m_vCellsPositions.size() < 2)
        return CC_INVALID_INDEX;
    if (m_eVordering == kCCTableViewFillTopDown)
        point.y = m_pContainer->getContentSize().height - point.y;
    const float value = getDirection() == kCCScrollViewDirectionHorizontal ? point.x : point.y;
    // Rejected here because __indexFromOffset would turn a point before the first row into row 0,
    // and a touch there would hit a cell.
    if (value < 0.f)
        return CC_INVALID_INDEX;
    const int index = __indexFromOffset(point);
    return index < 0 ? CC_INVALID_INDEX : static_cast<unsigned int>(index);
}

void CCTableView::_updateContentSize()
{
    const unsigned int count = m_pDataSource ? m_pDataSource->numberOfCellsInTableView(this) : 0;
    CCSize size;
    if (count > 0 && !m_vCellsPositions.empty()) {
        // The count is asked afresh and may be larger than when the positions were computed; the
        // clamp keeps the read inside the vector.
        const float total = m_vCellsPositions[std::min<std::size_t>(count, m_vCellsPositions.size() - 1)];
        size = getDirection() == kCCScrollViewDirectionHorizontal ? CCSize(total, m_tViewSize.height)
                                                                   : CCSize(m_tViewSize.width, total);
    }
    setContentSize(size);
    // Only a changed direction scrolls to the start; otherwise the offset is left alone.
    // reloadData sets the remembered direction to none to force this branch.
    if (m_eOldDirection != getDirection()) {
        m_eOldDirection = getDirection();
        setContentOffset(getDirection() == kCCScrollViewDirectionHorizontal ? CCPointZero
                                                                            : CCPoint(0.f, minContainerOffset().y));
    }
}

// --- Cells ----------------------------------------------------------------------------

CCTableViewCell* CCTableView::cellAtIndex(unsigned int idx)
{
    // The set settles the common miss without walking the array.
    if (!m_indices.count(idx))
        return nullptr;
    for (unsigned int i = 0; i < m_pCellsUsed->count(); ++i) {
        auto* cell = static_cast<CCTableViewCell*>(m_pCellsUsed->objectAtIndex(i));
        if (cell->getIdx() == idx)
            return cell;
    }
    return nullptr;
}

CCTableViewCell* CCTableView::dequeueCell()
{
    if (m_pCellsFreed->count() == 0)
        return nullptr;
    auto* cell = static_cast<CCTableViewCell*>(m_pCellsFreed->objectAtIndex(0));
    // The retain and autorelease pair keeps the cell alive for the caller once the queue drops its
    // reference.
    cell->retain();
    cell->autorelease();
    m_pCellsFreed->removeObjectAtIndex(0);
    return cell;
}

void CCTableView::_moveCellOutOfSight(CCTableViewCell* cell)
{
    if (!cell)
        return;
    // The delegate is told first, while the cell still has its index and its parent.
    if (m_pTableViewDelegate)
        m_pTableViewDelegate->tableCellWillRecycle(this, cell);
    // A touch in progress must not later report a cell that has been freed or reused for another
    // row.
    if (cell == m_pTouchedCell)
        m_pTouchedCell = nullptr;
    // Joining the free queue before leaving the container and the used list means the cell is
    // referenced throughout the move.
    m_pCellsFreed->addObject(cell);
    // Must precede reset, which wipes the index that this erase needs.
    m_indices.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == m_pContainer)
        m_pContainer->removeChild(cell, true);
    m_pCellsUsed->removeObject(cell);
}

void CCTableView::_setIndexForCell(unsigned int index, CCTableViewCell* cell)
{
    cell->setAnchorPoint(CCPointZero);
    cell->setPosition(_offsetFromIndex(index));
    cell->setIdx(index);
}

void CCTableView::_addCellIfNecessary(CCTableViewCell* cell)
{
    if (cell->getParent() != m_pContainer)
        m_pContainer->addChild(cell);
    // The data source may return a cell that is still queued; left there, it could be handed out
    // again while in use.
    if (m_pCellsFreed->containsObject(cell))
        m_pCellsFreed->removeObject(cell);
    if (!m_pCellsUsed->containsObject(cell)) {
        unsigned int at = 0;
        // Finds the sorted place: with 3, 4 and 6 in use, index 5 goes in at position 2.
        // scrollViewDidScroll relies on this order to recycle from the two ends.
        while (at < m_pCellsUsed->count() &&
               static_cast<CCTableViewCell*>(m_pCellsUsed->objectAtIndex(at))->getIdx() < cell->getIdx())
            ++at;
        m_pCellsUsed->insertObject(cell, at);
    }
    m_indices.insert(cell->getIdx());
}

void CCTableView::reloadData()
{
    m_eOldDirection = kCCScrollViewDirectionNone;
    // Each pass takes the moved cell out of the used list, so the loop ends when that is empty.
    while (m_pCellsUsed->count() > 0)
        _moveCellOutOfSight(static_cast<CCTableViewCell*>(m_pCellsUsed->lastObject()));
    m_indices.clear();
    _updateCellPositions();
    _updateContentSize();
    if (m_pDataSource && m_pDataSource->numberOfCellsInTableView(this) > 0)
        scrollViewDidScroll(this);
}

// --- Scrolling ------------------------------------------------------------------------

void CCTableView::scrollViewDidScroll(CCScrollView*)
{
    const unsigned int count = m_pDataSource ? m_pDataSource->numberOfCellsInTableView(this) : 0;
    if (count > 0 && m_vCellsPositions.size() >= 2) {
        // The container span in sight, edges included.
        const CCPoint offset = getContentOffset();
        // A zero scale is replaced by 1 to avoid dividing by zero.
        const float scaleX = m_pContainer->getScaleX() != 0.f ? m_pContainer->getScaleX() : 1.f;
        const float scaleY = m_pContainer->getScaleY() != 0.f ? m_pContainer->getScaleY() : 1.f;
        // The container moves against the view, so the negated offset is the visible start. At
        // offset -100, scale 1, a view 100 high and rows of 50, the span is 100 to 200: bottom-up
        // that is rows 2 to 4, as row 4 starts exactly at 200.
        const CCPoint low(-offset.x / scaleX, -offset.y / scaleY);
        const CCPoint high(low.x + m_tViewSize.width / scaleX, low.y + m_tViewSize.height / scaleY);
        unsigned int first = _indexFromOffset(low);
        unsigned int last = _indexFromOffset(high);
        // In top-down order the lower edge belongs to the higher index, so the two arrive
        // reversed.
        if (first > last)
            std::swap(first, last);
        // The positions may be older than the current count; this keeps the build loop from asking
        // for rows that are gone.
        last = std::min(last, count - 1);

        // As the used list is sorted, cells before the range sit at the front and cells after it
        // at the back; each loop stops at the first cell worth keeping.
        while (m_pCellsUsed->count() > 0) {
            auto* cell = static_cast<CCTableViewCell*>(m_pCellsUsed->objectAtIndex(0));
            if (cell->getIdx() >= first)
                break;
            _moveCellOutOfSight(cell);
        }
        while (m_pCellsUsed->count() > 0) {
            auto* cell = static_cast<CCTableViewCell*>(m_pCellsUsed->lastObject());
            if (cell->getIdx() <= last)
                break;
            _moveCellOutOfSight(cell);
        }
        // Rows that already have a cell are left as they are, so changed data shows only after
        // updateCellAtIndex or reloadData.
        for (unsigned int i = first; i <= last; ++i)
            if (!m_indices.count(i))
                updateCellAtIndex(i);
    }
    if (m_pTableViewDelegate)
        m_pTableViewDelegate->scrollViewDidScroll(this);
}

void CCTableView::scrollViewDidZoom(CCScrollView*) {}

// --- Touch ----------------------------------------------------------------------------

bool CCTableView::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    if (!CCScrollView::ccTouchBegan(touch, event))
        return false;
    // Converting into the container's space accounts for the scroll offset and scale. A touch
    // beside the rows gives no cell, yet the touch is still accepted for scrolling.
    const unsigned int index = cellIndexAtContainerPoint(m_pContainer->convertTouchToNodeSpace(touch));
    m_pTouchedCell = index == CC_INVALID_INDEX ? nullptr : cellAtIndex(index);
    if (m_pTouchedCell && m_pTableViewDelegate)
        m_pTableViewDelegate->tableCellHighlight(this, m_pTouchedCell);
    return true;
}

void CCTableView::ccTouchMoved(CCTouch* touch, CCEvent* event)
{
    CCScrollView::ccTouchMoved(touch, event);
    // Once the touch counts as a drag the cell is forgotten, so ccTouchEnded cannot report a tap.
    // It is cleared before the callback, which may itself change the table.
    if (m_pTouchedCell && isTouchMoved()) {
        CCTableViewCell* cell = m_pTouchedCell;
        m_pTouchedCell = nullptr;
        if (m_pTableViewDelegate)
            m_pTableViewDelegate->tableCellUnhighlight(this, cell);
    }
}

void CCTableView::ccTouchEnded(CCTouch* touch, CCEvent* event)
{
    if (CCTableViewCell* cell = m_pTouchedCell) {
        m_pTouchedCell = nullptr;
        if (m_pTableViewDelegate && getViewRect().containsPoint(touch->getLocation())) {
            // Held across both callbacks, because the first may reload the table or otherwise
            // release the cell before the second uses it.
            cell->retain();
            m_pTableViewDelegate->tableCellUnhighlight(this, cell);
            m_pTableViewDelegate->tableCellTouched(this, cell);
            cell->release();
        }
    }
    CCScrollView::ccTouchEnded(touch, event);
}

void CCTableView::ccTouchCancelled(CCTouch* touch, CCEvent* event)
{
    if (CCTableViewCell* cell = m_pTouchedCell) {
        m_pTouchedCell = nullptr;
        if (m_pTableViewDelegate)
            m_pTableViewDelegate->tableCellUnhighlight(this, cell);
    }
    CCScrollView::ccTouchCancelled(touch, event);
}

bool CCTableView::drawsThroughBackendOnly() const
{
    // Compares the dynamic type, so a subclass gets false until it overrides this itself.
    return typeid(*this) == typeid(CCTableView);
}

NS_CC_EXT_END

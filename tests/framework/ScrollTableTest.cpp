// Scroll views (offsets, animation, dragging, clipping) and table views
// (which cells exist, their reuse, the virtual operations a subclass takes
// over, taps).

#include "HeadlessStage.h"

#include "framework/cocos-ext.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

USING_NS_CC;
USING_NS_CC_EXT;
using kx9test::HeadlessStage;

namespace {

// Window coordinates are y down from the top of the 768-point window.
void press(float x, float y) { HeadlessStage::press(x, 768 - y); }
void drag(float x, float y) { HeadlessStage::drag(x, 768 - y); }
void release(float x, float y) { HeadlessStage::release(x, 768 - y); }
// A press and release at one point with no drag between them, which makes it a tap.
void click(float x, float y)
{
    press(x, y);
    release(x, y);
}

class ScrollCounter : public CCScrollViewDelegate {
public:
    void scrollViewDidScroll(CCScrollView* view) override
    {
        // Counts the reports and keeps the offset seen at each one, so a test can check both how
        // often the view reported and where it stood.
        ++scrolls;
        offsets.push_back(view->getContentOffset());
    }
    void scrollViewDidZoom(CCScrollView*) override {}
    int scrolls = 0;
    std::vector<CCPoint> offsets;
};

// Claims every touch at a lower priority than the scroll views.
class Bystander : public CCLayer {
public:
    static Bystander* make()
    {
        auto* layer = new Bystander();
        layer->init();
        layer->autorelease();
        // Lower numbers are asked first, so the scroll view at 0 gets a touch before this layer at
        // 10. If the view swallowed the touch, began would stay 0.
        layer->setTouchPriority(10);
        layer->setTouchEnabled(true);
        return layer;
    }
    bool ccTouchBegan(CCTouch*, CCEvent*) override
    {
        ++began;
        return true;
    }
    int began = 0;
};

// Rows of one height; counts what the table asks for.
class Rows : public CCTableViewDataSource {
public:
    // The count is public so that a test can change it between reloads; the table learns of the
    // change only from reloadData().
    Rows(unsigned int count, float height) : count(count), height(height) {}
    CCSize cellSizeForTable(CCTableView*) override { return CCSize(300, height); }
    CCTableViewCell* tableCellAtIndex(CCTableView* table, unsigned int) override
    {
        // Counts every request, while created grows only when the queue has no cell to offer. The
        // gap between the two numbers is the amount of reuse.
        ++asked;
        CCTableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = CCTableViewCell::create();
            cell->setContentSize(CCSize(300, height));
            ++created;
        }
        return cell;
    }
    unsigned int numberOfCellsInTableView(CCTableView*) override { return count; }

    unsigned int count;
    float height;
    int created = 0;
    int asked = 0;
};

// Writes the delegate calls down with the cell's index, so one comparison covers both the order
// and the row. Recycling is only counted, since scrolling causes far too many to list.
class TableEvents : public CCTableViewDelegate {
public:
    void scrollViewDidScroll(CCScrollView*) override {}
    void scrollViewDidZoom(CCScrollView*) override {}
    void tableCellTouched(CCTableView*, CCTableViewCell* cell) override { log.push_back("touched " + idx(cell)); }
    void tableCellHighlight(CCTableView*, CCTableViewCell* cell) override { log.push_back("highlight " + idx(cell)); }
    void tableCellUnhighlight(CCTableView*, CCTableViewCell* cell) override
    {
        log.push_back("unhighlight " + idx(cell));
    }
    void tableCellWillRecycle(CCTableView*, CCTableViewCell*) override { ++recycled; }
    static std::string idx(CCTableViewCell* cell) { return std::to_string(cell->getIdx()); }
    std::vector<std::string> log;
    int recycled = 0;
};

// Looks at the container's children directly, because a cell out of sight is taken out of the
// container. The cast relies on the container holding nothing but cells.
std::set<unsigned int> indicesInUse(CCTableView* table)
{
    std::set<unsigned int> indices;
    CCArray* children = table->getContainer()->getChildren();
    for (unsigned int i = 0; i < children->count(); ++i)
        indices.insert(static_cast<CCTableViewCell*>(children->objectAtIndex(i))->getIdx());
    return indices;
}

// The rows of a top-down table that overlap the view, edges included.
std::set<unsigned int> rowsInSight(CCTableView* table, float rowHeight, unsigned int count)
{
    // Works out independently which rows should exist. For content 3000, offset -2850 and view
    // 150, top is 3000 - 2850 - 150 = 0: row 5 starts at 150, touches the bottom edge and counts.
    // At the top edge the comparison is strict, so a row that ends exactly there is left out.
    const float content = table->getContentSize().height;
    const float top = content + table->getContentOffset().y - table->getViewSize().height;  // from the content top
    std::set<unsigned int> rows;
    for (unsigned int k = 0; k < count; ++k) {
        const float start = rowHeight * static_cast<float>(k);
        if (start + rowHeight > top && start <= top + table->getViewSize().height)
            rows.insert(k);
    }
    return rows;
}

// A top-down table of 300 by 150 on stage, loaded.
CCTableView* topDownTable(HeadlessStage& stage, Rows* rows, TableEvents* events, CCPoint position)
{
    CCTableView* table = CCTableView::create(rows, CCSize(300, 150));
    table->setVerticalFillOrder(kCCTableViewFillTopDown);
    table->setDelegate(events);
    table->setPosition(position);
    stage.scene()->addChild(table);
    // Comes last, since loading depends on the fill order set above and creates the first cells.
    table->reloadData();
    return table;
}

TEST(ScrollView, OffsetsAreClampedUnlessItBounces)
{
    HeadlessStage stage;
    CCScrollView* view = CCScrollView::create(CCSize(200, 100));
    view->setContentSize(CCSize(400, 300));
    EXPECT_EQ(view->getContentSize(), CCSize(400, 300));
    EXPECT_EQ(view->getContainer()->getContentSize(), CCSize(400, 300));
    EXPECT_EQ(view->getViewSize(), CCSize(200, 100));
    EXPECT_EQ(view->boundingBox().size, CCSize(200, 100));
    // The smallest offset is view size minus content size: 200 - 400 and 100 - 300. There the
    // content's far corner meets the view's, and at the maximum of 0 the near corners meet.
    EXPECT_EQ(view->minContainerOffset(), CCPoint(-200, -200));
    EXPECT_EQ(view->maxContainerOffset(), CCPoint(0, 0));

    ScrollCounter counter;
    view->setDelegate(&counter);
    view->setBounceable(false);
    // Each axis is clamped by itself: (50, -500) becomes 0 in x, the maximum, and -200 in y, the
    // minimum.
    const struct {
        CCPoint wanted, got;
    } cases[] = {{{-50, -60}, {-50, -60}}, {{50, -500}, {0, -200}}, {{-999, 10}, {-200, 0}}};
    for (const auto& c : cases) {
        view->setContentOffset(c.wanted);
        EXPECT_EQ(view->getContentOffset(), c.got);
    }
    EXPECT_EQ(counter.scrolls, 3);
    view->setBounceable(true);
    view->setContentOffset(CCPoint(50, -500));
    EXPECT_EQ(view->getContentOffset(), CCPoint(50, -500));

    // Content smaller than the view hangs from the top.
    view->setContentSize(CCSize(100, 40));
    view->setBounceable(false);
    view->setContentOffset(CCPoint(0, 0));
    // The same difference is now positive, 200 - 100 = 100 and 100 - 40 = 60, so an offset of 0 is
    // pushed up to it. The content's upper edge, 60 + 40, then meets the view's at 100.
    EXPECT_EQ(view->getContentOffset(), CCPoint(100, 60));

    // Children go into the container; a new container is anchored at its corner.
    CCNode* child = CCNode::create();
    view->addChild(child, 3, 7);
    EXPECT_EQ(child->getParent(), view->getContainer());
    CCLayer* container = CCLayer::create();
    view->setContainer(container);
    // With the anchor at the corner and not ignored, the container's position is its lower left
    // corner, which is what the content offset means.
    EXPECT_EQ(container->getAnchorPoint(), CCPoint(0, 0));
    EXPECT_FALSE(container->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(container->getParent(), view);
}

TEST(ScrollView, AnimatedOffsetTakesFifteenHundredthsAndReportsEveryFrame)
{
    HeadlessStage stage;
    CCScrollView* view = CCScrollView::create(CCSize(200, 100));
    view->setContentSize(CCSize(200, 1000));
    stage.scene()->addChild(view);
    ScrollCounter counter;
    view->setDelegate(&counter);

    view->setContentOffset(CCPoint(0, -300), true);
    EXPECT_EQ(view->getContentOffset(), CCPoint(0, 0)) << "nothing moves before the next frame";
    HeadlessStage::tick(0.05f);  // the first step counts as time 0
    HeadlessStage::tick(0.05f);
    EXPECT_TRUE(view->isScrollAnimating());
    // Checked only to lie strictly between start and end, which leaves the shape of the movement
    // open.
    const float halfway = view->getContentOffset().y;
    EXPECT_LT(halfway, 0.f);
    EXPECT_GT(halfway, -300.f);
    HeadlessStage::tick(0.05f);
    HeadlessStage::tick(0.05f);
    EXPECT_EQ(view->getContentOffset(), CCPoint(0, -300));
    EXPECT_FALSE(view->isScrollAnimating());
    // The four steps stand at 0, 0.05, 0.10 and 0.15 s, and each one reports, including the first
    // that does not move anything.
    EXPECT_EQ(counter.scrolls, 4);
    EXPECT_EQ(counter.offsets.back(), CCPoint(0, -300));
    HeadlessStage::tick(0.05f);
    EXPECT_EQ(counter.scrolls, 4) << "no reports after the end";
}

TEST(ScrollView, DraggingMovesTheContentAlongItsDirectionAndSpringsBack)
{
    HeadlessStage stage;
    Bystander* bystander = Bystander::make();
    stage.scene()->addChild(bystander);
    CCScrollView* view = CCScrollView::create(CCSize(200, 100));
    view->setPosition(CCPoint(100, 100));
    view->setDirection(kCCScrollViewDirectionVertical);
    view->setContentSize(CCSize(200, 400));
    // The minimum, 100 - 400, which shows the top of the content.
    view->setContentOffset(CCPoint(0, -300));
    stage.scene()->addChild(view);
    EXPECT_EQ(HeadlessStage::director()->getTouchDispatcher()->priorityOf(view), 0);

    press(150, 150);
    EXPECT_EQ(bystander->began, 1) << "the scroll view does not swallow";
    drag(153, 154);
    EXPECT_EQ(view->getContentOffset(), CCPoint(0, -300)) << "small moves are no drag";
    EXPECT_FALSE(view->isTouchMoved());
    drag(180, 170);
    EXPECT_TRUE(view->isTouchMoved());
    // The 20 points are counted from the press at y 150, not from the small move to 154, so the
    // distance below the threshold is not lost. The 30 points in x are ignored.
    EXPECT_EQ(view->getContentOffset(), CCPoint(0, -280)) << "vertical only";
    drag(180, 500);
    // Another 330 points up: -280 + 330 = 50, past the maximum of 0, which the release then
    // corrects.
    EXPECT_EQ(view->getContentOffset(), CCPoint(0, 50)) << "bouncing lets it pass the end";
    release(180, 500);
    // Five ticks cover the spring back, whose first step counts as time 0.
    HeadlessStage::tick(0.05f, 5);
    EXPECT_EQ(view->getContentOffset(), CCPoint(0, 0)) << "and it springs back";

    // A touch outside the view is not claimed; nor is one on a hidden view.
    CCTouch touch;
    // One point left of the view, whose edge is at x 100. The method is called directly so that
    // its return value, the claim, can be seen.
    touch.setTouchInfo(0, 99, 768 - 150);
    EXPECT_FALSE(view->ccTouchBegan(&touch, nullptr));
    touch.setTouchInfo(0, 150, 768 - 150);
    view->setVisible(false);
    EXPECT_FALSE(view->ccTouchBegan(&touch, nullptr));
}

TEST(ScrollView, ClipsItsContentToTheViewRectangleInWindowPixels)
{
    HeadlessStage stage;
    CCNode* parent = CCNode::create();
    parent->setPosition(CCPoint(10, 20));
    parent->setScale(2.f);
    stage.scene()->addChild(parent);
    CCScrollView* view = CCScrollView::create(CCSize(200, 100));
    view->setPosition(CCPoint(100, 50));
    view->setContentSize(CCSize(200, 300));
    view->addChild(CCLayerColor::create(ccc4(255, 0, 0, 255), 200, 300));
    parent->addChild(view);
    // Through the parent, x is 10 + 2 × 100 = 210 and y is 20 + 2 × 50 = 120, and the size doubles
    // as well.
    EXPECT_TRUE(view->getViewRect().equals(CCRect(210, 120, 400, 200)));

    HeadlessStage::tick();
    const auto& commands = HeadlessStage::backend()->commands();
    std::vector<std::string> order;
    // Reduces the recorded commands to clip, quad and unclip, so that the content can be seen to
    // be drawn strictly between switching the clip on and off.
    for (const auto& command : commands) {
        if (command.type == CCRecordingBackend::Command::Type::Scissor) {
            order.push_back(command.scissorEnabled ? "clip" : "unclip");
            if (command.scissorEnabled) {
                EXPECT_TRUE(command.scissor.equals(CCRect(210, 120, 400, 200)))
                    << command.scissor.origin.x << "," << command.scissor.origin.y << " "
                    << command.scissor.size.width << "x" << command.scissor.size.height;
            }
        } else if (command.type == CCRecordingBackend::Command::Type::Quad) {
            order.push_back("quad");
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"clip", "quad", "unclip"}));

    // Inside another clipping view the rectangles intersect.
    CCScrollView* outer = CCScrollView::create(CCSize(300, 300));
    // The earlier tick drained the pool, so the parent is the view's only owner. Without this
    // retain the removal would destroy it before it reaches the new container.
    view->retain();
    view->removeFromParent();
    outer->getContainer()->addChild(view);
    view->release();
    stage.scene()->addChild(outer);
    parent->removeFromParent();
    HeadlessStage::tick();
    std::vector<CCRect> clips;
    for (const auto& command : HeadlessStage::backend()->commands())
        if (command.type == CCRecordingBackend::Command::Type::Scissor && command.scissorEnabled)
            clips.push_back(command.scissor);
    ASSERT_EQ(clips.size(), 3u);  // outer, inner (intersected), outer again
    // The inner view now has scale 1 and sits at (100, 50) wholly inside the 300 by 300 outer one,
    // so the intersection is its own rectangle. The third clip puts the outer rectangle back.
    EXPECT_TRUE(clips[1].equals(CCRect(100, 50, 200, 100)));
}

TEST(TableView, AHundredRowsMakeOnlyTheCellsInSightPlusOneAndReuseThem)
{
    HeadlessStage stage;
    Rows rows(100, 30);
    TableEvents events;
    CCTableView* table = topDownTable(stage, &rows, &events, CCPointZero);

    // Five rows fit exactly; the row touching the bottom edge is made too.
    EXPECT_EQ(rows.created, 6);
    EXPECT_EQ(indicesInUse(table), (std::set<unsigned int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(table->getContentSize(), CCSize(300, 3000));
    // The minimum offset, 150 - 3000. Row k of a top-down table sits at 3000 - 30 × (k + 1), so
    // row 0 is at 2970 and row 5 at 2820.
    EXPECT_EQ(table->getContentOffset(), CCPoint(0, -2850)) << "a reload shows the first rows";
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), CCPoint(0, 2970)) << "row 0 at the top";
    EXPECT_EQ(table->cellAtIndex(5)->getPosition(), CCPoint(0, 2820));

    // Scroll through the whole table in uneven steps.
    for (float y = -2850; y <= 0; y += 7) {
        // Since 7 does not divide the row height of 30, the rows meet the view's edges at shifting
        // distances over the steps.
        table->setContentOffset(CCPoint(0, y));
        ASSERT_EQ(indicesInUse(table), rowsInSight(table, 30, 100)) << "offset " << y;
    }
    // The loop stops at -1, because 2850 is not a multiple of 7, so the end of the range is set on
    // its own.
    table->setContentOffset(CCPoint(0, 0));
    // Five rows and not six: row 94 ends exactly at the view's top edge, and no row follows 99.
    EXPECT_EQ(indicesInUse(table), (std::set<unsigned int>{95, 96, 97, 98, 99}));
    EXPECT_EQ(rows.created, 6) << "every later cell came from the queue";
    EXPECT_GT(rows.asked, 100);
    EXPECT_GT(events.recycled, 90);
    for (unsigned int i = 95; i < 100; ++i)
        EXPECT_EQ(table->cellAtIndex(i)->getPosition(), CCPoint(0, 3000 - 30 * (i + 1.f)));

    // A reload of fewer rows goes back to the top and frees what is not needed.
    rows.count = 3;
    table->reloadData();
    EXPECT_EQ(indicesInUse(table), (std::set<unsigned int>{0, 1, 2}));
    // The content is 3 × 30 = 90 high, so the offset is 150 - 90 = 60.
    EXPECT_EQ(table->getContentOffset(), CCPoint(0, 60)) << "three rows hang from the top";
    EXPECT_EQ(rows.created, 6);

    // Bottom-up puts row 0 at the bottom of the content.
    table->setVerticalFillOrder(kCCTableViewFillBottomUp);
    // The positions are read with no reload in between, so changing the fill order has to lay out
    // the cells at once.
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), CCPoint(0, 0));
    EXPECT_EQ(table->cellAtIndex(2)->getPosition(), CCPoint(0, 60));
}

// Builds and sizes its cells itself, as the program's table does; the data
// source would fail the test if the table asked it for a cell or a size.
class OwnCellsTable : public CCTableView {
public:
    static OwnCellsTable* make(CCTableViewDataSource* source, CCSize size)
    {
        auto* table = new OwnCellsTable();
        table->initWithViewSize(size, nullptr);
        table->autorelease();
        // The order matters: _updateCellPositions asks the source for the row count, and
        // _updateContentSize needs the positions it fills in. The source is borrowed and must
        // outlive the table.
        table->setDataSource(source);
        table->_updateCellPositions();
        table->_updateContentSize();
        table->setBounceable(true);
        return table;
    }

    void updateCellAtIndex(unsigned int idx) override
    {
        ++updates;
        // Refuses the invalid marker and anything past the last row. The call has already been
        // counted in updates by then.
        if (idx == CC_INVALID_INDEX || idx >= m_pDataSource->numberOfCellsInTableView(this))
            return;
        // An old cell for this row goes out of sight first. This avoids two cells with one index,
        // and puts the old one in the queue where the next line can take it back.
        if (CCTableViewCell* old = cellAtIndex(idx))
            _moveCellOutOfSight(old);
        CCTableViewCell* cell = dequeueCell();
        if (!cell) {
            cell = CCTableViewCell::create();
            ++built;
        }
        cell->setContentSize(kCell);
        _setIndexForCell(idx, cell);
        _addCellIfNecessary(cell);
    }
    CCPoint _offsetFromIndex(unsigned int index) override
    {
        ++offsets;
        // The inherited helper gives the distance from the start of the content. Top-down turns it
        // over, since y grows upwards: for row 0, 4000 - 0 - 40 = 3960.
        CCPoint offset = __offsetFromIndex(index);
        if (m_eVordering == kCCTableViewFillTopDown)
            offset.y = m_pContainer->getContentSize().height - offset.y - kCell.height;
        return offset;
    }
    void _updateCellPositions() override
    {
        ++positionUpdates;
        const unsigned int count = m_pDataSource->numberOfCellsInTableView(this);
        // One entry more than there are rows: entry i is where row i starts, and the last is the
        // total length, here 100 × 40 = 4000. An empty table keeps the single entry 0.
        m_vCellsPositions.assign(count + 1, 0.f);
        for (unsigned int i = 1; i <= count; ++i)
            m_vCellsPositions[i] = m_vCellsPositions[i - 1] + kCell.height;
    }

    const CCSize kCell{300, 40};
    int updates = 0;
    int offsets = 0;
    int positionUpdates = 0;
    int built = 0;
};

class Forbidden : public CCTableViewDataSource {
public:
    CCSize tableCellSizeForIndex(CCTableView*, unsigned int) override
    {
        ADD_FAILURE() << "tableCellSizeForIndex reached";
        return CCSizeZero;
    }
    CCSize cellSizeForTable(CCTableView*) override
    {
        ADD_FAILURE() << "cellSizeForTable reached";
        return CCSizeZero;
    }
    CCTableViewCell* tableCellAtIndex(CCTableView*, unsigned int) override
    {
        ADD_FAILURE() << "tableCellAtIndex reached";
        return nullptr;
    }
    // The one question the table may put to the source; it fixes the range of valid rows at 0 to
    // 99.
    unsigned int numberOfCellsInTableView(CCTableView*) override { return 100; }
};

TEST(TableView, ASubclassAloneMakesAndSizesTheCellsThroughTheVirtualOperations)
{
    HeadlessStage stage;
    Forbidden source;
    TableEvents events;
    // Four rows of 40 fill the 160 points exactly, and row 4 touches the lower edge, hence five
    // cells.
    OwnCellsTable* table = OwnCellsTable::make(&source, CCSize(300, 160));
    table->setDirection(kCCScrollViewDirectionVertical);
    table->setDelegate(&events);
    table->setVerticalFillOrder(kCCTableViewFillTopDown);
    table->setPosition(CCPoint(100, 100));
    stage.scene()->addChild(table);
    table->reloadData();

    EXPECT_EQ(table->getContentSize(), CCSize(300, 4000)) << "positions from the subclass";
    EXPECT_EQ(indicesInUse(table), (std::set<unsigned int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), CCPoint(0, 3960));

    // Drag, animate and tap: everything goes through the three overrides.
    press(200, 200);
    // The press at y 200 is 60 below the table's top at 260, so it highlights row 1. This move of
    // 30 makes it a drag, which takes the highlight away and rules out a tap.
    drag(200, 230);
    drag(200, 600);
    release(200, 600);
    HeadlessStage::tick(0.05f, 5);
    table->setContentOffset(CCPoint(0, -2000), true);
    HeadlessStage::tick(0.05f, 5);
    EXPECT_EQ(table->getContentOffset(), CCPoint(0, -2000));
    EXPECT_EQ(indicesInUse(table), rowsInSight(table, 40, 100));
    // At offset -2000 the rows 46 to 50 are in sight, so row 47 already has a cell. The update
    // must swap it through the queue instead of building a sixth.
    table->updateCellAtIndex(47);
    table->reloadData();
    EXPECT_EQ(table->built, 5) << "four rows fit, plus the one at the edge, and no more ever";
    EXPECT_GT(table->updates, 20);
    EXPECT_GT(table->offsets, 20);
    EXPECT_GE(table->positionUpdates, 3);

    // Only 15 below the top at 260, so it hits row 0. The log still holds the dragged press on row
    // 1, which has no touched entry.
    click(200, 245);  // the top row after the reload
    EXPECT_EQ(events.log, (std::vector<std::string>{"highlight 1", "unhighlight 1", "highlight 0",
                                                    "unhighlight 0", "touched 0"}));
}

TEST(TableView, TapsReachTheDelegateAndDragsDoNot)
{
    HeadlessStage stage;
    Rows rows(10, 30);
    TableEvents events;
    CCTableView* table = topDownTable(stage, &rows, &events, CCPoint(100, 100));

    // Row 2 spans 160..190 on screen (the view's top is at 250).
    click(200, 175);
    EXPECT_EQ(events.log, (std::vector<std::string>{"highlight 2", "unhighlight 2", "touched 2"}));

    events.log.clear();
    press(200, 175);
    // A move of 25 points ends the highlight, and the release afterwards no longer counts as a
    // touch.
    drag(200, 200);
    release(200, 200);
    EXPECT_EQ(events.log, (std::vector<std::string>{"highlight 2", "unhighlight 2"}));

    // Below the last row of a short table: no cell.
    events.log.clear();
    rows.count = 2;
    table->reloadData();
    // Two rows of 30 hang from the top at 250 and reach down to 190. The point at 120 is inside
    // the view but below them, so not even a highlight is expected.
    click(200, 120);
    EXPECT_TRUE(events.log.empty());
}

} // namespace

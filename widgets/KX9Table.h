#pragma once

// A list of rows on screen: the rows of a TableDataSource shown top-down in
// a KX9TableView, with alternating row colours, column separators, a scroll
// bar with a draggable knob, and optionally a header row and a title above.
// Cell is the cell class that builds the rows (see CellBase); Row is the row
// class of the header row.
//
// The table never redraws on its own: the owner changes rows and flags in
// the data source and calls update on each of its ticks, which reloads the
// view when the source needs a reload (and then scrolls to the selection),
// and otherwise rebuilds exactly the rows whose redraw flag is set. Tapping
// a row selects it in the source. The table does not own the source; the
// owner keeps it alive as long as the table can be updated.
//
// Touch: the table takes touches before everything else (priority
// -2147483647, swallowing) but claims only those that begin on its scroll
// bar or knob; the rows take the rest through the view (priority 0). Dragging
// the knob scrolls; a touch on the bar outside the knob does nothing. A table
// without rows shows its bar without a knob.
//
// Threads: main thread only.

#include "widgets/DefinitionBase.h"
#include "widgets/KX9Colours.h"
#include "widgets/KX9TableView.h"
#include "widgets/TableColumns.h"
#include "widgets/TableDataSource.h"

#include "framework/CCDirector.h"
#include "framework/CCLabelBMFont.h"
#include "framework/CCLayer.h"
#include "framework/CCScale9Sprite.h"
#include "framework/CCTableViewDelegate.h"
#include "framework/CCTouchDispatcher.h"

#include <algorithm>
#include <climits>
#include <string>

template <class Cell, class Row>
class KX9Table : public cocos2d::CCLayer, public cocos2d::extension::CCTableViewDelegate {
public:
    static constexpr int kTouchPriority = INT_MIN + 1;
    static constexpr int kHeaderTag = 10000;
    static constexpr float kScrollBarWidth = 24.f;

    // topCentre is the top centre of the rows. Autoreleased; null when the
    // table cannot be built.
    static KX9Table* create(const cocos2d::CCPoint& topCentre, TableDataSource* source, float rowHeight,
                            int visibleRows, const TableColumns& columns, float inset)
    {
        auto* table = new KX9Table(source, columns, rowHeight, visibleRows, inset);
        if (!table->init(topCentre)) {
            delete table;
            return nullptr;
        }
        return table;
    }

    // A header row of the given height above the rows; the rows move down so
    // that the header's top is the table's top. Once per table.
    void addHeaderRow(const Row& row, float height, cocos2d::ccColor3B background, cocos2d::ccColor3B textColour)
    {
        if (header_)
            return;
        setPositionY(getPositionY() - height);
        header_ = cocos2d::CCLayer::create();
        header_->setContentSize(cocos2d::CCSize(static_cast<float>(total_), height));
        header_->setPosition(cocos2d::CCPoint(0.f, rowsHeight()));
        addChild(header_, getZOrder(), kHeaderTag);
        Cell::populate(header_, row, cocos2d::CCSize(static_cast<float>(total_), height), background, textColour,
                       background, columns_, inset_);
    }

    // A title `gap` points above the header row (or the rows, without one).
    void addTitle(const std::string& text, float gap)
    {
        cocos2d::CCLabelBMFont* title = cocos2d::CCLabelBMFont::create(text.c_str(), "Fonts/HelMid24pt.fnt");
        if (!title)
            return;
        title->setAnchorPoint(cocos2d::CCPointZero);
        title->setPosition(cocos2d::CCPoint(0.f, headerHeight() + rowsHeight() + gap));
        addChild(title);
    }

    void setSelectedColour(cocos2d::ccColor3B colour) { view_->setSelectedColour(colour); }
    void setSelectedTextColour(cocos2d::ccColor3B colour) { view_->setSelectedTextColour(colour); }
    void setMarkedColour(cocos2d::ccColor3B colour) { view_->setMarkedColour(colour); }

    // The layer's and the view's touch handling.
    void setTouchEnabled(bool enabled) override
    {
        cocos2d::CCLayer::setTouchEnabled(enabled);
        view_->setTouchEnabled(enabled);
    }

    // Scrolls so that, where the content allows, the selected row has half
    // the visible rows below it. Throws without a selection.
    void scrollToSelection()
    {
        const int selected = source_->selectedIndex();
        const int k = static_cast<int>(source_->size()) - (selected + 1) - visibleRows_ / 2;
        const float y = -(static_cast<float>(k) * rowHeight_);
        const float content = view_->getContentSize().height;
        const float view = rowsHeight();
        float offset = y;
        if (content <= view)
            offset = view - content; // the rows hang from the top
        else if (y > 0.f)
            offset = 0.f;
        else if (y < -(content - view))
            offset = -(content - view);
        view_->setContentOffset(cocos2d::CCPoint(0.f, offset), false);
    }

    // Once per tick of the owner.
    void update(float) override
    {
        if (source_->needsReload()) {
            view_->reloadData();
            if (source_->hasSelection())
                scrollToSelection();
            source_->setNeedsReload(false);
            return;
        }
        for (std::size_t i = 0; i < source_->size(); ++i) {
            DefinitionBase& row = source_->definitionAtUnchecked(i);
            if (row.redraw) {
                view_->updateCellAtIndex(static_cast<unsigned int>(i));
                row.redraw = false;
            }
        }
    }

    // Sizes and places the knob for the current scroll position.
    void draw() override
    {
        cocos2d::CCLayer::draw();
        if (!scrollBarShown_ || knobTouched_ || !knob_)
            return;
        // No knob over no rows: a knob as tall as the bar would show a list
        // that is all in sight.
        knob_->setVisible(source_ != nullptr && source_->size() > 0);
        const float content = view_->getContentSize().height;
        const float view = rowsHeight();
        float knobHeight = view;
        float fraction = 0.f;
        if (content > view) {
            knobHeight = this->knobHeight(content, view);
            fraction = std::clamp(-view_->getContentOffset().y / (content - view), 0.f, 1.f);
        }
        knob_->setContentSize(cocos2d::CCSize(kScrollBarWidth, knobHeight));
        knob_->setPosition(cocos2d::CCPoint(barX(), (view - knobHeight) * fraction));
    }

    // The table's own bar and knob, placed at its right edge.
    void setScrollBar(cocos2d::extension::CCScale9Sprite* bar, cocos2d::extension::CCScale9Sprite* knob)
    {
        for (auto* sprite : {bar, knob}) {
            if (!sprite)
                continue;
            sprite->setAnchorPoint(cocos2d::CCPointZero);
            sprite->setPosition(cocos2d::CCPoint(barX(), 0.f));
            sprite->setContentSize(sprite == bar ? cocos2d::CCSize(kScrollBarWidth, rowsHeight())
                                                 : cocos2d::CCSize(kScrollBarWidth, kScrollBarWidth));
            addChild(sprite, 10);
        }
        scrollBarShown_ = true;
        setTouchEnabled(true);
        bar_ = bar;
        knob_ = knob;
    }

    // --- Touches -------------------------------------------------------------
    void registerWithTouchDispatcher() override
    {
        cocos2d::CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority,
                                                                                           true);
    }

    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent*) override
    {
        const cocos2d::CCPoint p = convertTouchToNodeSpace(touch);
        barTouched_ = false;
        knobTouched_ = false;
        if (hits(knob_, touch))
            knobTouched_ = true;
        else if (hits(bar_, touch))
            barTouched_ = true;
        if (!barTouched_ && !knobTouched_)
            return false;
        touchStart_ = p;
        if (knobTouched_)
            knobStart_ = knob_->getPosition();
        return true;
    }

    void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent*) override
    {
        if (!knobTouched_)
            return;
        const float dy = convertTouchToNodeSpace(touch).y - touchStart_.y;
        const float content = view_->getContentSize().height;
        const float view = rowsHeight();
        if (content <= view)
            return;
        const float knobHeight = this->knobHeight(content, view);
        const float travel = view - knobHeight;
        if (travel <= 0.f)
            return; // a view no taller than the smallest knob leaves it nowhere to go
        const float fraction = std::clamp((knobStart_.y + dy) / travel, 0.f, 1.f);
        knob_->setPosition(cocos2d::CCPoint(barX(), travel * fraction));
        view_->setContentOffset(cocos2d::CCPoint(0.f, -(content - view) * fraction), false);
    }

    void ccTouchEnded(cocos2d::CCTouch*, cocos2d::CCEvent*) override
    {
        barTouched_ = false;
        knobTouched_ = false;
    }

    // --- The view's delegate -------------------------------------------------
    void scrollViewDidScroll(cocos2d::extension::CCScrollView*) override {}
    void scrollViewDidZoom(cocos2d::extension::CCScrollView*) override {}
    void tableCellTouched(cocos2d::extension::CCTableView*, cocos2d::extension::CCTableViewCell* cell) override
    {
        source_->select(static_cast<int>(cell->getIdx()));
    }

    // --- Inspection ----------------------------------------------------------
    KX9TableView<Cell>* view() const { return view_; }
    cocos2d::CCLayer* headerRow() const { return header_; }
    cocos2d::extension::CCScale9Sprite* scrollBar() const { return bar_; }
    cocos2d::extension::CCScale9Sprite* scrollKnob() const { return knob_; }
    int totalWidth() const { return total_; }
    int visibleRows() const { return visibleRows_; }

protected:
    KX9Table(TableDataSource* source, const TableColumns& columns, float rowHeight, int visibleRows, float inset)
        : source_(source),
          columns_(columns),
          total_(columns.total()),
          rowHeight_(rowHeight),
          visibleRows_(std::max(visibleRows, 0)),
          inset_(inset)
    {
    }

    using cocos2d::CCLayer::init;
    // Builds the table and autoreleases it.
    bool init(const cocos2d::CCPoint& topCentre)
    {
        if (!cocos2d::CCLayer::init())
            return false;
        setTouchPriority(kTouchPriority);
        const float h = rowsHeight();
        setPosition(cocos2d::CCPoint(topCentre.x - static_cast<float>(total_) / 2.f, topCentre.y - h));

        const float width = static_cast<float>(total_);
        view_ = KX9TableView<Cell>::create(source_, cocos2d::CCSize(width, h), cocos2d::CCSize(width, rowHeight_),
                                           columns_, inset_, kRowColorOdd, kRowColorEven, cocos2d::ccWHITE);
        if (!view_)
            return false;
        view_->setDirection(cocos2d::extension::kCCScrollViewDirectionVertical);
        view_->setDelegate(this);
        view_->setVerticalFillOrder(cocos2d::extension::kCCTableViewFillTopDown);
        view_->setPosition(cocos2d::CCPointZero);
        addChild(view_);
        autorelease();

        scrollBarShown_ = false;
        barTouched_ = false;
        knobTouched_ = false;
        setScrollBar(cocos2d::extension::CCScale9Sprite::create("Common/scrollBar.png"),
                     cocos2d::extension::CCScale9Sprite::create("Common/scrollKnob.png"));

        if (auto* backdrop = cocos2d::extension::CCScale9Sprite::create("Common/Black80.png")) {
            backdrop->setAnchorPoint(cocos2d::CCPointZero);
            backdrop->setPosition(cocos2d::CCPointZero);
            backdrop->setContentSize(
                cocos2d::CCSize(static_cast<float>(total_), static_cast<float>(static_cast<int>(h))));
            addChild(backdrop, -1);
        }
        return true;
    }

private:
    float rowsHeight() const { return static_cast<float>(visibleRows_) * rowHeight_; }
    float headerHeight() const { return header_ ? header_->getContentSize().height : 0.f; }
    float barX() const { return static_cast<float>(static_cast<int>(static_cast<float>(total_) - kScrollBarWidth)); }
    float knobHeight(float content, float view) const
    {
        return std::max(view * view / content, kScrollBarWidth);
    }
    static bool hits(cocos2d::CCNode* node, cocos2d::CCTouch* touch)
    {
        if (!node || !node->isVisible())
            return false;
        const cocos2d::CCSize& size = node->getContentSize();
        return cocos2d::CCRect(0.f, 0.f, size.width, size.height).containsPoint(node->convertTouchToNodeSpace(touch));
    }

    TableDataSource* source_;
    KX9TableView<Cell>* view_ = nullptr;
    cocos2d::CCLayer* header_ = nullptr;
    TableColumns columns_;
    int total_;
    float rowHeight_;
    int visibleRows_;
    float inset_;
    bool scrollBarShown_ = false;
    cocos2d::CCPoint touchStart_;
    cocos2d::extension::CCScale9Sprite* bar_ = nullptr;
    cocos2d::extension::CCScale9Sprite* knob_ = nullptr;
    bool barTouched_ = false;
    bool knobTouched_ = false;
    cocos2d::CCPoint knobStart_;
};

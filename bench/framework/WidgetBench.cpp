// Costs of the widgets' per-frame work: laying out a 100-character bitmap
// label (meter and value labels change text every frame), drawing nine-slice
// sprites, and scrolling a table that recycles labelled cells. Recording
// backend, no display needed.

#include "framework/cocos-ext.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// Times widget work on a Stage, which sets up the shared director, a headless view and the file
// search paths, and purges them when the benchmark function returns. Each benchmark creates its
// Stage first, because the widgets load fonts and images through those paths. The label cases time
// only setString and reading the size, while the nine-slice and table cases also draw a frame per
// iteration. Inputs change between iterations wherever repeated work could otherwise be skipped.
USING_NS_CC;
USING_NS_CC_EXT;

namespace {

// A headless stage over the committed resources, torn down afterwards.
class Stage {
public:
    Stage()
    {
        CCEGLView* view = CCEGLView::createHeadless(1024, 768);
        view->setDesignResolutionSize(1024, 768, kResolutionNoBorder);
        CCDirector::sharedDirector()->setOpenGLView(view);
        // Resource names such as Fonts/HelMid24pt.fnt are relative, so root and search paths must
        // be set before any widget is created.
        CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
        CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
        scene = CCScene::create();
        CCDirector::sharedDirector()->runWithScene(scene);
    }
    ~Stage()
    {
        CCDirector::purgeSharedDirector();
        CCEGLView::purgeSharedOpenGLView();
        CCFileUtils::purgeFileUtils();
    }
    // A copy would run the destructor a second time and purge singletons that the other Stage
    // still uses.
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Not owned here: the director keeps the running scene, so the pointer is good only until the
    // destructor purges it.
    CCScene* scene = nullptr;
};

const std::string kText1 =
    "Output 3 limiter threshold -12.5 dBu, attack 2 ms, release 80 ms; crossover 1.2 kHz Linkwitz-Riley 24";
const std::string kText2 =
    "Input delay 12.40 ms at 343 m/s: 4.25 m; graphic EQ band 31 (20 kHz) at -3.0 dB, room EQ Q 4.3 active";

// Argument: wrap width (-1 for none; 400 wraps and centres).
void BM_BitmapLabelLayout100(benchmark::State& state)
{
    Stage stage;
    // With -1 the label is left-aligned and unwrapped; with 400 it is centred within that width.
    const float width = static_cast<float>(state.range(0));
    CCLabelBMFont* label = CCLabelBMFont::create(kText1.c_str(), "Fonts/HelMid24pt.fnt", width,
                                                 width > 0 ? kCCTextAlignmentCenter : kCCTextAlignmentLeft);
    stage.scene->addChild(label);
    bool flip = false;
    for (auto _ : state) {
        // The label starts with kText1 and the first pass sets kText2, so every setString brings a
        // different text.
        flip = !flip;
        label->setString(flip ? kText2.c_str() : kText1.c_str());
        benchmark::DoNotOptimize(label->getContentSize());
    }
    state.counters["chars"] = static_cast<double>(kText1.size());
}

void BM_TrueTypeLabelRender100(benchmark::State& state)
{
    Stage stage;
    // Never added to the scene, so only the autorelease pool holds this label. The loop must not
    // run a director frame, which would drain the pool and free it.
    CCLabelTTF* label = CCLabelTTF::create(kText1.c_str(), "Arial", 16);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        label->setString(flip ? kText2.c_str() : kText1.c_str());
        benchmark::DoNotOptimize(label->getContentSize());
    }
}

// 100 button-sized nine-slices drawn each frame. Argument 1 resizes them
// every frame, so their slices are cut anew.
void BM_NineSliceFrame(benchmark::State& state)
{
    Stage stage;
    std::vector<CCScale9Sprite*> sprites;
    for (int i = 0; i < 100; ++i) {
        CCScale9Sprite* sprite = CCScale9Sprite::create("Common/Button.png");
        sprite->setPreferredSize(CCSize(200, 48));
        // Four columns by 25 rows: sprite 99 sits at (740, 702). Rows are 28 apart and sprites 48
        // high, so they overlap.
        sprite->setPosition(CCPoint(static_cast<float>(110 + (i % 4) * 210), static_cast<float>(30 + (i / 4) * 28)));
        stage.scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    CCDirector::sharedDirector()->tick(0.f);
    const bool resize = state.range(0) != 0;
    float width = 200.f;
    for (auto _ : state) {
        if (resize) {
            // Alternates 200 and 201, both exact as floats, so the comparison holds and each frame
            // asks for a new size.
            width = width == 200.f ? 201.f : 200.f;
            for (CCScale9Sprite* sprite : sprites)
                sprite->setPreferredSize(CCSize(width, 48));
        }
        CCDirector::sharedDirector()->drawScene();
    }
    state.counters["slices"] = 900;
}

// A 100-row table with a label per cell scrolled by 7 points each frame:
// rows leave and enter, cells are recycled and relabelled.
class LabelledRows : public CCTableViewDataSource {
public:
    CCSize cellSizeForTable(CCTableView*) override { return CCSize(600, 36); }
    CCTableViewCell* tableCellAtIndex(CCTableView* table, unsigned int idx) override
    {
        // Null until a scrolled-out cell is available for reuse. Only then is a cell built, with
        // its label under tag 1, which the cast below relies on.
        CCTableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = CCTableViewCell::create();
            cell->addChild(CCLabelBMFont::create("", "Fonts/HelMid15pt.fnt"), 0, 1);
        }
        static_cast<CCLabelBMFont*>(cell->getChildByTag(1))
            ->setString(("KX9 unit " + std::to_string(idx) + "  192.168.0." + std::to_string(idx)).c_str());
        return cell;
    }
    unsigned int numberOfCellsInTableView(CCTableView*) override { return 100; }
};

void BM_TableScrollFrame(benchmark::State& state)
{
    Stage stage;
    LabelledRows rows;
    CCTableView* table = CCTableView::create(&rows, CCSize(600, 360));
    table->setVerticalFillOrder(kCCTableViewFillTopDown);
    stage.scene->addChild(table);
    table->reloadData();
    // The offset that shows the first rows: 360 of view minus 100 rows of 36 gives -3240.
    const float lowest = table->minContainerOffset().y;
    float y = lowest;
    for (auto _ : state) {
        y += 7.f;
        // From -3240, 462 steps reach -6; the next would give 1, so the scroll jumps back to the
        // start and all visible rows change in that frame.
        if (y > 0.f)
            y = lowest;
        table->setContentOffset(CCPoint(0, y));
        CCDirector::sharedDirector()->drawScene();
    }
}

} // namespace

BENCHMARK(BM_BitmapLabelLayout100)->Arg(-1)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrueTypeLabelRender100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NineSliceFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableScrollFrame)->Unit(benchmark::kMicrosecond);

// Frame time of the parametric EQ graph with 8 bands and the Howl Guard graph
// with 12 filters (800 x 400, their panel axes), drawn with the recording
// backend and with OpenGL. "steady": the bands stay as they are, so the
// curves are kept and only drawn; "changing": a band moves every frame, so
// every frame also designs and evaluates all curves again.
//
// The graphs bind to the unit at 127.0.0.1, which this program never polls
// (its link only tries to connect): run it in a network namespace of its own,
// the OpenGL cases with an X display, e.g.
//   unshare -rn sh -c 'ip link set lo up; LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -s
//     "-screen 0 1280x1024x24 +extension GLX" build/bench/graphs/graphs_draw_bench'

#include "graphs/GraphAxisPresets.h"
#include "graphs/HWLGraph.h"
#include "graphs/PEQGraph.h"

#include "widgets/DeviceDefinition.h"

#include "device/ControllerManager.h"

#include "framework/cocos2d.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

USING_NS_CC;

namespace {

enum class Backend { Recording, OpenGL };

bool setUpDirector(benchmark::State& state, Backend backend)
{
    CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
    CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
    if (backend == Backend::Recording) {
        CCEGLView* view = CCEGLView::createHeadless(1024, 768);
        view->setDesignResolutionSize(1024, 768, kResolutionNoBorder);
        CCDirector::sharedDirector()->setOpenGLView(view);
        return true;
    }
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display");
        return false;
    }
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    if (!view->isOpenGLReady()) {
        CCEGLView::purgeSharedOpenGLView();
        state.SkipWithError("no OpenGL 2.1 window");
        return false;
    }
    view->setFrameSize(1024, 768);
    view->setDesignResolutionSize(1024, 768, kResolutionNoBorder);
    CCDirector::sharedDirector()->setOpenGLView(view);
    return true;
}

void tearDownDirector()
{
    CCDirector::purgeSharedDirector();
    CCEGLView::purgeSharedOpenGLView();
    CCFileUtils::purgeFileUtils();
}

template <class Graph>
Graph* placeGraph(CCScene* scene, Graph* graph, const char* element)
{
    applyGraphAxisPreset(*graph, element);
    graph->setGraphSize(CCSize(800, 400));
    graph->setAnchorPoint(CCPoint(0.5f, 0.5f));
    graph->setPosition(CCPoint(512, 384));
    scene->addChild(graph);
    return graph;
}

// Draws frames of a scene holding one graph; `change(frame)` runs before each.
template <class Graph, class Make, class Change>
void runFrames(benchmark::State& state, Backend backend, const char* element, Make make, Change change)
{
    if (!setUpDirector(state, backend))
        return;
    Crossroads::ControllerManager::instance()->setChangeCallback([] {});
    setCurrentDevice(DeviceDefinition(DeviceDefinition::kEnteredByHand, "", "127.0.0.1", DeviceDefinition::kNoMac, ""));
    CCScene* scene = CCScene::create();
    CCDirector::sharedDirector()->runWithScene(scene);
    Graph* graph = placeGraph(scene, make(), element);
    CCDirector::sharedDirector()->tick(0.f);
    const bool gl = backend == Backend::OpenGL;
    int frame = 0;
    for (auto _ : state) {
        change(*graph, frame++);
        CCDirector::sharedDirector()->drawScene();
        if (gl)
            glFinish();
    }
    scene->removeAllChildren();
    tearDownDirector();
    Crossroads::ControllerManager::instance()->stopAll();
}

void peqBands(PEQGraph& graph, int frame, bool changing)
{
    if (frame == 0 || changing) {
        for (int i = 0; i < PEQGraph::kBands; ++i) {
            FilterBand& b = graph.filters.bands[static_cast<std::size_t>(i)];
            b.frequency = 40.0 * std::pow(2.0, i) + (changing ? frame % 7 : 0);
            b.gain = (i % 2 ? -1.0 : 1.0) * (3.0 + i);
            b.q = 0.7 + 0.3 * i;
            b.slope = 6.0;
            b.type = i == 0 ? 1 : (i == PEQGraph::kBands - 1 ? 2 : 0);
        }
    }
}

void hwlFilters(HWLGraph& graph, int frame, bool changing)
{
    if (frame == 0 || changing) {
        for (int i = 0; i < HWLGraph::kFilters; ++i) {
            FilterBand& b = graph.filters.bands[static_cast<std::size_t>(i)];
            b.frequency = 60.0 * std::pow(1.6, i) + (changing ? frame % 7 : 0);
            b.gain = -3.0 - i;
            b.q = 4.0 + i;
        }
    }
}

void peq(benchmark::State& state, Backend backend)
{
    const bool changing = state.range(0) != 0;
    runFrames<PEQGraph>(
        state, backend, "PEQGraph", [] { return PEQGraph::create("RoomEQ"); },
        [changing](PEQGraph& g, int frame) { peqBands(g, frame, changing); });
}

void hwl(benchmark::State& state, Backend backend)
{
    const bool changing = state.range(0) != 0;
    runFrames<HWLGraph>(
        state, backend, "HWLGraph", [] { return HWLGraph::create(); },
        [changing](HWLGraph& g, int frame) { hwlFilters(g, frame, changing); });
}

void BM_PEQGraphFrameRecording(benchmark::State& state) { peq(state, Backend::Recording); }
void BM_PEQGraphFrameOpenGL(benchmark::State& state) { peq(state, Backend::OpenGL); }
void BM_HWLGraphFrameRecording(benchmark::State& state) { hwl(state, Backend::Recording); }
void BM_HWLGraphFrameOpenGL(benchmark::State& state) { hwl(state, Backend::OpenGL); }

} // namespace

// Argument: 0 steady bands, 1 a band changes every frame.
BENCHMARK(BM_PEQGraphFrameRecording)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HWLGraphFrameRecording)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PEQGraphFrameOpenGL)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HWLGraphFrameOpenGL)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

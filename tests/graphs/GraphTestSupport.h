#pragma once

// Shared pieces of the graph tests: a shell context the test sets, the
// committed resources, and the recorded drawing of one frame read back in a
// graph's own coordinates.

#include "tests/framework/HeadlessStage.h"

#include "graphs/GraphAxisPresets.h"
#include "graphs/KX9Graph.h"

#include "widgets/ShellContext.h"

#include "framework/cocos2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kx9test {

// The shell's state as a test wants it; installed for the object's life.
class TestShellContext : public ShellContext {
public:
    TestShellContext() { setShellContext(this); }
    ~TestShellContext() override { setShellContext(nullptr); }
    TestShellContext(const TestShellContext&) = delete;
    TestShellContext& operator=(const TestShellContext&) = delete;

    int deviceKind() const override { return kind; }
    int menuState() const override { return state; }
    int menuSubState() const override { return subState; }
    int peqTypeHigh() const override { return peqHigh; }
    int peqTypeMid() const override { return peqMid; }
    int peqTypeLow() const override { return peqLow; }
    int outputConfig() const override { return output; }

    int kind = 1;
    int state = 0;
    int subState = 0;
    int peqHigh = 1;
    int peqMid = 2;
    int peqLow = 3;
    int output = 5;
};

inline void useCommittedResources()
{
    cocos2d::CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
    cocos2d::CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
}

// One drawn primitive or quad, its vertices in a graph's node space.
struct Drawn {
    bool quad = false;
    cocos2d::CCPrimitiveMode mode = cocos2d::CCPrimitiveMode::Points;
    cocos2d::ccColor4F color = {0, 0, 0, 0}; // primitives
    std::vector<cocos2d::CCPoint> points;
    std::vector<cocos2d::ccColor4B> colors; // per vertex
};

inline bool sameColor(const cocos2d::ccColor4F& a, const cocos2d::ccColor4F& b, float tolerance = 0.002f)
{
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
}

inline cocos2d::ccColor4F rgb(int r, int g, int b, float alpha)
{
    return cocos2d::ccc4f(r / 255.f, g / 255.f, b / 255.f, alpha);
}

// Everything the last frame drew inside the graph's own draw() (not its
// children's), in the graph's coordinates, in drawing order.
inline std::vector<Drawn> drawnBy(cocos2d::CCNode* graph)
{
    using Command = cocos2d::CCRecordingBackend::Command;
    cocos2d::CCRecordingBackend* backend = HeadlessStage::backend();
    std::vector<Drawn> out;
    // Custom sections nest with the node tree; the graph's own is the first
    // section of its frame after which its children (sprites, labels) draw as
    // quads outside any section. The tests keep one graph per scene.
    bool inside = false;
    for (const Command& command : backend->commands()) {
        if (command.type == Command::Type::CustomDrawBegin) {
            inside = true;
            continue;
        }
        if (command.type == Command::Type::CustomDrawEnd) {
            inside = false;
            continue;
        }
        if (!inside || (command.type != Command::Type::Primitive && command.type != Command::Type::Quad))
            continue;
        Drawn d;
        d.quad = command.type == Command::Type::Quad;
        d.mode = command.mode;
        d.color = command.color;
        for (unsigned i = 0; i < command.vertexCount; ++i) {
            const cocos2d::ccV2F_C4B_T2F& v = backend->vertex(command.firstVertex + i);
            d.points.push_back(graph->convertToNodeSpace(cocos2d::CCPoint(v.vertices.x, v.vertices.y)));
            d.colors.push_back(v.colors);
        }
        out.push_back(d);
    }
    return out;
}

// Every vertex of the whole frame (quads of sprites and labels included) is a finite number.
inline bool frameIsFinite()
{
    cocos2d::CCRecordingBackend* backend = HeadlessStage::backend();
    for (const auto& command : backend->commands()) {
        for (unsigned i = 0; i < command.vertexCount; ++i) {
            const auto& v = backend->vertex(command.firstVertex + i);
            if (!std::isfinite(v.vertices.x) || !std::isfinite(v.vertices.y))
                return false;
        }
    }
    return true;
}

// A point of the graph's space as the window reports a mouse position (y down).
inline cocos2d::CCPoint windowPoint(cocos2d::CCNode* graph, const cocos2d::CCPoint& local)
{
    const cocos2d::CCPoint world = graph->convertToWorldSpace(local);
    return cocos2d::CCPoint(world.x, 768.f - world.y);
}

// Mouse events carry whole window pixels: the tests press at whole
// positions of the graph's space (the graphs sit at whole positions).
inline void press(cocos2d::CCNode* graph, const cocos2d::CCPoint& local)
{
    const cocos2d::CCPoint p = windowPoint(graph, local);
    HeadlessStage::press(std::round(p.x), std::round(p.y));
}
inline void drag(cocos2d::CCNode* graph, const cocos2d::CCPoint& local)
{
    const cocos2d::CCPoint p = windowPoint(graph, local);
    HeadlessStage::drag(std::round(p.x), std::round(p.y));
}
inline void release(cocos2d::CCNode* graph, const cocos2d::CCPoint& local)
{
    const cocos2d::CCPoint p = windowPoint(graph, local);
    HeadlessStage::release(std::round(p.x), std::round(p.y));
}

// The box around a drawn item's points.
inline cocos2d::CCRect boundsOf(const Drawn& d)
{
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const cocos2d::CCPoint& p : d.points) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return cocos2d::CCRect(x0, y0, x1 - x0, y1 - y0);
}

// What a 60 dB plot (compressor, limiter) drew of its own, checked against
// its plot: every strip, line and knee dot inside it (a dot reaches half a
// pixel around its level). Returns the centres of its handles (outlines of
// 45 segments), which sit inside it too.
inline std::vector<cocos2d::CCPoint> expectInsideLevelPlot(const KX9Graph& graph, const std::vector<Drawn>& drawn)
{
    const cocos2d::CCPoint low = graph.levelToPoint(cocos2d::CCPoint(-60.f, -60.f));
    const cocos2d::CCPoint high = graph.levelToPoint(cocos2d::CCPoint(0.f, 0.f));
    const cocos2d::ccColor4F lines = {0.8f, 0.8f, 0.8f, 1.f};
    std::vector<cocos2d::CCPoint> handles;
    for (const Drawn& d : drawn) {
        const bool handle = !d.quad && d.mode == cocos2d::CCPrimitiveMode::LineStrip && d.points.size() == 46;
        if (!handle && !d.quad && !sameColor(lines, d.color))
            continue; // the grid and the axes' ticks
        // A handle counts by its centre (its polygon's box is centred on it
        // within a fraction of a pixel), anything else whole.
        cocos2d::CCRect box = boundsOf(d);
        if (handle) {
            handles.emplace_back(box.getMidX(), box.getMidY());
            box = cocos2d::CCRect(box.getMidX(), box.getMidY(), 0.f, 0.f);
        }
        EXPECT_GE(box.getMinX(), low.x - 0.5f);
        EXPECT_GE(box.getMinY(), low.y - 0.5f);
        EXPECT_LE(box.getMaxX(), high.x + 0.5f);
        EXPECT_LE(box.getMaxY(), high.y + 0.5f);
    }
    return handles;
}

// As the panel loader makes a graph: axes by element name, size, anchor in the middle.
template <class Graph>
Graph* placeGraph(cocos2d::CCNode* parent, Graph* graph, const std::string& element, const cocos2d::CCSize& size,
                  const cocos2d::CCPoint& centre)
{
    if (graph == nullptr)
        return nullptr;
    applyGraphAxisPreset(*graph, element);
    graph->setGraphSize(size);
    graph->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.5f));
    graph->setPosition(centre);
    parent->addChild(graph);
    return graph;
}

// One graph on a headless stage, without a unit (graphs that bind in init
// need GraphsOnSim instead).
template <class Graph>
class HeadlessGraph : public ::testing::Test {
protected:
    HeadlessGraph() { useCommittedResources(); }
    ~HeadlessGraph() override
    {
        stage.scene()->removeAllChildren();
        cocos2d::CCFileUtils::purgeFileUtils();
    }
    void place(Graph* made, const std::string& element, const cocos2d::CCSize& size, const cocos2d::CCPoint& centre)
    {
        graph = placeGraph(stage.scene(), made, element, size, centre);
        ASSERT_NE(nullptr, graph);
    }
    // One frame; what the graph drew.
    std::vector<Drawn> frame()
    {
        HeadlessStage::tick();
        return drawnBy(graph);
    }

    TestShellContext shell;
    HeadlessStage stage;
    Graph* graph = nullptr;
};

} // namespace kx9test

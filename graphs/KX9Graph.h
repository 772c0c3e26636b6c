#pragma once

// The base of every response plot: a control with an x and a y axis, plot
// margins, axis labels and the name of the unit object the graph shows. It
// maps values to pixels and back, clamps values to the axes and draws the
// plot's background with its grid lines and ticks; the data on top is the
// subclass's. A subclass's draw() calls KX9Graph::draw first and ends with
// enableBlend.
//
// Made by the panel loader: create, axis preset (applyGraphAxisPreset),
// setGraphSize, anchor (0.5, 0.5). The axes must be set before the graph is
// sized and drawn: min > 0 on a logarithmic axis, min != max on both.
//
// The 60 dB plot operations (levelToPoint .. drawGraphHandle) serve the
// compressor and limiter graphs, whose plots run from -60 to 0 dB on both
// axes whatever the axes say.
//
// Threads: main thread only.

#include "graphs/GraphAxis.h"

#include "framework/CCControl.h"
#include "framework/CCGeometry.h"
#include "framework/ccTypes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace cocos2d {
class CCGLProgram;
class CCLabelBMFont;
class CCTouch;
} // namespace cocos2d

namespace Crossroads {
class NetPath;
}

class KX9Graph : public cocos2d::extension::CCControl {
public:
    explicit KX9Graph(std::string objectName);
    ~KX9Graph() override;

    // CCControl's init, the anchor honoured for the position, and the margins
    // of the layout kind (shellContext().deviceKind()): tablet (1) left and
    // bottom 45, right and top 30, ticks 5, label gap 8; mobile 30, 20, 4, 5.
    bool init() override;
    // Background, grid, heavy and fine lines and ticks of both axes.
    void draw() override;

    virtual cocos2d::CCSize getGraphSize() const;
    // Content size, plot rectangle, and the axis labels made afresh (y axis
    // first, then x) from the labelled ticks.
    virtual void setGraphSize(const cocos2d::CCSize& size);

    float xToPixel(float value) const;
    float pixelToX(float pixel) const;
    float yToPixel(float value) const;
    float pixelToY(float pixel) const;
    cocos2d::CCPoint valueToPoint(float x, float y) const;
    // The value pair of a pixel point.
    cocos2d::CCPoint pointToValue(float pixelX, float pixelY) const;
    cocos2d::CCPoint pointToValue(const cocos2d::CCPoint& pixel) const { return pointToValue(pixel.x, pixel.y); }
    float clampX(float value) const;
    float clampY(float value) const;
    cocos2d::CCPoint clampPoint(float x, float y) const;
    cocos2d::CCPoint clampPoint(const cocos2d::CCPoint& value) const { return clampPoint(value.x, value.y); }
    // The touch in the graph's node space.
    cocos2d::CCPoint touchLocation(cocos2d::CCTouch* touch);

    // Enabled, visible with every ancestor, and the touch inside the bounding box.
    bool acceptsTouch(cocos2d::CCTouch* touch);

    // Puts back the framework's blending (ONE, ONE_MINUS_SRC_ALPHA).
    static void enableBlend();

    // --- The 60 dB plots (input level across, output level up) ------------
    // A level point (input dB, output dB) to pixels, and back; no clamping.
    cocos2d::CCPoint levelToPoint(const cocos2d::CCPoint& level) const;
    cocos2d::CCPoint graphPointToDb(const cocos2d::CCPoint& pixel) const;
    // A level point held to the plot (-60..0 dB both ways): where a marker or
    // a line beyond the plot is drawn, at its edge.
    static cocos2d::CCPoint plotLevel(const cocos2d::CCPoint& level)
    {
        return cocos2d::CCPoint(clampLevel(level.x), clampLevel(level.y));
    }
    // The draw colour of a kind: 0 light grey, 1 half-transparent grey, 2 dark
    // grey, 3 and 4 yellow, 5 red, 6 green; another kind leaves it unchanged.
    static void setDrawColor(int kind);
    // The three draw their level points held to the plot (plotLevel).
    void drawLevelLine(int kind, float width, const cocos2d::CCPoint& from, const cocos2d::CCPoint& to) const;
    void drawLevelCircle(int kind, float width, float radius, const cocos2d::CCPoint& level) const;
    // A handle of radius 15: filled (a disc scaled 1.2 with a light-grey
    // outline) while grabbed, else an outline in its colour; it reaches
    // kHandleReach pixels from its centre.
    void drawGraphHandle(int kind, float width, const cocos2d::CCPoint& level, bool filled) const;
    static constexpr float kHandleReach = 15.0f * 1.2f;

    const std::string& objectName() const { return objectName_; }
    const std::vector<cocos2d::CCLabelBMFont*>& axisLabels() const { return axisLabels_; }
    const cocos2d::CCRect& plotRect() const { return plotRect_; }

    // Written by the panel loader before setGraphSize.
    GraphAxis xAxis;
    GraphAxis yAxis;

    float marginLeft = 0.0f;
    float marginRight = 0.0f;
    float marginTop = 0.0f;
    float marginBottom = 0.0f;
    float tickLength = 0.0f;
    float labelGap = 0.0f;

    // The font of the axis labels.
    static constexpr const char* kLabelFont = "Fonts/HelNeueMedium15.fnt";

protected:
    // The framework's two-phase creation for a graph class with constructor
    // arguments: init, then autorelease; null (and the graph deleted) when init fails.
    template <class Graph, class... Args>
    static Graph* createGraph(Args&&... args)
    {
        auto* graph = new Graph(std::forward<Args>(args)...);
        if (graph->init()) {
            graph->autorelease();
            return graph;
        }
        delete graph;
        return nullptr;
    }

    // A level held to the 60 dB plots' range, -60..0.
    static float clampLevel(float level) { return std::min(std::max(level, -60.0f), 0.0f); }
    // The GL state of the 60 dB plots around their strips and lines:
    // smoothing on (nicest), the kept shader with its built-in uniforms, no
    // face culling, straight-alpha blending; then smoothing off and the
    // framework's blending back.
    void beginLevelDrawing() const;
    static void endLevelDrawing();

    // The path of a state variable of the current unit's "Preset" device.
    static Crossroads::NetPath presetPath(const std::string& object, const std::string& stateVariable);

    // A user's value to the unit through a bound value, when there is one and
    // the value is a number (a drag never sends an undefined number).
    template <class Control>
    static void sendFinite(Control* control, float value)
    {
        if (control != nullptr && std::isfinite(value))
            control->setGuiValue(value);
    }

    // Looks up a program of the shader cache and keeps it (and the location
    // of `colorUniform` when given) for the graph's life. The cache is made
    // afresh for each render backend, so every graph holds its own reference.
    void lookUpShader(const char* key, const char* colorUniform = nullptr);
    cocos2d::CCGLProgram* shader() const { return shader_; }
    int colorLocation() const { return colorLocation_; }

private:
    static float clampToAxis(const GraphAxis& axis, float value);
    // t in 0..1 along an axis.
    static float axisFraction(const GraphAxis& axis, float value);
    static float axisValue(const GraphAxis& axis, float fraction);
    void drawAxisLines(const GraphAxis& axis, bool vertical);

    cocos2d::CCSize graphSize_;
    cocos2d::CCRect plotRect_;
    // Children of the graph (the node tree owns them); remembered to be replaced.
    std::vector<cocos2d::CCLabelBMFont*> axisLabels_;
    const std::string objectName_;
    cocos2d::CCGLProgram* shader_ = nullptr; // retained
    int colorLocation_ = -1;
};

// An axis label: the value truncated to an integer, in thousands with "k"
// from 1000 in magnitude ("20", "1k", "2k", "-12").
std::string formatAxisLabel(float value);

// A line of the given width drawn as a solid rectangle: widened in x when
// vertical (equal x), otherwise in y.
void drawThickLine(const cocos2d::CCPoint& from, const cocos2d::CCPoint& to, float width,
                   const cocos2d::ccColor4F& color);

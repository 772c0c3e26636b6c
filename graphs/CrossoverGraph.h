#pragma once

// The magnitude responses of up to three crossover bands of the output
// section (each a high-pass, a low-pass and a gain) on a frequency and a dB
// axis, with a handle on each corner frequency that drags along the
// frequency axis. A drag sends the new corner; the curves follow the values
// the unit reports back. Which bands exist and which state variables feed
// them follows the unit's output configuration (shellContext().outputConfig()).
// Far but finite settings stay on the graph: the curves and fills within the
// plot, the handles whole within the graph's area.
//
// The panel loader makes it for the element "CrossoverGraph"; the crossover
// screen finds it as "graph", calls subscribeBands once, writes and reads
// selectedBand and reads the selected band's polarity. A disabled graph
// ignores touches.
//
// Threads: main thread only.

#include "graphs/CachedTexture.h"
#include "graphs/CrossoverBand.h"
#include "graphs/KX9Graph.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace cocos2d {
class CCSprite;
}
class AC2GuiControl;

class CrossoverGraph : public KX9Graph {
public:
    static constexpr int kBands = 3;

    static CrossoverGraph* create();

    CrossoverGraph();
    ~CrossoverGraph() override;

    bool init() override;
    void draw() override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

    // Binds graph band 0 to "Band_1_", band 1 to "Band_2_" (configurations 4
    // and 5) and band 2 to "MonoSub_" (2 and 4), "Band_2_" (3) or "Band_3_"
    // (5): frequencies, types, gain and polarity of the current unit's "Crossover".
    void subscribeBands();

    // The magnitude of filter type 0..7 (Butterworth of order type + 1) or
    // 8..11 (Linkwitz-Riley of order 2 (type - 7)) at the normalised
    // frequency x; 1 for any other type.
    static float filterMagnitude(int type, float x);
    // Gain times both filters of a band at a frequency, and the same in dB.
    float bandResponse(float frequency, int band) const;
    float bandResponseDb(float frequency, int band) const;
    // Whether the output configuration draws a graph band.
    static bool drawsBand(int outputConfig, int band);

    // Band 0 green, 1 yellow, 2 red, as the framework's draw colour.
    static void setBandColor(int band);
    // A line through the points in the band's colour at a line width.
    void drawPolyline(int band, float width, const cocos2d::CCPoint* points, int count) const;

    // The handle of a band's high-pass (edge 0) or low-pass (edge 1) corner.
    cocos2d::CCSprite* handle(int band, int edge) const { return handleSprites_[band][edge]; }

    int selectedBand = 0;
    std::array<CrossoverBand, kBands> bands;
    int grabbedBand = -1;
    int grabbedEdge = -1; // 0 high-pass, 1 low-pass

    std::size_t boundValueCount() const { return boundValues_.size(); }

private:
    void bindBand(int band, const std::string& prefix);
    // The band's curve (closed down to the plot's lower edge when it has more
    // than two points, and held below its upper edge however high the
    // response) and the place and look of its handles.
    void traceBand(int band, std::vector<cocos2d::CCPoint>& points, bool& closed);
    void fillBand(int band, const std::vector<cocos2d::CCPoint>& points, bool closed, float width) const;
    // A handle's place: the point held to the plot, and to the graph's area
    // less the handle's half size at each edge; hidden for no number.
    cocos2d::CCPoint onGraph(const cocos2d::CCPoint& point, const cocos2d::CCSize& half) const;

    std::vector<std::unique_ptr<AC2GuiControl>> boundValues_;
    // Per band: [0] the high-pass handle, [1] the low-pass handle; children of the graph.
    cocos2d::CCSprite* handleSprites_[kBands][2] = {};
    // Each band's handle picture, plain [0] and selected [1].
    CachedTexture handleTextures_[kBands][2];
    // Each band's traced outline, kept so that a frame allocates nothing.
    std::array<std::vector<cocos2d::CCPoint>, kBands> bandPoints_;
};

/*
 * Draws the filter responses of up to three crossover bands as filled, outlined curves and lets
 * the user drag their corner frequencies. subscribeBands ties the unit's values to the band slots
 * according to the output configuration. Each frame, draw has traceBand sample a band's response
 * into an outline and place its two handle sprites, then fillBand paints it, the selected band
 * last. Touches are matched against the positions traceBand left on the sprites, and a drag sends
 * a frequency to the grabbed filter's control. The selection outlives the touch, so the band stays
 * highlighted.
 */
#include "graphs/CrossoverGraph.h"

#include "graphs/GraphGL.h"

#include "widgets/MakeControl.h"
#include "widgets/ShellContext.h"

#include "device/ControllerManager.h"
#include "device/NetPath.h"

#include "framework/CCDrawingPrimitives.h"
#include "framework/CCGLProgram.h"
#include "framework/CCShaderCache.h"
#include "framework/CCSprite.h"
#include "framework/CCTextureCache.h"
#include "framework/CCTouch.h"

#include <cmath>
#include <cstdio>

USING_NS_CC;

namespace {

constexpr float kGrabReach = 32; // pixels
constexpr int kSampleStep = 4;   // pixel columns between curve samples
// Far enough from the graph that a handle put here is neither seen nor within reach of a touch on
// it.
const CCPoint kHidden(-1000.0f, -1000.0f);

ccColor4F bandColor(int band, float alpha)
{
    switch (band) {
    case 0: return ccc4f(0.0f, 1.0f, 0.0f, alpha);
    case 1: return ccc4f(1.0f, 1.0f, 0.0f, alpha);
    default: return ccc4f(1.0f, 0.0f, 0.0f, alpha);
    }
}

std::string handleImage(int band, bool selected)
{
    char name[64];
    std::snprintf(name, sizeof name, selected ? "Common/CrossoverBand%d_On.png" : "Common/CrossoverBand%d_Off.png",
                  band);
    return name;
}

// A coordinate held to [low, high]; an infinity, where the response of far
// but finite settings overflowed, is held like any far number. NaN stays NaN.
float heldTo(float value, float low, float high)
{
    // Both comparisons are false for NaN, which passes through; onGraph relies on that to hide the
    // handle.
    return value < low ? low : (value > high ? high : value);
}

} // namespace

CrossoverGraph* CrossoverGraph::create()
{
    return createGraph<CrossoverGraph>();
}

CrossoverGraph::CrossoverGraph() : KX9Graph("") {}

CrossoverGraph::~CrossoverGraph() = default;

bool CrossoverGraph::init()
{
    if (!KX9Graph::init())
        return false;
    setTouchEnabled(true);
    lookUpShader(kCCShader_PositionColor);
    for (int band = 0; band < kBands; ++band) {
        // Edge 0 is the high-pass handle and edge 1 the low-pass one, here and in traceBand and
        // the touch code.
        for (const int edge : {1, 0}) { // the low-pass handle first
            CCSprite* sprite = CCSprite::create(handleImage(band, false).c_str());
            if (sprite == nullptr)
                continue; // a missing picture: that handle is never shown nor grabbed
            sprite->setPosition(kHidden);
            // The sprite from create is autoreleased; being a child of the graph is what keeps it
            // alive.
            addChild(sprite);
            handleSprites_[band][edge] = sprite;
        }
    }
    return true;
}

// Slot 0 takes Band_1_ in every configuration; the others depend on it. In configuration 3,
// Band_2_ goes to slot 2 and slot 1 stays unbound. For 1 to 5, drawsBand names the same slots as
// are bound here, so change the two together.
void CrossoverGraph::subscribeBands()
{
    const int config = shellContext().outputConfig();
    bindBand(0, "Band_1_");
    if (config == 4 || config == 5)
        bindBand(1, "Band_2_");
    switch (config) {
    case 2:
    case 4: bindBand(2, "MonoSub_"); break;
    case 3: bindBand(2, "Band_2_"); break;
    case 5: bindBand(2, "Band_3_"); break;
    default: break;
    }
}

void CrossoverGraph::bindBand(int band, const std::string& prefix)
{
    Crossroads::ControllerManager* manager = Crossroads::ControllerManager::instance();
    // The controls write through pointers into this element, so it has to stay where it is as long
    // as they exist.
    CrossoverBand& b = bands[static_cast<std::size_t>(band)];
    auto number = [&](const char* name, float* target) {
        auto control = makeControl<AC2GuiSVUnits<float>>(manager, presetPath("Crossover", prefix + name), target, 0);
        AC2GuiSVUnits<float>* raw = control.get();
        boundValues_.push_back(std::move(control));
        return raw;
    };
    // Types, like the polarity below, are not dragged, so no pointer to their controls is kept.
    auto type = [&](const char* name, int* target) {
        boundValues_.push_back(
            makeControl<AC2GuiSVUnits<int>>(manager, presetPath("Crossover", prefix + name), target, 0));
    };
    b.hpFrequencyControl = number("HPFrequency", &b.hpFrequency);
    type("HPType", &b.hpType);
    b.lpFrequencyControl = number("LPFrequency", &b.lpFrequency);
    type("LPType", &b.lpType);
    b.gainControl = number("Gain", &b.gain);
    boundValues_.push_back(
        makeControl<AC2GuiSVPercent<int>>(manager, presetPath("Crossover", prefix + "Polarity"), &b.polarity, 0));
}

bool CrossoverGraph::drawsBand(int outputConfig, int band)
{
    switch (outputConfig) {
    case 1: return band == 0;
    case 2:
    case 3: return band == 0 || band == 2;
    default: return true;
    }
}

// Linear magnitude for x, the frequency's distance from the corner as a ratio, above 1 on the side
// the filter cuts. An unknown type passes everything.
float CrossoverGraph::filterMagnitude(int type, float x)
{
    // Butterworth of order type + 1: 0.707 (-3 dB) at the corner. Type 3 is order 4, and at x = 2
    // it gives 1 / sqrt(1 + 256), about -24 dB.
    if (type >= 0 && type <= 7)
        return 1.0f / std::sqrt(1.0f + std::pow(x, static_cast<float>(2 * (type + 1))));
    // Linkwitz-Riley is a Butterworth squared, hence no root, and 0.5 (-6 dB) at the corner. Type
    // 9 at x = 2 gives 1 / (1 + 16), about -24.6 dB.
    if (type >= 8 && type <= 11)
        return 1.0f / (1.0f + std::pow(x, static_cast<float>(2 * (type - 7))));
    return 1.0f;
}

float CrossoverGraph::bandResponse(float frequency, int band) const
{
    const CrossoverBand& b = bands[static_cast<std::size_t>(band)];
    const float g = std::pow(10.0f, b.gain / 20.0f);
    // A switched-off filter gets a corner so far away that its factor is 1, or as good as 1 for
    // the low-pass. The comparison is exact: a value just beside the constant is an ordinary
    // corner.
    const float hp = b.hpFrequency == CrossoverBand::kHighPassOff ? 0.0f : b.hpFrequency;
    const float lp = b.lpFrequency == CrossoverBand::kLowPassOff ? 1000000.0f : b.lpFrequency;
    // The ratio is turned over between the two filters, since a high-pass cuts below its corner
    // and a low-pass above. Polarity has no part in it, as a sign does not change the magnitude.
    return g * filterMagnitude(b.hpType, hp / frequency) * filterMagnitude(b.lpType, frequency / lp);
}

float CrossoverGraph::bandResponseDb(float frequency, int band) const
{
    // A response that underflows to 0 becomes minus infinity here.
    return 20.0f * std::log10(bandResponse(frequency, band));
}

void CrossoverGraph::setBandColor(int band)
{
    if (band < 0 || band >= kBands)
        return;
    const ccColor4F c = bandColor(band, 1.0f);
    ccDrawColor4F(c.r, c.g, c.b, c.a);
}

void CrossoverGraph::drawPolyline(int band, float width, const CCPoint* points, int count) const
{
    if (count <= 0)
        return;
    if (shader() != nullptr) {
        // The program has to be in use before its uniforms are set.
        shader()->use();
        shader()->setUniformsForBuiltins();
    }
    GraphGL::enable(GL_CULL_FACE);
    GraphGL::enable(GL_BLEND);
    GraphGL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    setBandColor(band);
    GraphGL::lineWidth(width);
    GraphGL::drawLines(points, static_cast<unsigned>(count), bandColor(band, 1.0f), true);
    GraphGL::disable(GL_CULL_FACE);
}

void CrossoverGraph::draw()
{
    KX9Graph::draw();
    GraphGL::enable(GL_POINT_SMOOTH);
    GraphGL::hint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    GraphGL::enable(GL_LINE_SMOOTH);
    GraphGL::hint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    GraphGL::enable(GL_BLEND);
    GraphGL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const int config = shellContext().outputConfig();
    // Each band's outline keeps its room from frame to frame; a band not
    // traced this frame has none.
    for (std::vector<CCPoint>& points : bandPoints_)
        points.clear();
    bool selectedClosed = false;
    bool complete = true;
    for (int band = 0; band < kBands; ++band) {
        const CrossoverBand& b = bands[static_cast<std::size_t>(band)];
        // A corner of 0 Hz would divide by zero in bandResponse, as traceBand also asks for the
        // response at the corners themselves. Unselected bands before this one stay drawn; the
        // selected one is left out.
        if (b.lpFrequency == 0.0f || b.hpFrequency == 0.0f) {
            complete = false; // nothing more this frame
            break;
        }
        if (!drawsBand(config, band))
            continue;
        std::vector<CCPoint>& points = bandPoints_[static_cast<std::size_t>(band)];
        bool closed = false;
        traceBand(band, points, closed);
        // The selected band is traced in its turn, which places its handles, but painted after the
        // loop so that no other band covers it.
        if (band == selectedBand) {
            selectedClosed = closed;
        } else {
            fillBand(band, points, closed, 1.0f);
        }
    }
    // The selected band over the others.
    if (complete && selectedBand >= 0 && selectedBand < kBands)
        fillBand(selectedBand, bandPoints_[static_cast<std::size_t>(selectedBand)], selectedClosed, 2.0f);
    enableBlend();
}

void CrossoverGraph::traceBand(int band, std::vector<CCPoint>& points, bool& closed)
{
    const CrossoverBand& b = bands[static_cast<std::size_t>(band)];
    const float width = std::trunc(xToPixel(xAxis.max) - xToPixel(xAxis.min));
    const float plotTop = getGraphSize().height - marginTop;
    // One sample every 4 pixels, both ends included: a plot 400 pixels wide gives up to 101
    // points.
    for (float x = std::trunc(marginLeft); x <= width + marginLeft; x += kSampleStep) {
        const float y = yToPixel(bandResponseDb(pixelToX(x), band));
        // A response that is no number (a hostile report) joins nothing; one
        // above the plot (a far gain) runs along its top edge.
        if (y > marginBottom)
            points.emplace_back(x, std::min(y, plotTop));
    }
    CCPoint lowPass = kHidden;
    CCPoint highPass = kHidden;
    // Fewer than three points enclose no area worth closing; both handles are then hidden.
    closed = points.size() > 2;
    if (closed) {
        // One point on the plot's floor under each end of the curve turns it into an outline that
        // can be filled. fillBand counts on exactly these two extra points.
        points.insert(points.begin(), CCPoint(points.front().x, marginBottom));
        points.emplace_back(points.back().x, marginBottom);
        lowPass = valueToPoint(b.lpFrequency, bandResponseDb(b.lpFrequency, band));
        highPass = valueToPoint(b.hpFrequency, bandResponseDb(b.hpFrequency, band));
    }
    const bool selected = band == selectedBand;
    const float scale = selected ? 1.0f : 0.8f;
    for (const int edge : {0, 1}) {
        CCSprite* sprite = handleSprites_[band][edge];
        if (sprite == nullptr)
            continue;
        const CCSize size = sprite->getContentSize();
        const CCPoint& at = edge == 0 ? highPass : lowPass;
        // The half size is that of the scaled sprite, so the smaller handles of unselected bands
        // can go closer to the edge.
        sprite->setPosition(closed ? onGraph(at, CCSize(size.width * scale / 2.0f, size.height * scale / 2.0f))
                                   : kHidden);
        CachedTexture& picture = handleTextures_[band][selected ? 1 : 0];
        // Looked up at the first use of each band and state. If the picture cannot be loaded, the
        // sprite keeps the one it has.
        if (!picture.resolved())
            picture.resolve(handleImage(band, selected));
        if (picture.texture() != nullptr)
            sprite->setTexture(picture.texture());
        const int z = selected ? 2 : 1;
        // Reordering and sorting are needed just when the selection changes, not every frame.
        if (sprite->getZOrder() != z) {
            reorderChild(sprite, z);
            // The handles are drawn after this draw() in this same visit: in
            // their new order now, not one frame late.
            sortAllChildren();
        }
        sprite->setScale(scale);
    }
}

CCPoint CrossoverGraph::onGraph(const CCPoint& point, const CCSize& half) const
{
    // However far the band's response lies, its handle is drawn at the
    // plot's edge (a switched-off filter's corner, just off the axis, too),
    // and whole on the graph; a point that is no number hides it.
    const CCSize area = getGraphSize();
    // Each bound is the plot's edge or half the handle's size from the graph's edge, whichever
    // lies further in: a left margin of 4 and a half width of 10 hold x at 10 or more.
    const CCPoint held(heldTo(point.x, std::max(marginLeft, half.width),
                              std::min(area.width - marginRight, area.width - half.width)),
                       heldTo(point.y, std::max(marginBottom, half.height),
                              std::min(area.height - marginTop, area.height - half.height)));
    return std::isnan(held.x) || std::isnan(held.y) ? kHidden : held;
}

void CrossoverGraph::fillBand(int band, const std::vector<CCPoint>& points, bool closed, float width) const
{
    if (points.empty())
        return;
    ccDrawSolidPoly(points.data(), static_cast<unsigned>(points.size()), bandColor(band, 0.6f));
    // Leaves out the two floor points of a closed outline, so that the line follows the curve and
    // does not run down its sides: 103 points give a line of 101.
    const CCPoint* curve = closed ? points.data() + 1 : points.data();
    const int count = static_cast<int>(points.size()) - (closed ? 2 : 0);
    drawPolyline(band, width, curve, count);
}

bool CrossoverGraph::ccTouchBegan(CCTouch* touch, CCEvent*)
{
    if (!acceptsTouch(touch))
        return false;
    const CCPoint p = touchLocation(touch);
    grabbedBand = -1;
    grabbedEdge = -1;
    for (int band = 0; band < kBands; ++band) {
        for (const int edge : {0, 1}) { // the high-pass handle first
            const CCSprite* sprite = handleSprites_[band][edge];
            // The first handle within reach wins, not the nearest: lower bands go before higher
            // ones, and the high-pass handle before the low-pass one of the same band.
            if (sprite != nullptr && p.getDistance(sprite->getPosition()) <= kGrabReach) {
                grabbedBand = band;
                selectedBand = band;
                grabbedEdge = edge;
                return true;
            }
        }
    }
    // Taken without a grab: ccTouchMoved ignores it, and the selection stays as it was.
    return true;
}

void CrossoverGraph::ccTouchMoved(CCTouch* touch, CCEvent*)
{
    if (grabbedBand < 0 || grabbedBand >= kBands)
        return;
    const float frequency = pixelToX(touchLocation(touch).x);
    CrossoverBand& b = bands[static_cast<std::size_t>(grabbedBand)];
    // The touch's height plays no part. The band's own frequency is not written here, so the curve
    // and handle move when the bound value changes.
    sendFinite(grabbedEdge == 1 ? b.lpFrequencyControl : b.hpFrequencyControl, frequency);
}

void CrossoverGraph::ccTouchEnded(CCTouch*, CCEvent*)
{
    // selectedBand is left alone, so the band stays on top and highlighted after the finger is
    // lifted.
    grabbedBand = -1;
    grabbedEdge = -1;
}

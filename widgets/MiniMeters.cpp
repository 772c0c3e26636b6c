/*
 * Keeps the strip's latest readings in two arrays and paints them on each draw. bindMeters() hands
 * each bound value the address of one array element, update() asks the bound meters for new
 * readings on a timer, and draw() takes levels and mutes from the arrays alone. The strip can
 * therefore be drawn before binding and after unbinding, then with the readings it last had.
 */
#include "widgets/MiniMeters.h"

#include "widgets/DeviceDefinition.h"
#include "widgets/MakeControl.h"
#include "widgets/ScreenReach.h"
#include "widgets/ShellContext.h"
#include "widgets/UnitValue.h"

#include "device/ControllerManager.h"
#include "framework/CCDrawingPrimitives.h"

USING_NS_CC;

namespace {

constexpr float kPollInterval = 0.125f;
constexpr float kNothingLit = -100.f;
constexpr float kMobileScale = 0.625f;

// The meter number is the index into levels_ and also chooses the shape in draw(): 0 to 7 are
// bars, 8 and 9 clip lights, 10 to 15 limiter lights. It does not follow the row's place in the
// table: the third row fills level 8.
struct MeterEntry {
    const char* object;
    const char* stateVariable;
    int meter;
};

// In the order they are bound and polled. Each limiter serves the two lights
// of its output pair.
constexpr MeterEntry kMeterEntries[MiniMeters::kMeters] = {
    {"InputMeters", "LeftInput", 0},
    {"InputMeters", "RightInput", 1},
    {"InputMeters", "LeftInputClip", 8},
    {"InputMeters", "RightInputClip", 9},
    {"OutputMeters", "LowLeftOutput", 2},
    {"OutputMeters", "LowRightOutput", 3},
    {"Low Outputs Limiter", "ThresholdMeter", 10},
    {"Low Outputs Limiter", "ThresholdMeter", 11},
    {"OutputMeters", "MidLeftOutput", 4},
    {"OutputMeters", "MidRightOutput", 5},
    {"Mid Outputs Limiter", "ThresholdMeter", 12},
    {"Mid Outputs Limiter", "ThresholdMeter", 13},
    {"OutputMeters", "HighLeftOutput", 6},
    {"OutputMeters", "HighRightOutput", 7},
    {"High Outputs Limiter", "ThresholdMeter", 14},
    {"High Outputs Limiter", "ThresholdMeter", 15},
};

// The mutes of meters 2 to 7.
constexpr const char* kOutputMuteNames[MiniMeters::kMutes] = {
    "LowLeftOutputMute", "LowRightOutputMute", "MidLeftOutputMute",
    "MidRightOutputMute", "HighLeftOutputMute", "HighRightOutputMute",
};

// The input pair, then the low, mid and high output pairs.
constexpr float kColumns[8] = {12, 22, 48, 58, 75, 85, 102, 112};

constexpr ccColor4F rgb(int r, int g, int b, float a = 1.f)
{
    return ccColor4F{r / 255.f, g / 255.f, b / 255.f, a};
}
constexpr ccColor4F kRed = rgb(255, 51, 0);
constexpr ccColor4F kYellow = rgb(255, 210, 0);
constexpr ccColor4F kGreen = rgb(0, 255, 18);
constexpr ccColor4F kMutedGrey = rgb(117, 117, 117);
constexpr ccColor4F kBlack = rgb(0, 0, 0);
constexpr ccColor4F kUnlit = rgb(0, 255, 18, 0.f);

Crossroads::NetPath presetPath(const char* object)
{
    Crossroads::NetPath path;
    path.setNode(currentNodePath()).withVirtualDevice("Preset").withObject(object);
    return path;
}

} // namespace

MiniMeters* MiniMeters::create()
{
    return ccCreate<MiniMeters>([](MiniMeters* strip) { return strip->init(); });
}

bool MiniMeters::init()
{
    if (!CCNode::init())
        return false;
    // The array starts at zero, and a level of 0 would draw full red bars and green limiter
    // lights, so the dark value has to be in place before the first draw.
    levels_.fill(kNothingLit);
    mutes_.fill(0);
    schedule(schedule_selector(MiniMeters::update), kPollInterval);
    return true;
}

MiniMeters::~MiniMeters() = default;

void MiniMeters::bindMeters()
{
    // Entries are appended to the lists, so unbindMeters() comes before a second call. The unit's
    // path is read here, at binding time: a change of unit needs unbinding and binding again.
    Crossroads::ControllerManager* manager = Crossroads::ControllerManager::instance();
    for (const MeterEntry& entry : kMeterEntries) {
        Crossroads::NetPath path = presetPath(entry.object);
        path.withStateVariable(entry.stateVariable);
        meterValues_.push_back(
            makeControl<AC2GuiSVUnits<float>>(manager, path, &levels_[static_cast<std::size_t>(entry.meter)], 3));
    }
    Crossroads::NetPath path = presetPath("OutputGains");
    for (int i = 0; i < kMutes; ++i) {
        path.withStateVariable(kOutputMuteNames[i]);
        muteValues_.push_back(makeControl<AC2GuiSVUnits<int>>(manager, path, &mutes_[static_cast<std::size_t>(i)], 0));
    }
}

void MiniMeters::unbindMeters()
{
    meterValues_.clear();
    muteValues_.clear();
}

void MiniMeters::update(float dt)
{
    (void)dt;
    for (const auto& meter : meterValues_)
        meter->requestMeter(false);
}

void MiniMeters::draw()
{
    const float scale = shellContext().deviceKind() == 1 ? 1.f : kMobileScale;
    // A bar's top, in the strip's unscaled units, stays on the screen.
    const float screenTop = ScreenReach::visibleArea(*this).getMaxY() / scale;
    // Coordinates are scaled only here, which is why screenTop is divided by the scale: at 0.625 a
    // screen top of 50 becomes a limit of 80, and 80 is drawn at 50 again.
    const auto rect = [scale](float x0, float y0, float x1, float y1, const ccColor4F& colour) {
        ccDrawSolidRect(CCPoint(x0 * scale, y0 * scale), CCPoint(x1 * scale, y1 * scale), colour);
    };
    for (int i = 0; i < kMeters; ++i) {
        const float level = levels_[static_cast<std::size_t>(i)];
        // The lights share the bars' columns: meter 8 stands at 12 above bar 0, meter 15 at 112
        // above bar 7.
        const float x = kColumns[i % 8];
        if (i < 8) {
            // Level 0 gives height 1, and -15 gives 0.5, a top of 16 + 20 = 36. From -50 up to -29
            // a stub of 1/30 remains, which is what the formula itself gives at -29, so the bar
            // does not jump there.
            float height = level / 30.f + 1.f;
            if (level < -50.f)
                height = 0.f;
            else if (level < -29.f)
                height = 1.f / 30.f;
            ccColor4F colour = level > -1.5f ? kRed : (level > -3.f ? kYellow : kGreen);
            // The mutes begin at meter 2, hence i - 2. A muted output shows a full grey bar up to
            // 56 whatever its level.
            if (i >= 2 && mutes_[static_cast<std::size_t>(i - 2)] == 1) {
                colour = kMutedGrey;
                height = 1.f;
            }
            // No upper clamp, but a level beyond what the screen shows stops at its edge.
            const float top =
                UnitValue::toCoordinate(16.0 + 40.0 * static_cast<double>(height), 16.f, screenTop).value_or(16.f);
            rect(x, 16.f, x + 6.f, top, colour);
        } else if (i < 10) {
            rect(x, 61.f, x + 6.f, 67.f, level == 1.f ? kRed : kBlack);
        } else {
            const ccColor4F colour =
                level == 0.f ? kGreen : (level == 1.f ? kYellow : (level == 2.f ? kRed : kUnlit));
            rect(x, 61.f, x + 6.f, 67.f, colour);
        }
    }
}

#include "graphs/FilterSet.h"

#include "graphs/BiquadDesign.h"
#include "graphs/BiquadMagnitude.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr BiquadCoefficients kFlat{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};

// Whether the design gives a section a graph can draw (into `out`): the
// shape's own, not the flat stand-in, and stable. Past what single precision
// holds (some hundred dB of gain) a shape's poles fall on or outside the unit
// circle, and its levels mean nothing.
bool drawable(const FilterSet::Design& d, BiquadCoefficients& out)
{
    if (!designBiquad(d.frequency, d.gain, d.width, FilterSet::kSampleRate, d.shape, out))
        return false;
    const double a1 = -static_cast<double>(out.negA1);
    const double a2 = -static_cast<double>(out.negA2);
    return std::fabs(a2) < 1.0 && std::fabs(a1) < 1.0 + a2;
}

// Values past these are beyond every shape's reach (10^(1000/20) overflows a
// float) or too narrow to show on any graph: a search starts no farther out.
constexpr float kFarthestGain = 1000.0f; // dB
constexpr float kFarthestWidth = 1.0e6f;
// Where the search stops: closer than any graph can show.
constexpr float kNearEnough = 1.0e-3f;

// The value nearest `target` on the way from `start` for which `holds` is
// true, given that it holds at `start`: a bisection between the two, from the
// start's side (a shape may fail again close to it, past a range it takes).
template <class Holds>
float nearestHolding(float start, float target, const Holds& holds)
{
    float good = start;
    float bad = target;
    while (std::fabs(bad - good) > kNearEnough) {
        const float middle = good + (bad - good) / 2.0f;
        if (middle == good || middle == bad)
            break;
        if (holds(middle))
            good = middle;
        else
            bad = middle;
    }
    return good;
}

// Moves a design beyond its shape's reach to the nearest values the shape
// draws: first the width, at a level band, then the gain. False when nothing
// is near: a gain that is no number, a width at or below 0.
bool nearestDrawable(FilterSet::Design& design)
{
    if (std::isnan(design.gain))
        return false;
    BiquadCoefficients trial;
    FilterSet::Design level = design;
    level.gain = 0.0f;
    const auto levelAt = [&](float width) {
        level.width = width;
        return drawable(level, trial);
    };
    if (!levelAt(design.width)) {
        constexpr float kPlainWidth = 1.0f;
        if (!(design.width > 0.0f) || !levelAt(kPlainWidth))
            return false;
        design.width = nearestHolding(kPlainWidth, std::min(design.width, kFarthestWidth), levelAt);
    }
    FilterSet::Design trialDesign = design;
    const float farthest = std::min(std::max(design.gain, -kFarthestGain), kFarthestGain);
    design.gain = nearestHolding(0.0f, farthest, [&](float gain) {
        trialDesign.gain = gain;
        return drawable(trialDesign, trial);
    });
    return true;
}

float heldTo(float value, const FilterSet::FrequencySpan& span)
{
    if (value < span.lowest)
        return span.lowest;
    if (value > span.highest)
        return span.highest;
    return value;
}

} // namespace

FilterShape FilterSet::shapeFor(int designMode, int bandType)
{
    if (designMode == 3) {
        return FilterShape::PeakingHWL;
    }
    if (designMode < 0 || designMode > 2 || bandType < 0 || bandType > 2) {
        return FilterShape::Flat;
    }
    static constexpr FilterShape kShapes[3][3] = {
        {FilterShape::PeakingTorva, FilterShape::LowShelfVemrix, FilterShape::HighShelfVemrix},
        {FilterShape::PeakingVemrix, FilterShape::LowShelfVemrix, FilterShape::HighShelfVemrix},
        {FilterShape::PeakingBrenvo, FilterShape::LowShelfBrenvo, FilterShape::HighShelfBrenvo},
    };
    return kShapes[designMode][bandType];
}

FilterSet::Design FilterSet::designOf(int bandIndex) const
{
    const FilterBand& band = bands.at(static_cast<std::size_t>(bandIndex));
    const float width = static_cast<float>(band.type == 0 ? band.q : band.slope);
    const float gain = width == 0.0f ? 0.0f : static_cast<float>(band.gain);
    return {static_cast<float>(band.frequency), gain, width, shapeFor(designMode, band.type)};
}

void FilterSet::computeCoefficients(int bandIndex, FrequencySpan shown)
{
    Design design = designOf(bandIndex);
    design.frequency = heldTo(design.frequency, shown);
    if (drawable(design, coefficients))
        return;
    if (!nearestDrawable(design) || !drawable(design, coefficients))
        coefficients = kFlat;
}

float FilterSet::magnitudeDb(float frequency) const
{
    return biquadMagnitudeDb(coefficients, frequency, kSamplePeriod);
}

/*
 * Expands each filter shape into a flat list of design parameters by nesting loops over frequency,
 * width and gain. Two per-shape switches steer the expansion: one picks the widths, the other
 * decides whether gain is varied at all. A separate helper turns one design's frequency into the
 * points at which its response can be evaluated. Nothing is shared between calls, so they may come
 * in any order.
 */
#pragma once

// The table of designs the biquad tests walk: every shape over the frequencies,
// gains and widths (Q or slope, by shape) that the equaliser graphs meet, plus
// the extremes around them.

#include "graphs/FilterShape.h"

#include <cmath>
#include <vector>

namespace biquadref {

struct DesignCase {
    FilterShape shape;
    float hz;
    float gainDb;
    float width;
};

inline bool usesGain(FilterShape shape)
{
    switch (shape) {
    case FilterShape::Peaking:
    case FilterShape::PeakingVemrix:
    case FilterShape::Bandpass:
    case FilterShape::LowShelf1:
    case FilterShape::LowShelf2:
    case FilterShape::LowShelfVemrix:
    case FilterShape::HighShelf1:
    case FilterShape::HighShelf2:
    case FilterShape::HighShelfVemrix:
    case FilterShape::PeakingHWL:
    case FilterShape::PeakingBrenvo:
    case FilterShape::PeakingTorva:
    case FilterShape::LowShelfBrenvo:
    case FilterShape::HighShelfBrenvo:
        return true;
    // A shape missing from the list above lands here without an error and is then generated at 0
    // dB only, so a new shape with gain must be added there.
    default:
        return false;
    }
}

inline std::vector<float> widthsFor(FilterShape shape)
{
    switch (shape) {
    case FilterShape::LowShelf2:
    case FilterShape::HighShelf2:
        return {0.3f, 0.5f, 0.707f, 1.0f, 1.5f, 2.0f, 4.0f};
    case FilterShape::LowShelfVemrix:
    case FilterShape::HighShelfVemrix:
        return {0.5f, 1.0f, 3.0f, 6.0f, 12.0f, 18.0f, 24.0f, 29.0f};
    case FilterShape::LowShelfBrenvo:
    case FilterShape::HighShelfBrenvo:
        return {0.6f, 1.0f, 3.0f, 6.0f, 12.0f, 18.0f, 24.0f};
    // Shapes with no list of their own get these 12 widths, LowShelf1 and HighShelf1 among them.
    default:
        return {0.1f, 0.2f, 0.3f, 0.5f, 0.707f, 1.0f, 2.0f, 4.0f, 7.0f, 10.0f, 16.0f, 30.0f};
    }
}

inline std::vector<DesignCase> designCases()
{
    static const float kFrequencies[] = {20.0f,  31.5f,  50.0f,   80.0f,   100.0f,  160.0f,  315.0f,
                                         1000.0f, 2500.0f, 6300.0f, 12000.0f, 16000.0f, 20000.0f, 22000.0f};
    static const float kGains[] = {-15.0f, -12.0f, -6.0f, -5.99f, -3.0f, -0.5f, 0.0f,
                                   0.5f,   3.0f,   5.99f, 6.0f,   12.0f, 15.0f};
    std::vector<DesignCase> cases;
    // The cast relies on the enumerators running from 0 to kFilterShapeCount - 1 without gaps.
    for (int n = 0; n < kFilterShapeCount; ++n) {
        const auto shape = static_cast<FilterShape>(n);
        for (float hz : kFrequencies) {
            for (float width : widthsFor(shape)) {
                // One case per frequency and width is enough here: 14 * 12 = 168 for a
                // default-width shape, against 168 * 13 gains = 2184 when gain counts.
                if (!usesGain(shape)) {
                    cases.push_back({shape, hz, 0.0f, width});
                    continue;
                }
                for (float gain : kGains) {
                    cases.push_back({shape, hz, gain, width});
                }
            }
        }
    }
    return cases;
}

// The graphs' own frequency grid (20 Hz to 22 kHz in 200 logarithmic steps)
// plus the design frequency itself.
inline std::vector<double> evaluationFrequencies(double designHz)
{
    std::vector<double> hz;
    // Both ends are included, giving 201 points: j = 0 yields 20 Hz, j = 100 about 663 Hz, j = 200
    // 22000 Hz.
    for (int j = 0; j <= 200; ++j) {
        hz.push_back(20.0 * std::pow(1100.0, j / 200.0));
    }
    // Appended last, so the list is not in ascending order, and a design at 20 Hz appears twice.
    hz.push_back(designHz);
    return hz;
}

} // namespace biquadref

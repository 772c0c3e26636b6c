#pragma once

#include "graphs/BiquadCoefficients.h"
#include "graphs/FilterBand.h"
#include "graphs/FilterShape.h"

#include <array>

// A bank of equaliser bands held by value inside a graph. The graph writes the
// bands and the design mode, then designs one band at a time into
// `coefficients` and reads its magnitude.
struct FilterSet {
    static constexpr int kMaxBands = 12;
    static constexpr float kSampleRate = 48000.0f;
    static constexpr float kSamplePeriod = 1.0f / 48000.0f;

    // What a band is designed from, at single precision.
    struct Design {
        float frequency;
        float gain;
        float width; // the Q of a bell, the slope of a shelf
        FilterShape shape;
    };

    // Design mode 0..3 and band type 0 (bell), 1 (low shelf), 2 (high shelf) to
    // the unit's shape. Anything the unit does not define is drawn flat.
    static FilterShape shapeFor(int designMode, int bandType);

    // The design of band `bandIndex` (0..kMaxBands-1): a band whose width is 0
    // is designed with gain 0.
    Design designOf(int bandIndex) const;
    // Designs band `bandIndex` into `coefficients`.
    void computeCoefficients(int bandIndex);

    // Magnitude in dB of `coefficients` at the given frequency.
    float magnitudeDb(float frequency) const;

    int designMode = 0;
    BiquadCoefficients coefficients;
    int bandCount = 0;
    std::array<FilterBand, kMaxBands> bands{};
};

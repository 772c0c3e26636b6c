#pragma once

#include "graphs/BiquadCoefficients.h"
#include "graphs/FilterBand.h"
#include "graphs/FilterShape.h"

#include <array>
#include <limits>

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

    // The frequencies a graph shows (its x axis), in Hz.
    struct FrequencySpan {
        float lowest;
        float highest;
    };
    static constexpr FrequencySpan kEveryFrequency{-std::numeric_limits<float>::infinity(),
                                                   std::numeric_limits<float>::infinity()};

    // The design of band `bandIndex` (0..kMaxBands-1): a band whose width is 0
    // is designed with gain 0.
    Design designOf(int bandIndex) const;
    // Designs band `bandIndex` into `coefficients`. A value the shape cannot
    // compute is designed at the nearest value it can, so that a band is drawn
    // where its handle is: a frequency outside `shown` at the nearer end of
    // it (where a graph holds the handle), a positive width beyond the shape's
    // reach at the nearest width it takes, then a gain beyond its reach at
    // the nearest gain it computes. A value that is no number, and a width at
    // or below 0, have no nearest value: such a band is flat.
    void computeCoefficients(int bandIndex, FrequencySpan shown = kEveryFrequency);

    // Magnitude in dB of `coefficients` at the given frequency.
    float magnitudeDb(float frequency) const;

    int designMode = 0;
    BiquadCoefficients coefficients;
    int bandCount = 0;
    std::array<FilterBand, kMaxBands> bands{};
};

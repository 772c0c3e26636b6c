#pragma once

// One crossover band as the crossover graph sees it: a high-pass and a
// low-pass filter with their corner frequencies, a gain and a polarity. The
// graph's bound values write straight into the fields; the control pointers
// are the bound values (owned by the graph) through which drags are sent.

#include "widgets/AC2GuiSVUnits.h"

struct CrossoverBand {
    // The corner frequencies that switch a filter off.
    static constexpr float kHighPassOff = 15.9f;
    static constexpr float kLowPassOff = 20100.0f;

    int hpType = 0;              // 0..7 Butterworth 6..48 dB/oct, 8..11 Linkwitz-Riley 12..48
    float hpFrequency = 20.0f;   // Hz
    AC2GuiSVUnits<float>* hpFrequencyControl = nullptr;
    int lpType = 0;
    float lpFrequency = 20000.0f; // Hz
    AC2GuiSVUnits<float>* lpFrequencyControl = nullptr;
    float gain = 20.0f;           // dB
    AC2GuiSVUnits<float>* gainControl = nullptr;
    int polarity = 0;             // 0 normal, any other value inverted
};

#pragma once

// The designer's shape numbers. The numbers are fixed: the design modes map
// band types onto them, and values outside 0..23 are passed through unchanged.
enum class FilterShape : int {
    Peaking = 0,
    PeakingVemrix = 1,
    Bandpass = 2,
    Notch = 3,
    Lowpass1 = 4,
    Lowpass2 = 5,
    LowpassResonant = 6,
    Highpass1 = 7,
    Highpass2 = 8,
    HighpassResonant = 9,
    LowShelf1 = 10,
    LowShelf2 = 11,
    LowShelfVemrix = 12,
    HighShelf1 = 13,
    HighShelf2 = 14,
    HighShelfVemrix = 15,
    Allpass1 = 16,
    Allpass2 = 17,
    PeakingHWL = 18,
    Flat = 19,
    PeakingBrenvo = 20,
    PeakingTorva = 21,
    LowShelfBrenvo = 22,
    HighShelfBrenvo = 23,
};

constexpr int kFilterShapeCount = 24;

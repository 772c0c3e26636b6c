#pragma once

// One band of the real-time analyser graph: its level and the peak held
// above it, in dB, and how long the peak has been held (seconds of drawn
// frames).
struct RTABand {
    float level = -60.0f;
    float peak = -60.0f;
    float holdTime = 0.0f;
};

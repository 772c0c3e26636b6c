#pragma once

// One second-order section as the unit runs it: a0 is 1 and the two feedback
// terms are stored negated, so that
//   y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + negA1 y[n-1] + negA2 y[n-2].
struct BiquadCoefficients {
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float negA1 = 0.0f;
    float negA2 = 0.0f;
};

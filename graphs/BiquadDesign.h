#pragma once

#include "graphs/BiquadCoefficients.h"
#include "graphs/FilterShape.h"

// Designs one section in single precision, the way the unit itself does, so
// that a drawn curve is the curve the unit realises. The width is the Q of the
// bell, notch, band-pass, resonant and second-order all-pass shapes and the
// slope of the shelves LowShelf2, LowShelfVemrix, HighShelf2, HighShelfVemrix,
// LowShelfBrenvo and HighShelfBrenvo; the other shapes ignore it.
//
// A shape outside 0..23 leaves `out` untouched. Every other call writes a
// finite section: a width at or below 0 or outside the range where the shape's
// formula holds, or any coefficient that comes out NaN or infinite, gives the
// flat section (1, 0, 0, 0, 0). True when `out` holds the shape's own section,
// false when it holds that flat stand-in or was left untouched.
bool designBiquad(float frequency, float gainDb, float width, float sampleRate, FilterShape shape,
                  BiquadCoefficients& out);

// H(s) = (a s^2 + b s + c) / (d s^2 + e s + f) under the plain bilinear
// transform s = 2 rate (1 - 1/z) / (1 + 1/z), without pre-warping.
void bilinearTransform(float a, float b, float c, float d, float e, float f, float rate,
                       BiquadCoefficients& out);

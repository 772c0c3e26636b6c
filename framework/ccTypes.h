/*
 * Defines aggregates without constructors, so braces fill them in field order and the small inline
 * makers are shorthand for that. Colours exist as bytes (0 to 255) and as floats (nominally 0 to
 * 1), with conversions both ways. Position, byte colour and texture coordinate nest into a vertex,
 * and four vertices into a quad.
 */
#pragma once

// Plain value types shared by drawing code: colours, vertices, blend and
// texture parameters, text alignments.

#include "framework/CCGL.h"
#include "framework/CCPlatformMacros.h"

NS_CC_BEGIN

struct ccColor3B {
    GLubyte r, g, b;
};
inline bool operator==(const ccColor3B& a, const ccColor3B& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
inline bool operator!=(const ccColor3B& a, const ccColor3B& b) { return !(a == b); }
inline ccColor3B ccc3(GLubyte r, GLubyte g, GLubyte b) { return ccColor3B{r, g, b}; }

struct ccColor4B {
    GLubyte r, g, b, a;
};
inline bool operator==(const ccColor4B& x, const ccColor4B& y)
{
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
inline ccColor4B ccc4(GLubyte r, GLubyte g, GLubyte b, GLubyte a) { return ccColor4B{r, g, b, a}; }

struct ccColor4F {
    GLfloat r, g, b, a;
};
inline ccColor4F ccc4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { return ccColor4F{r, g, b, a}; }
// The source has no alpha, so the result is opaque.
inline ccColor4F ccc4FFromccc3B(ccColor3B c) { return ccColor4F{c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f}; }
inline ccColor4F ccc4FFromccc4B(ccColor4B c) { return ccColor4F{c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }
inline ccColor4B ccc4BFromccc4F(ccColor4F c)
{
    // Clamps before the cast, since converting a float outside the byte range is undefined; adding
    // 0.5 turns truncation into rounding. 0.5 gives 127.5 + 0.5 = 128, and byte 127 survives the
    // trip to float and back.
    auto byte = [](GLfloat v) { return static_cast<GLubyte>(v <= 0.f ? 0 : v >= 1.f ? 255 : v * 255.f + 0.5f); };
    return ccColor4B{byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// A const at namespace scope has internal linkage, so each source file that includes this header
// gets its own copy without duplicate symbols.
const ccColor3B ccWHITE = {255, 255, 255};
const ccColor3B ccYELLOW = {255, 255, 0};
const ccColor3B ccBLUE = {0, 0, 255};
const ccColor3B ccGREEN = {0, 255, 0};
const ccColor3B ccRED = {255, 0, 0};
const ccColor3B ccMAGENTA = {255, 0, 255};
const ccColor3B ccBLACK = {0, 0, 0};
const ccColor3B ccORANGE = {255, 127, 0};
const ccColor3B ccGRAY = {166, 166, 166};

struct ccVertex2F {
    GLfloat x, y;
};
struct ccTex2F {
    GLfloat u, v;
};

// One vertex of a drawn quad: position in points, colour, texture coordinate.
struct ccV2F_C4B_T2F {
    // With 4-byte floats the fields start at bytes 0, 8 and 12 and a vertex takes 20 bytes;
    // reordering them changes that layout.
    ccVertex2F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};

// Corners: bottom left, bottom right, top left, top right.
struct ccV2F_C4B_T2F_Quad {
    // This order suits a triangle strip: bl, br, tl, then br, tl, tr.
    ccV2F_C4B_T2F bl, br, tl, tr;
};

struct ccBlendFunc {
    GLenum src;
    GLenum dst;
};
inline bool operator==(const ccBlendFunc& a, const ccBlendFunc& b) { return a.src == b.src && a.dst == b.dst; }
inline bool operator!=(const ccBlendFunc& a, const ccBlendFunc& b) { return !(a == b); }

// Premultiplied images (sprites, labels).
const ccBlendFunc kCCBlendFuncPremultiplied = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
// Straight alpha (colour layers, drawing primitives).
const ccBlendFunc kCCBlendFuncStraight = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
// The same factors as kCCBlendFuncPremultiplied.
#define CC_BLEND_SRC GL_ONE
#define CC_BLEND_DST GL_ONE_MINUS_SRC_ALPHA

struct ccTexParams {
    GLuint minFilter;
    GLuint magFilter;
    GLuint wrapS;
    GLuint wrapT;
};

enum CCTextAlignment {
    kCCTextAlignmentLeft,
    kCCTextAlignmentCenter,
    kCCTextAlignmentRight,
};

enum CCVerticalTextAlignment {
    kCCVerticalTextAlignmentTop,
    kCCVerticalTextAlignmentCenter,
    kCCVerticalTextAlignmentBottom,
};

NS_CC_END

#pragma once

// The graphs draw their fills, bars and strips with OpenGL state of their
// own: a program from the shader cache, vertex arrays and triangle strips,
// line smoothing and widths, their own blending. All of it goes through the
// render backend (CCRenderBackend::drawArrays and the state setters), which
// keeps it in its place in the frame; under the recording backend of the
// headless tests the arrays are recorded (a one-colour strip as a
// triangle-strip primitive, a strip with a colour per vertex as one quad per
// pair of vertex pairs) and the state calls are dropped. Positions are in the
// drawing node's space, as for the ccDraw functions.
//
// Threads: main thread only, inside a node's draw().

#include "framework/CCGeometry.h"
#include "framework/ccTypes.h"

namespace cocos2d {
class CCGLProgram;
}

class GraphGL {
public:
    // A vertex of a strip with a colour per vertex.
    struct ColoredVertex {
        cocos2d::ccVertex2F position;
        cocos2d::ccColor4B color;
    };

    GraphGL() = delete;

    // True when the director draws with OpenGL (a window), false under the
    // recording backend.
    static bool isOpenGL();

    static void enable(GLenum capability);
    static void disable(GLenum capability);
    static void hint(GLenum target, GLenum mode);
    static void blendFunc(GLenum source, GLenum destination);
    static void lineWidth(float width);

    // A triangle strip in one colour, with the program "ShaderPosition_uColor"
    // and its colour uniform; positions only.
    static void drawStrip(cocos2d::CCGLProgram* program, int colorLocation, const cocos2d::ccVertex2F* points,
                          unsigned count, const cocos2d::ccColor4F& color);
    // A triangle strip of vertex pairs with a colour per vertex, with the
    // program "ShaderPositionColor".
    static void drawColoredStrip(cocos2d::CCGLProgram* program, const ColoredVertex* vertices, unsigned count);
    // Independent segments (pairs of points) or, when `connected`, one line
    // through all points, in one colour, at the line width and smoothing set
    // before; through the framework's primitives, as ccDrawLine draws.
    static void drawLines(const cocos2d::CCPoint* points, unsigned count, const cocos2d::ccColor4F& color,
                          bool connected);
};

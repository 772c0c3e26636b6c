#pragma once

// Where every framework draw goes. Two implementations: CCGLBackend draws
// with OpenGL 2.1, CCRecordingBackend keeps a list of what would have been
// drawn so that drawing code can be tested without a GL context.
//
// Positions handed to the backend are world coordinates in points (the node
// transforms are applied on the CPU through the matrix stack kept here).
// Sprites' quads may be batched: a batch is flushed before anything else
// reaches the GPU, and before and after any node's own draw() code (see
// beginCustomDraw).
//
// Draw() code sets its OpenGL state (capabilities, blending, line width) and
// draws its arrays through the backend too, never with OpenGL itself: a
// backend may keep the whole frame as a list and send it only when it differs
// from the frame shown last (CCGLBackend does), and a call past it would land
// outside that list.
//
// Threads: main thread only.

#include "framework/CCAffineTransform.h"
#include "framework/CCGeometry.h"
#include "framework/ccTypes.h"

#include <string>
#include <utility>
#include <vector>

NS_CC_BEGIN

enum class CCPrimitiveMode { Points, Lines, LineStrip, LineLoop, Triangles, TriangleStrip, TriangleFan };

// The part of the window the design area maps to.
struct CCViewportInfo {
    // Viewport in drawable pixels, origin bottom left (may start below 0 when cropped).
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;
    // The design area the viewport shows, in points.
    float designWidth = 0.f, designHeight = 0.f;
    // Size of the drawable in pixels (for reading back and clearing).
    int drawableWidth = 0, drawableHeight = 0;
};

// Vertex attribute slots of the framework's programs.
enum {
    kCCVertexAttrib_Position = 0,
    kCCVertexAttrib_Color = 1,
    kCCVertexAttrib_TexCoords = 2,
};
// The vertex arrays of draw() code (drawArrays): two floats of position, or
// two floats of position followed by four bytes of colour (normalised).
enum class CCVertexLayout { Position, PositionColor };

enum {
    kCCVertexAttribFlag_None = 0,
    kCCVertexAttribFlag_Position = 1 << 0,
    kCCVertexAttribFlag_Color = 1 << 1,
    kCCVertexAttribFlag_TexCoords = 1 << 2,
    kCCVertexAttribFlag_PosColorTex = kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color | kCCVertexAttribFlag_TexCoords,
};

class CCRenderBackend {
public:
    enum class Kind { Recording, OpenGL };

    CCRenderBackend();
    CCRenderBackend(const CCRenderBackend&) = delete;
    CCRenderBackend& operator=(const CCRenderBackend&) = delete;
    virtual ~CCRenderBackend();

    virtual Kind kind() const = 0;
    // Unique per backend instance; objects made with one backend (textures,
    // programs) remember it so they never hand their ids to another.
    unsigned serial() const { return m_serial; }

    // --- Frame -----------------------------------------------------------
    // Sets viewport and projection, clears, resets the matrix stack and scissor.
    virtual void beginFrame(const CCViewportInfo& viewport);
    // Flushes what is pending. True when the frame differs from the one
    // before (or the backend was invalidated since): only then has it been
    // drawn, and only then does the window need its buffers swapped.
    virtual bool endFrame() = 0;
    const CCViewportInfo& viewport() const { return m_viewport; }
    // The next frame counts as changed even when it equals the last one: the
    // window was exposed, resized or restored and lost what it showed.
    void invalidate() { m_invalidated = true; }

    // --- Textures (RGBA 8888, rows top first, premultiplied or not) --------
    virtual unsigned createTexture(int width, int height, const unsigned char* rgba) = 0;
    virtual void setTextureParameters(unsigned texture, const ccTexParams& params) = 0;
    virtual void deleteTexture(unsigned texture) = 0;

    // --- Drawing ---------------------------------------------------------
    // Texture 0 draws the vertex colours alone.
    virtual void drawQuad(unsigned texture, const ccBlendFunc& blend, const ccV2F_C4B_T2F_Quad& quad) = 0;
    // One colour, straight alpha (SRC_ALPHA, ONE_MINUS_SRC_ALPHA); lines use
    // whatever line width and smoothing the calling draw() code has set.
    virtual void drawPrimitive(CCPrimitiveMode mode, const ccVertex2F* points, unsigned count,
                               const ccColor4F& color) = 0;
    // Sends batched quads now.
    virtual void flush() = 0;

    // --- OpenGL state and arrays of draw() code ----------------------------
    // glEnable/glDisable of a capability (GL_BLEND, GL_LINE_SMOOTH), glHint,
    // glBlendFunc and glLineWidth, in their place among the frame's draws.
    virtual void setCapability(unsigned capability, bool enabled) = 0;
    virtual void setHint(unsigned target, unsigned mode) = 0;
    virtual void setBlendFunc(unsigned source, unsigned destination) = 0;
    virtual void setLineWidth(float width) = 0;
    // An array of `count` vertices in the draw() code's node space, drawn with
    // the program, uniforms and attribute arrays it has set (glDrawArrays).
    // The backend copies the vertices: they need not outlive the call.
    virtual void drawArrays(CCPrimitiveMode mode, CCVertexLayout layout, const void* vertices, unsigned count) = 0;

    // Room for `count` vertices, kept by the backend from frame to frame so that
    // drawing helpers need no allocation of their own; valid until the next call.
    ccVertex2F* scratchVertices(unsigned count);

    // A node's draw() code runs between these two: the backend flushes and
    // puts back line width 1 and no line smoothing before, and assumes nothing
    // about the GL state after (the graphs set programs, blending and
    // smoothing of their own, through the backend like every other draw).
    virtual void beginCustomDraw() = 0;
    virtual void endCustomDraw() = 0;

    // --- Clipping (rectangles in drawable pixels) --------------------------
    // Nested rectangles intersect; popScissor restores the outer one.
    void pushScissor(const CCRect& pixels);
    void popScissor();
    bool isScissorEnabled() const { return !m_scissors.empty(); }
    CCRect scissorRect() const { return m_scissors.empty() ? CCRect() : m_scissors.back(); }

    // --- Programs for draw() code (CCGLProgram) ----------------------------
    // Returns 0 and fills log when compiling or linking fails.
    virtual unsigned createProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                   const std::vector<std::pair<std::string, unsigned>>& attributes,
                                   std::string* log) = 0;
    virtual void deleteProgram(unsigned program) = 0;
    virtual int uniformLocation(unsigned program, const char* name) = 0;
    virtual void useProgram(unsigned program) = 0;
    virtual void setUniformInts(int location, const int* values, int components, int count) = 0;
    virtual void setUniformFloats(int location, const float* values, int components, int count) = 0;
    virtual void setUniformMatrix4(int location, const float* columnMajor) = 0;
    // Enables exactly the attribute arrays of the flags (kCCVertexAttribFlag_*).
    virtual void enableVertexAttribs(unsigned flags) = 0;

    // --- Transforms ------------------------------------------------------
    void pushMatrix();
    void popMatrix();
    // Applies t before the current transform (a child's transform).
    void multiplyMatrix(const CCAffineTransform& t);
    void loadIdentity();
    const CCAffineTransform& modelView() const { return m_stack.back(); }
    // Projection × model-view as a column-major 4×4, for draw() code's programs.
    void modelViewProjection(float out[16]) const;
    // Projection alone (positions already in world points).
    void projection(float out[16]) const;

protected:
    virtual void applyScissor() = 0;
    // True once after invalidate().
    bool takeInvalidation()
    {
        const bool invalidated = m_invalidated;
        m_invalidated = false;
        return invalidated;
    }

private:
    unsigned m_serial;
    bool m_invalidated = true;
    std::vector<ccVertex2F> m_scratch;
    CCViewportInfo m_viewport;
    std::vector<CCAffineTransform> m_stack;
    std::vector<CCRect> m_scissors;
};

NS_CC_END

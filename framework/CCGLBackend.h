#pragma once

// The OpenGL 2.1 (compatibility profile) render backend. Needs a current
// context (CCEGLView makes one).
//
// Sprites' quads are batched per texture and blend function and sent as one
// indexed draw. Every flush sets its own program, blend, texture and vertex
// arrays (client-side arrays, no buffer bound), so the state that draw()
// code leaves behind cannot change framework drawing.
//
// Every replay starts from one fixed OpenGL state: OpenGL's initial values
// for the program (none), blending (off, ONE/ZERO), the texture unit (0,
// nothing bound), line width and smoothing, the vertex arrays and every
// capability and hint that draw() code has ever set through the backend.
// What a frame shows so depends on its own list only, never on the frame
// replayed before it (a window exposed after steady frames shows what a
// fresh context would draw).
//
// A frame is not sent to OpenGL as it is drawn: every call between
// beginFrame and endFrame becomes an entry of the frame's command list (with
// its vertices and uniform values copied), and endFrame compares the list
// with the one of the frame shown last. Only a frame that differs, or one
// after a change of textures or programs, after invalidate() or with a
// capture requested, is replayed into OpenGL, call for call as it was made,
// and reported as needing a swap. A steady screen so costs its scene walk
// and a comparison, not a software rasteriser's frame.
//
// The programs of a start come built (CCProgramBuilder); those meant for the
// shader cache are handed over when it asks for them.
//
// Threads: main thread only, with the context current.

#include "framework/CCProgramBuilder.h"
#include "framework/CCRenderBackend.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

NS_CC_BEGIN

class CCGLBackend : public CCRenderBackend {
public:
    // `built`: the programs of startPrograms(), built beforehand (see
    // CCProgramBuilder); without them the backend builds its own two.
    explicit CCGLBackend(std::vector<CCProgramBuilder::Built> built = {});
    ~CCGLBackend() override;

    // The programs a start builds: the backend's own and the shader cache's.
    static std::vector<CCProgramSource> startPrograms();

    Kind kind() const override { return Kind::OpenGL; }
    // False when the built-in programs did not compile (message on stderr).
    bool isValid() const { return m_valid; }

    void beginFrame(const CCViewportInfo& viewport) override;
    bool endFrame() override;

    unsigned createTexture(int width, int height, const unsigned char* rgba) override;
    void setTextureParameters(unsigned texture, const ccTexParams& params) override;
    void deleteTexture(unsigned texture) override;

    void drawQuad(unsigned texture, const ccBlendFunc& blend, const ccV2F_C4B_T2F_Quad& quad) override;
    void drawPrimitive(CCPrimitiveMode mode, const ccVertex2F* points, unsigned count,
                       const ccColor4F& color) override;
    void flush() override;
    void setCapability(unsigned capability, bool enabled) override;
    void setHint(unsigned target, unsigned mode) override;
    void setBlendFunc(unsigned source, unsigned destination) override;
    void setLineWidth(float width) override;
    void drawArrays(CCPrimitiveMode mode, CCVertexLayout layout, const void* vertices, unsigned count) override;
    void beginCustomDraw() override;
    void endCustomDraw() override;

    unsigned createProgram(const std::string& vertexSource, const std::string& fragmentSource,
                           const std::vector<std::pair<std::string, unsigned>>& attributes,
                           std::string* log) override;
    void deleteProgram(unsigned program) override;
    int uniformLocation(unsigned program, const char* name) override;
    void useProgram(unsigned program) override;
    void setUniformInts(int location, const int* values, int components, int count) override;
    void setUniformFloats(int location, const float* values, int components, int count) override;
    void setUniformMatrix4(int location, const float* columnMajor) override;
    void enableVertexAttribs(unsigned flags) override;

    // Reads the whole drawable at the end of the next frame, before the swap
    // (tests); that frame is drawn even when it equals the last one. Pixels
    // are RGBA, rows bottom first.
    void requestCapture() { m_captureRequested = true; }
    const std::vector<unsigned char>& capturedPixels() const { return m_captured; }
    int capturedWidth() const { return m_capturedWidth; }
    int capturedHeight() const { return m_capturedHeight; }

protected:
    void applyScissor() override;

private:
    struct BuiltinProgram {
        unsigned program = 0;
        int mvp = -1;
        int extra = -1;  // sampler or colour uniform
    };

    // One entry of a frame's command list. Only 32-bit fields, so that two
    // lists compare byte for byte; data and size locate the entry's bytes
    // (vertices, uniform values) in the frame's data block.
    struct Command {
        std::uint32_t code = 0;
        std::uint32_t args[5] = {0, 0, 0, 0, 0};
        std::uint32_t data = 0;
        std::uint32_t size = 0;
    };
    enum Code : std::uint32_t;

    // Appends to the frame's list, or runs at once outside a frame.
    void record(Code code, std::initializer_list<std::uint32_t> args, const void* data = nullptr,
                std::size_t size = 0, const void* more = nullptr, std::size_t moreSize = 0);
    void replay();
    void execute(const Command& command, const unsigned char* data);
    // The state at the start of every replay (see the header comment).
    void resetFrameState();
    // What each node's draw() code starts from: line width 1, no smoothing,
    // no vertex array, no buffer, texture unit 0.
    void resetDrawState();
    static void remember(std::vector<unsigned>& names, unsigned name);
    void setProjection(const BuiltinProgram& program, const float* matrix);
    // The frame's projection while a list is replayed, else the current one.
    const float* replayProjection();
    void enableAttribArrays(unsigned flags);

    // Built beforehand for the shader cache, handed over when it asks.
    std::vector<std::pair<CCProgramSource, unsigned>> m_prebuilt;
    bool m_valid = false;
    bool m_inFrame = false;
    // Textures or programs were made, changed or deleted since the last frame
    // shown: the same ids may now stand for other pictures.
    bool m_resourcesChanged = true;
    std::vector<Command> m_commands;
    std::vector<unsigned char> m_data;
    std::vector<Command> m_shownCommands;
    std::vector<unsigned char> m_shownData;
    // Deleted during a frame: the frame's list may still draw them.
    std::vector<unsigned> m_deadTextures;
    std::vector<unsigned> m_deadPrograms;
    // Every capability and hint target draw() code has set, so that each
    // replay can put them back to OpenGL's initial values.
    std::vector<unsigned> m_capabilitiesSet;
    std::vector<unsigned> m_hintsSet;
    const float* m_replayProjection = nullptr;
    float m_outsideProjection[16] = {};
    BuiltinProgram m_quadProgram;
    BuiltinProgram m_colorProgram;
    GLuint m_whiteTexture = 0;

    std::vector<ccV2F_C4B_T2F> m_batch;
    std::vector<GLushort> m_indices;
    unsigned m_batchTexture = 0;
    ccBlendFunc m_batchBlend = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

    bool m_captureRequested = false;
    std::vector<unsigned char> m_captured;
    int m_capturedWidth = 0;
    int m_capturedHeight = 0;
};

NS_CC_END

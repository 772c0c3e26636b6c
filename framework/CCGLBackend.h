#pragma once

// The OpenGL 2.1 (compatibility profile) render backend. Needs a current
// context with GLEW initialised (CCEGLView makes both).
//
// Sprites' quads are batched per texture and blend function and sent as one
// indexed draw. Every flush sets its own program, blend, texture and vertex
// arrays (client-side arrays, no buffer bound), so the state that draw()
// code leaves behind cannot change framework drawing.
//
// Threads: main thread only, with the context current.

#include "framework/CCRenderBackend.h"

#include <vector>

NS_CC_BEGIN

class CCGLBackend : public CCRenderBackend {
public:
    CCGLBackend();
    ~CCGLBackend() override;

    Kind kind() const override { return Kind::OpenGL; }
    // False when the built-in programs did not compile (message on stderr).
    bool isValid() const { return m_valid; }

    void beginFrame(const CCViewportInfo& viewport) override;
    void endFrame() override;

    unsigned createTexture(int width, int height, const unsigned char* rgba) override;
    void setTextureParameters(unsigned texture, const ccTexParams& params) override;
    void deleteTexture(unsigned texture) override;

    void drawQuad(unsigned texture, const ccBlendFunc& blend, const ccV2F_C4B_T2F_Quad& quad) override;
    void drawPrimitive(CCPrimitiveMode mode, const ccVertex2F* points, unsigned count,
                       const ccColor4F& color) override;
    void flush() override;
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
    // (tests). Pixels are RGBA, rows bottom first.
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

    void resetDrawState();
    void setProjection(const BuiltinProgram& program);

    bool m_valid = false;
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

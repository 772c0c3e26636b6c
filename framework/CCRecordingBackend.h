#pragma once

// A render backend that draws nothing and keeps a list of what the frame
// would have drawn: quads, primitives, scissor changes and custom draw()
// sections, in order. Headless tests inspect it; beginFrame clears it.
// endFrame compares the list with the previous frame's, so that headless
// tests see which frames a window would have drawn. Draw() code's state
// calls are dropped; its arrays are recorded in world points: positions alone
// as a primitive, a triangle strip with a colour per vertex as one quad per
// pair of vertex pairs (the strip's two triangles are exactly a quad's).
//
// Threads: main thread only.

#include "framework/CCRenderBackend.h"

#include <map>
#include <vector>

NS_CC_BEGIN

class CCRecordingBackend : public CCRenderBackend {
public:
    struct Command {
        enum class Type { Quad, Primitive, Scissor, CustomDrawBegin, CustomDrawEnd };
        Type type = Type::Quad;
        unsigned texture = 0;              // Quad
        ccBlendFunc blend = {0, 0};        // Quad, Primitive
        CCPrimitiveMode mode = CCPrimitiveMode::Points;  // Primitive
        ccColor4F color = {0, 0, 0, 0};    // Primitive
        unsigned firstVertex = 0;          // Quad (4: bl, br, tl, tr), Primitive
        unsigned vertexCount = 0;
        bool scissorEnabled = false;       // Scissor
        CCRect scissor;                    // Scissor, in drawable pixels
    };

    struct Texture {
        int width = 0;
        int height = 0;
        ccTexParams params = {0, 0, 0, 0};
        std::vector<unsigned char> pixels;  // RGBA, rows top first, as uploaded
    };

    Kind kind() const override { return Kind::Recording; }

    void beginFrame(const CCViewportInfo& viewport) override;
    bool endFrame() override;

    unsigned createTexture(int width, int height, const unsigned char* rgba) override;
    void setTextureParameters(unsigned texture, const ccTexParams& params) override;
    void deleteTexture(unsigned texture) override;

    void drawQuad(unsigned texture, const ccBlendFunc& blend, const ccV2F_C4B_T2F_Quad& quad) override;
    void drawPrimitive(CCPrimitiveMode mode, const ccVertex2F* points, unsigned count,
                       const ccColor4F& color) override;
    void flush() override {}
    void setCapability(unsigned, bool) override {}
    void setHint(unsigned, unsigned) override {}
    void setBlendFunc(unsigned, unsigned) override {}
    void setLineWidth(float) override {}
    void drawArrays(CCPrimitiveMode mode, CCVertexLayout layout, const void* vertices, unsigned count) override;
    void beginCustomDraw() override;
    void endCustomDraw() override;

    unsigned createProgram(const std::string& vertexSource, const std::string& fragmentSource,
                           const std::vector<std::pair<std::string, unsigned>>& attributes,
                           std::string* log) override;
    void deleteProgram(unsigned program) override;
    int uniformLocation(unsigned program, const char* name) override;
    void useProgram(unsigned program) override { m_currentProgram = program; }
    void setUniformInts(int, const int*, int, int) override {}
    // A single four-float value is also taken as the colour of the next
    // one-colour array (drawArrays): draw() code sets its colour as such a
    // uniform of its program, which this backend does not run.
    void setUniformFloats(int location, const float* values, int components, int count) override;
    void setUniformMatrix4(int, const float*) override {}
    void enableVertexAttribs(unsigned flags) override { m_attribFlags = flags; }

    // --- Inspection ------------------------------------------------------
    const std::vector<Command>& commands() const { return m_commands; }
    const ccV2F_C4B_T2F& vertex(unsigned index) const { return m_vertices[index]; }
    // The smallest rectangle around a quad's or primitive's vertices, in
    // world points; empty at the origin for a command without vertices.
    CCRect bounds(const Command& command) const;
    // Quads of the frame in drawing order.
    std::vector<ccV2F_C4B_T2F_Quad> quads() const;
    // Live textures by id.
    const Texture* texture(unsigned id) const;
    std::size_t textureCount() const { return m_textures.size(); }
    unsigned currentProgram() const { return m_currentProgram; }
    unsigned attribFlags() const { return m_attribFlags; }
    // Last values set through setUniformFloats for a location.
    std::vector<float> uniformValues(int location) const;

protected:
    void applyScissor() override;

private:
    std::vector<Command> m_commands;
    std::vector<ccV2F_C4B_T2F> m_vertices;
    std::vector<Command> m_previousCommands;
    std::vector<ccV2F_C4B_T2F> m_previousVertices;
    std::vector<ccVertex2F> m_arrayPoints;
    ccColor4F m_arrayColor = {1.f, 1.f, 1.f, 1.f};
    std::map<unsigned, Texture> m_textures;
    unsigned m_nextTexture = 1;
    unsigned m_nextProgram = 1;
    std::map<std::pair<unsigned, std::string>, int> m_uniforms;
    std::map<int, std::vector<float>> m_uniformValues;
    unsigned m_currentProgram = 0;
    unsigned m_attribFlags = 0;
};

NS_CC_END

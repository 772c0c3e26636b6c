#include "framework/CCGLBackend.h"

#include "framework/ccShaders.h"

#include <cmath>
#include <cstdio>

NS_CC_BEGIN

namespace {

constexpr unsigned kMaxBatchQuads = 8192;  // indices stay within 16 bits
constexpr GLuint kMaxClearedAttribs = 8;

GLenum glMode(CCPrimitiveMode mode)
{
    switch (mode) {
    case CCPrimitiveMode::Points: return GL_POINTS;
    case CCPrimitiveMode::Lines: return GL_LINES;
    case CCPrimitiveMode::LineStrip: return GL_LINE_STRIP;
    case CCPrimitiveMode::LineLoop: return GL_LINE_LOOP;
    case CCPrimitiveMode::Triangles: return GL_TRIANGLES;
    case CCPrimitiveMode::TriangleStrip: return GL_TRIANGLE_STRIP;
    case CCPrimitiveMode::TriangleFan: return GL_TRIANGLE_FAN;
    }
    return GL_POINTS;
}

GLint toPixel(float value)
{
    return static_cast<GLint>(std::lround(value));
}

GLuint compileShader(GLenum type, const std::string& source, std::string* log)
{
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    if (log) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string text2(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, length, nullptr, text2.data());
        *log = text2.c_str();
    }
    glDeleteShader(shader);
    return 0;
}

} // namespace

CCGLBackend::CCGLBackend()
{
    m_batch.reserve(kMaxBatchQuads * 4);
    m_indices.reserve(kMaxBatchQuads * 6);
    for (unsigned q = 0; q < kMaxBatchQuads; ++q) {
        const auto base = static_cast<GLushort>(q * 4);
        // bl, br, tl and tr, br, tl
        for (GLushort i : {GLushort(0), GLushort(1), GLushort(2), GLushort(3), GLushort(2), GLushort(1)})
            m_indices.push_back(static_cast<GLushort>(base + i));
    }

    const std::vector<std::pair<std::string, unsigned>> attributes = {
        {"a_position", kCCVertexAttrib_Position},
        {"a_color", kCCVertexAttrib_Color},
        {"a_texCoord", kCCVertexAttrib_TexCoords},
    };
    std::string log;
    m_quadProgram.program = createProgram(ccPositionTextureColor_vert, ccPositionTextureColor_frag, attributes, &log);
    if (m_quadProgram.program) {
        m_quadProgram.mvp = glGetUniformLocation(m_quadProgram.program, "CC_MVPMatrix");
        m_quadProgram.extra = glGetUniformLocation(m_quadProgram.program, "CC_Texture0");
    } else {
        std::fprintf(stderr, "CCGLBackend: sprite program: %s\n", log.c_str());
    }
    m_colorProgram.program = createProgram(ccPosition_uColor_vert, ccPosition_uColor_frag, attributes, &log);
    if (m_colorProgram.program) {
        m_colorProgram.mvp = glGetUniformLocation(m_colorProgram.program, "CC_MVPMatrix");
        m_colorProgram.extra = glGetUniformLocation(m_colorProgram.program, "u_color");
    } else {
        std::fprintf(stderr, "CCGLBackend: colour program: %s\n", log.c_str());
    }
    m_valid = m_quadProgram.program != 0 && m_colorProgram.program != 0;

    const unsigned char white[4] = {255, 255, 255, 255};
    m_whiteTexture = createTexture(1, 1, white);
}

CCGLBackend::~CCGLBackend()
{
    if (m_whiteTexture)
        glDeleteTextures(1, &m_whiteTexture);
    if (m_quadProgram.program)
        glDeleteProgram(m_quadProgram.program);
    if (m_colorProgram.program)
        glDeleteProgram(m_colorProgram.program);
}

void CCGLBackend::beginFrame(const CCViewportInfo& viewport)
{
    CCRenderBackend::beginFrame(viewport);
    m_batch.clear();
    resetDrawState();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glViewport(toPixel(viewport.x), toPixel(viewport.y), toPixel(viewport.width), toPixel(viewport.height));
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void CCGLBackend::endFrame()
{
    flush();
    if (m_captureRequested) {
        m_captureRequested = false;
        const CCViewportInfo& vp = viewport();
        m_capturedWidth = vp.drawableWidth;
        m_capturedHeight = vp.drawableHeight;
        m_captured.assign(static_cast<std::size_t>(m_capturedWidth) * static_cast<std::size_t>(m_capturedHeight) * 4, 0);
        glDisable(GL_SCISSOR_TEST);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, m_capturedWidth, m_capturedHeight, GL_RGBA, GL_UNSIGNED_BYTE, m_captured.data());
    }
}

unsigned CCGLBackend::createTexture(int width, int height, const unsigned char* rgba)
{
    flush();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return texture;
}

void CCGLBackend::setTextureParameters(unsigned texture, const ccTexParams& params)
{
    if (texture == m_batchTexture)
        flush();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(params.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(params.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(params.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(params.wrapT));
}

void CCGLBackend::deleteTexture(unsigned texture)
{
    if (texture == m_batchTexture)
        flush();
    const GLuint name = texture;
    glDeleteTextures(1, &name);
}

void CCGLBackend::setProjection(const BuiltinProgram& program)
{
    float matrix[16];
    projection(matrix);
    glUseProgram(program.program);
    glUniformMatrix4fv(program.mvp, 1, GL_FALSE, matrix);
}

void CCGLBackend::drawQuad(unsigned texture, const ccBlendFunc& blend, const ccV2F_C4B_T2F_Quad& quad)
{
    if (!m_batch.empty() &&
        (texture != m_batchTexture || blend != m_batchBlend || m_batch.size() >= kMaxBatchQuads * 4))
        flush();
    m_batchTexture = texture;
    m_batchBlend = blend;
    m_batch.push_back(quad.bl);
    m_batch.push_back(quad.br);
    m_batch.push_back(quad.tl);
    m_batch.push_back(quad.tr);
}

void CCGLBackend::flush()
{
    if (m_batch.empty() || !m_valid) {
        m_batch.clear();
        return;
    }
    setProjection(m_quadProgram);
    glUniform1i(m_quadProgram.extra, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_batchTexture ? m_batchTexture : m_whiteTexture);
    glEnable(GL_BLEND);
    glBlendFunc(m_batchBlend.src, m_batchBlend.dst);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    enableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    const GLsizei stride = sizeof(ccV2F_C4B_T2F);
    const auto* base = reinterpret_cast<const unsigned char*>(m_batch.data());
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV2F_C4B_T2F, vertices));
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(ccV2F_C4B_T2F, colors));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV2F_C4B_T2F, texCoords));
    const auto quads = static_cast<GLsizei>(m_batch.size() / 4);
    glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, m_indices.data());
    m_batch.clear();
}

void CCGLBackend::drawPrimitive(CCPrimitiveMode mode, const ccVertex2F* points, unsigned count,
                                const ccColor4F& color)
{
    flush();
    if (!m_valid || count == 0)
        return;
    setProjection(m_colorProgram);
    glUniform4f(m_colorProgram.extra, color.r, color.g, color.b, color.a);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    enableVertexAttribs(kCCVertexAttribFlag_Position);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, points);
    glDrawArrays(glMode(mode), 0, static_cast<GLsizei>(count));
}

void CCGLBackend::resetDrawState()
{
    glLineWidth(1.f);
    glDisable(GL_LINE_SMOOTH);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (GLuint i = 0; i < kMaxClearedAttribs; ++i)
        glDisableVertexAttribArray(i);
    glActiveTexture(GL_TEXTURE0);
}

void CCGLBackend::beginCustomDraw()
{
    flush();
    glLineWidth(1.f);
    glDisable(GL_LINE_SMOOTH);
}

void CCGLBackend::endCustomDraw()
{
    resetDrawState();
    applyScissor();
}

void CCGLBackend::applyScissor()
{
    if (!isScissorEnabled()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const CCRect r = scissorRect();
    glEnable(GL_SCISSOR_TEST);
    glScissor(toPixel(r.getMinX()), toPixel(r.getMinY()), toPixel(r.size.width), toPixel(r.size.height));
}

unsigned CCGLBackend::createProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                    const std::vector<std::pair<std::string, unsigned>>& attributes,
                                    std::string* log)
{
    const GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexSource, log);
    if (!vertex)
        return 0;
    const GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fragment) {
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    for (const auto& [name, index] : attributes)
        glBindAttribLocation(program, index, name.c_str());
    glLinkProgram(program);
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (log) {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            std::string text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
            glGetProgramInfoLog(program, length, nullptr, text.data());
            *log = text.c_str();
        }
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

void CCGLBackend::deleteProgram(unsigned program)
{
    glDeleteProgram(program);
}

int CCGLBackend::uniformLocation(unsigned program, const char* name)
{
    return glGetUniformLocation(program, name);
}

void CCGLBackend::useProgram(unsigned program)
{
    glUseProgram(program);
}

void CCGLBackend::setUniformInts(int location, const int* values, int components, int count)
{
    switch (components) {
    case 1: glUniform1iv(location, count, values); break;
    case 2: glUniform2iv(location, count, values); break;
    case 3: glUniform3iv(location, count, values); break;
    case 4: glUniform4iv(location, count, values); break;
    default: break;
    }
}

void CCGLBackend::setUniformFloats(int location, const float* values, int components, int count)
{
    switch (components) {
    case 1: glUniform1fv(location, count, values); break;
    case 2: glUniform2fv(location, count, values); break;
    case 3: glUniform3fv(location, count, values); break;
    case 4: glUniform4fv(location, count, values); break;
    default: break;
    }
}

void CCGLBackend::setUniformMatrix4(int location, const float* columnMajor)
{
    glUniformMatrix4fv(location, 1, GL_FALSE, columnMajor);
}

void CCGLBackend::enableVertexAttribs(unsigned flags)
{
    const GLuint slots[3] = {kCCVertexAttrib_Position, kCCVertexAttrib_Color, kCCVertexAttrib_TexCoords};
    for (unsigned i = 0; i < 3; ++i) {
        if (flags & (1u << i))
            glEnableVertexAttribArray(slots[i]);
        else
            glDisableVertexAttribArray(slots[i]);
    }
}

NS_CC_END

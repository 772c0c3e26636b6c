/*
 * Turns draw calls into a list of small fixed-size commands plus one block of copied bytes, and
 * plays that list into OpenGL when a frame ends. drawQuad gathers sprites in m_batch until flush
 * makes them one kQuads command; the other draw and state calls go straight to record, which
 * appends inside a frame and executes at once outside one. endFrame compares the finished list
 * with the one shown last and, if needed, replays it through execute, which turns each command
 * back into OpenGL calls. Textures and programs are created at once, while deletions made inside a
 * frame wait for its end. beginFrame has to open each list, because its command carries the
 * projection that later draws in the list read.
 */
#include "framework/CCGLBackend.h"

#include "framework/ccShaders.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

NS_CC_BEGIN

namespace {

// Each quad has four corners, so a full batch has 8192 * 4 = 32768 vertices and its highest index
// is 32767. Both the index table built in the constructor and the limit in drawQuad depend on this
// number.
constexpr unsigned kMaxBatchQuads = 8192;  // indices stay within 16 bits
// resetDrawState switches off attribute slots 0 to 7; an array enabled in a higher slot would stay
// on.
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
    // Reached only by a value outside the enumeration, which the switch itself does not rule out
    // because the mode is cast back from a stored integer.
    return GL_POINTS;
}

// A command holds only 32-bit integers, so a float travels as its bit pattern and floatOf restores
// it exactly: 1.0 is stored as 0x3F800000. memcpy does this without breaking the aliasing rules.
std::uint32_t bitsOf(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float floatOf(std::uint32_t bits)
{
    float value = 0.f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Rounds to the nearest pixel, halves away from zero: 2.5 gives 3 and -2.5 gives -3. Callers store
// the result as an unsigned argument and execute casts it back, so a negative position such as -3
// comes through unchanged.
GLint toPixel(float value)
{
    return static_cast<GLint>(std::lround(value));
}

} // namespace

// The comment beside each code gives the order of its arguments and payload. The recording method
// and the matching case in execute must agree on it, and a command has room for at most five
// arguments.
enum CCGLBackend::Code : std::uint32_t {
    kBeginFrame,        // viewport x, y, width, height; data: the projection
    kQuads,             // texture, blend source, blend destination; data: vertices
    kPrimitive,         // mode; data: colour, then points
    kScissor,           // enabled, x, y, width, height
    kCustomDrawBegin,
    kCustomDrawEnd,
    kUseProgram,        // program
    kUniformInts,       // location, components, count; data: values
    kUniformFloats,     // location, components, count; data: values
    kUniformMatrix,     // location; data: 16 floats
    kAttribArrays,      // flags
    kCapability,        // capability, enabled
    kHint,              // target, mode
    kBlendFunc,         // source, destination
    kLineWidth,         // width (float bits)
    kArrays,            // mode, layout, count; data: vertices
    kTextureParameters, // texture, min, mag, wrap s, wrap t
    kDeleteTexture,     // texture
    kDeleteProgram,     // program
};

// The order is a contract with the constructor, which pairs built[i] with entry i: 0 draws quads,
// 1 draws primitives, and the rest wait in m_prebuilt. Entries 1 and 3 share their shaders but
// list different attributes; they are separate programs, since one stays with the backend and the
// other is given away.
std::vector<CCProgramSource> CCGLBackend::startPrograms()
{
    const std::vector<std::pair<std::string, unsigned>> all = {
        {"a_position", kCCVertexAttrib_Position},
        {"a_color", kCCVertexAttrib_Color},
        {"a_texCoord", kCCVertexAttrib_TexCoords},
    };
    // The backend's own two, then the shader cache's (with the attributes
    // it binds), which the first screen with a graph asks for.
    return {
        {ccPositionTextureColor_vert, ccPositionTextureColor_frag, all},
        {ccPosition_uColor_vert, ccPosition_uColor_frag, all},
        {ccPositionColor_vert, ccPositionColor_frag, {all[0], all[1]}},
        {ccPosition_uColor_vert, ccPosition_uColor_frag, {all[0]}},
    };
}

CCGLBackend::CCGLBackend(std::vector<CCProgramBuilder::Built> built)
{
    // The batch grows to what the screens draw (kept from frame to frame);
    // reserving the largest batch up front would hold 640 KiB for nothing.
    m_indices.reserve(kMaxBatchQuads * 6);
    // The table covers the largest batch once, and a smaller batch uses just its beginning. Quad 0
    // gives 0, 1, 2, 3, 2, 1 and quad 1 gives 4, 5, 6, 7, 6, 5, so the corners must be stored in
    // the order drawQuad pushes them.
    for (unsigned q = 0; q < kMaxBatchQuads; ++q) {
        const auto base = static_cast<GLushort>(q * 4);
        // bl, br, tl and tr, br, tl
        for (GLushort i : {GLushort(0), GLushort(1), GLushort(2), GLushort(3), GLushort(2), GLushort(1)})
            m_indices.push_back(static_cast<GLushort>(base + i));
    }

    std::vector<CCProgramSource> sources = startPrograms();
    // A list of another length, including the empty default, cannot be matched to the sources by
    // position. Its programs are deleted here because the backend has taken them over and would
    // otherwise lose their ids.
    if (built.size() != sources.size()) {
        for (const CCProgramBuilder::Built& program : built) {
            if (program.program)
                glDeleteProgram(program.program);
        }
        // Only the backend's own two now; the others when they are asked for.
        built.assign(2, {});
    }
    // Builds only what has neither a program nor a log. An entry with a log has already failed
    // once, so it is not tried again and its message is printed below.
    for (std::size_t i = 0; i < 2; ++i) {
        if (built[i].program == 0 && built[i].log.empty())
            built[i].program = CCProgramBuilder::build(sources[i], &built[i].log);
    }
    m_quadProgram.program = built[0].program;
    m_colorProgram.program = built[1].program;
    // Does nothing after the fallback above, where built has just two entries; createProgram then
    // compiles the other programs on request.
    for (std::size_t i = 2; i < built.size(); ++i) {
        if (built[i].program)
            m_prebuilt.emplace_back(std::move(sources[i]), built[i].program);
    }
    if (m_quadProgram.program) {
        m_quadProgram.mvp = glGetUniformLocation(m_quadProgram.program, "CC_MVPMatrix");
        m_quadProgram.extra = glGetUniformLocation(m_quadProgram.program, "CC_Texture0");
    } else {
        std::fprintf(stderr, "CCGLBackend: sprite program: %s\n", built[0].log.c_str());
    }
    if (m_colorProgram.program) {
        m_colorProgram.mvp = glGetUniformLocation(m_colorProgram.program, "CC_MVPMatrix");
        m_colorProgram.extra = glGetUniformLocation(m_colorProgram.program, "u_color");
    } else {
        std::fprintf(stderr, "CCGLBackend: colour program: %s\n", built[1].log.c_str());
    }
    // Without both programs, flush throws its quads away and drawPrimitive records nothing. The
    // calls that node drawing code makes with its own programs are still recorded.
    m_valid = m_quadProgram.program != 0 && m_colorProgram.program != 0;

    // Quads drawn with texture id 0 sample this single white pixel, so the quad program shows
    // their plain vertex colours.
    const unsigned char white[4] = {255, 255, 255, 255};
    m_whiteTexture = createTexture(1, 1, white);
}

CCGLBackend::~CCGLBackend()
{
    // Only programs nobody asked for are left here; those handed out by createProgram belong to
    // their callers and are not deleted.
    for (const auto& entry : m_prebuilt)
        glDeleteProgram(entry.second);
    // The two deferred lists hold something here only when the backend is destroyed between
    // beginFrame and endFrame.
    for (const unsigned texture : m_deadTextures) {
        const GLuint name = texture;
        glDeleteTextures(1, &name);
    }
    for (const unsigned program : m_deadPrograms)
        glDeleteProgram(program);
    if (m_whiteTexture)
        glDeleteTextures(1, &m_whiteTexture);
    if (m_quadProgram.program)
        glDeleteProgram(m_quadProgram.program);
    if (m_colorProgram.program)
        glDeleteProgram(m_colorProgram.program);
}

// Takes at most five arguments, as nothing checks the length. Those not given stay zero, so equal
// calls make byte-equal commands. The second block lands directly behind the first: drawPrimitive
// uses this to put a 16-byte colour before its points without building a joined buffer.
void CCGLBackend::record(Code code, std::initializer_list<std::uint32_t> args, const void* data, std::size_t size,
                         const void* more, std::size_t moreSize)
{
    Command command;
    command.code = code;
    std::size_t i = 0;
    for (const std::uint32_t arg : args)
        command.args[i++] = arg;
    // Offsets stay 4-aligned (every payload is 32-bit values or whole
    // vertices), so replay hands OpenGL aligned arrays.
    command.data = static_cast<std::uint32_t>(m_data.size());
    command.size = static_cast<std::uint32_t>(size + moreSize);
    if (size > 0) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        m_data.insert(m_data.end(), bytes, bytes + size);
    }
    if (moreSize > 0) {
        const auto* bytes = static_cast<const unsigned char*>(more);
        m_data.insert(m_data.end(), bytes, bytes + moreSize);
    }
    if (!m_inFrame) {
        // Outside a frame (a benchmark drawing one node) the call goes out now.
        execute(command, m_data.data());
        // Outside a frame m_data may still hold bytes from an earlier frame, so the payload was
        // appended behind them and is cut off again here. This is possible because the OpenGL
        // calls in execute have read their client memory by the time they return.
        m_data.resize(command.data);
        return;
    }
    m_commands.push_back(command);
}

void CCGLBackend::beginFrame(const CCViewportInfo& viewport)
{
    CCRenderBackend::beginFrame(viewport);
    m_batch.clear();
    m_commands.clear();
    m_data.clear();
    // Must be set before the record call below; otherwise the begin command would be executed at
    // once and be missing from the list.
    m_inFrame = true;
    float matrix[16];
    // The projection is part of the payload, so a changed projection alone makes the frame differ
    // from the one shown.
    projection(matrix);
    record(kBeginFrame,
           {static_cast<std::uint32_t>(toPixel(viewport.x)), static_cast<std::uint32_t>(toPixel(viewport.y)),
            static_cast<std::uint32_t>(toPixel(viewport.width)), static_cast<std::uint32_t>(toPixel(viewport.height))},
           matrix, sizeof matrix);
}

bool CCGLBackend::endFrame()
{
    // The last batch has to be recorded while m_inFrame is still true. After the next line it
    // would be drawn immediately, ahead of the list it belongs to.
    flush();
    m_inFrame = false;
    // Called on its own line so that it runs every frame and is not skipped by the short-circuit
    // in the test below.
    const bool invalidated = takeInvalidation();
    // The sizes are compared first because memcmp reads m_commands.size() entries from both lists.
    // Commands hold offsets into the data block, so equal commands with equal data mean the same
    // calls with the same contents.
    const bool same = m_commands.size() == m_shownCommands.size() && m_data == m_shownData &&
                      (m_commands.empty() ||
                       std::memcmp(m_commands.data(), m_shownCommands.data(), m_commands.size() * sizeof(Command)) == 0);
    const bool draw = invalidated || m_resourcesChanged || m_captureRequested || !same;
    if (draw) {
        replay();
        m_resourcesChanged = false;
        // The list shown is kept for the next comparison; the swap keeps both
        // lists' room, so steady frames allocate nothing.
        m_shownCommands.swap(m_commands);
        m_shownData.swap(m_data);
    }
    // Runs after the replay, since the list just played may draw with these textures. The delete
    // call also set m_resourcesChanged, so such a frame is replayed even if its list is unchanged.
    for (const unsigned texture : m_deadTextures) {
        const GLuint name = texture;
        glDeleteTextures(1, &name);
    }
    m_deadTextures.clear();
    for (const unsigned program : m_deadPrograms)
        glDeleteProgram(program);
    m_deadPrograms.clear();
    // The request is cleared only once it is served. The buffer is sized from the drawable rather
    // than the viewport, at four bytes a pixel: 800 by 600 gives 1,920,000 bytes. Widening each
    // factor before multiplying keeps the product out of int range limits.
    if (draw && m_captureRequested) {
        m_captureRequested = false;
        const CCViewportInfo& vp = viewport();
        m_capturedWidth = vp.drawableWidth;
        m_capturedHeight = vp.drawableHeight;
        m_captured.assign(static_cast<std::size_t>(m_capturedWidth) * static_cast<std::size_t>(m_capturedHeight) * 4, 0);
        glDisable(GL_SCISSOR_TEST);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, m_capturedWidth, m_capturedHeight, GL_RGBA, GL_UNSIGNED_BYTE, m_captured.data());
    }
    return draw;
}

// m_data must not grow or be swapped while this runs, because the commands are read through a
// pointer taken once and m_replayProjection points into the same block. That pointer is cleared at
// the end so that later draws outside a frame do not use it.
void CCGLBackend::replay()
{
    const unsigned char* data = m_data.data();
    for (const Command& command : m_commands)
        execute(command, data);
    m_replayProjection = nullptr;
}

// Reads each payload in place at the command's offset. It is called by replay for a whole list and
// by record for a single command, so a case may not assume that kBeginFrame ran before it.
void CCGLBackend::execute(const Command& command, const unsigned char* data)
{
    const std::uint32_t* a = command.args;
    const void* bytes = data + command.data;
    const auto* floats = static_cast<const float*>(bytes);
    switch (command.code) {
    case kBeginFrame:
        m_replayProjection = floats;
        // Has to come before glClear: the reset turns the scissor test off, and a scissor left on
        // by an earlier replay would limit the clear to its rectangle.
        resetFrameState();
        glViewport(static_cast<GLint>(a[0]), static_cast<GLint>(a[1]), static_cast<GLsizei>(a[2]),
                   static_cast<GLsizei>(a[3]));
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        break;
    case kQuads: {
        setProjection(m_quadProgram, replayProjection());
        glUniform1i(m_quadProgram.extra, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, a[0] ? a[0] : m_whiteTexture);
        glEnable(GL_BLEND);
        glBlendFunc(a[1], a[2]);
        // With no buffer bound, OpenGL takes the pointers below as addresses in client memory.
        // With one bound it would read them as offsets into that buffer. The element binding
        // matters in the same way for m_indices.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        enableAttribArrays(kCCVertexAttribFlag_PosColorTex);
        const GLsizei stride = sizeof(ccV2F_C4B_T2F);
        const auto* base = static_cast<const unsigned char*>(bytes);
        glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                              base + offsetof(ccV2F_C4B_T2F, vertices));
        glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              base + offsetof(ccV2F_C4B_T2F, colors));
        glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                              base + offsetof(ccV2F_C4B_T2F, texCoords));
        // The quad count comes from the payload size, as it is not among the arguments. A vertex
        // takes 20 bytes and a quad 80, so a payload of 240 bytes is 3 quads and draws 18 indices.
        const auto quads = static_cast<GLsizei>(command.size / sizeof(ccV2F_C4B_T2F_Quad));
        glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, m_indices.data());
        break;
    }
    case kPrimitive: {
        setProjection(m_colorProgram, replayProjection());
        glUniform4f(m_colorProgram.extra, floats[0], floats[1], floats[2], floats[3]);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        enableAttribArrays(kCCVertexAttribFlag_Position);
        glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, floats + 4);
        // The first four floats are the colour and the rest are points of two floats each. A
        // payload of 40 bytes gives (40 - 16) / 8 = 3 points.
        const auto count = static_cast<GLsizei>((command.size - 4 * sizeof(float)) / sizeof(ccVertex2F));
        glDrawArrays(glMode(static_cast<CCPrimitiveMode>(a[0])), 0, count);
        break;
    }
    case kScissor:
        if (a[0] == 0) {
            glDisable(GL_SCISSOR_TEST);
        } else {
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<GLint>(a[1]), static_cast<GLint>(a[2]), static_cast<GLsizei>(a[3]),
                      static_cast<GLsizei>(a[4]));
        }
        break;
    case kCustomDrawBegin:
        glLineWidth(1.f);
        glDisable(GL_LINE_SMOOTH);
        break;
    case kCustomDrawEnd:
        resetDrawState();
        break;
    case kUseProgram:
        glUseProgram(a[0]);
        break;
    // The component count picks the call and the third argument is the number of vectors. A
    // location of -1, which OpenGL reports for an unknown uniform, survives the cast to unsigned
    // and back, and OpenGL ignores it.
    case kUniformInts: {
        const auto* values = static_cast<const GLint*>(bytes);
        const auto location = static_cast<GLint>(a[0]);
        const auto count = static_cast<GLsizei>(a[2]);
        switch (a[1]) {
        case 1: glUniform1iv(location, count, values); break;
        case 2: glUniform2iv(location, count, values); break;
        case 3: glUniform3iv(location, count, values); break;
        case 4: glUniform4iv(location, count, values); break;
        default: break;
        }
        break;
    }
    case kUniformFloats: {
        const auto location = static_cast<GLint>(a[0]);
        const auto count = static_cast<GLsizei>(a[2]);
        switch (a[1]) {
        case 1: glUniform1fv(location, count, floats); break;
        case 2: glUniform2fv(location, count, floats); break;
        case 3: glUniform3fv(location, count, floats); break;
        case 4: glUniform4fv(location, count, floats); break;
        default: break;
        }
        break;
    }
    case kUniformMatrix:
        glUniformMatrix4fv(static_cast<GLint>(a[0]), 1, GL_FALSE, floats);
        break;
    case kAttribArrays:
        enableAttribArrays(a[0]);
        break;
    case kCapability:
        if (a[1] != 0)
            glEnable(a[0]);
        else
            glDisable(a[0]);
        break;
    case kHint:
        glHint(a[0], a[1]);
        break;
    case kBlendFunc:
        glBlendFunc(a[0], a[1]);
        break;
    case kLineWidth:
        glLineWidth(floatOf(a[0]));
        break;
    // Sets pointers but enables no array and selects no program; both come from earlier
    // kAttribArrays and kUseProgram commands. In the coloured layout a vertex is 12 bytes, with
    // the position at byte 0 and the colour at byte 8.
    case kArrays: {
        const auto* base = static_cast<const unsigned char*>(bytes);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        if (static_cast<CCVertexLayout>(a[1]) == CCVertexLayout::Position) {
            glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, base);
        } else {
            const GLsizei stride = sizeof(ccVertex2F) + sizeof(ccColor4B);
            glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride, base);
            glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  base + sizeof(ccVertex2F));
        }
        glDrawArrays(glMode(static_cast<CCPrimitiveMode>(a[0])), 0, static_cast<GLsizei>(a[2]));
        break;
    }
    case kTextureParameters:
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, a[0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(a[1]));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(a[2]));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(a[3]));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(a[4]));
        break;
    default:
        break;
    }
}

// The upload happens at once even inside a frame, so the id is valid for the commands recorded
// next. The unpack alignment of 1 tells OpenGL that rows follow each other without padding.
// Filtering starts linear and clamped until setTextureParameters changes it.
unsigned CCGLBackend::createTexture(int width, int height, const unsigned char* rgba)
{
    flush();
    m_resourcesChanged = true;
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

// Recorded like a draw, so quads earlier in the list keep the old parameters. Waiting quads that
// use this texture must be flushed first, or they would land behind the change and be drawn with
// the new ones.
void CCGLBackend::setTextureParameters(unsigned texture, const ccTexParams& params)
{
    if (texture == m_batchTexture)
        flush();
    m_resourcesChanged = true;
    record(kTextureParameters, {texture, params.minFilter, params.magFilter, params.wrapS, params.wrapT});
}

void CCGLBackend::deleteTexture(unsigned texture)
{
    // Quads waiting in the batch still need the texture, so they are recorded, or drawn when
    // outside a frame, before it can go.
    if (texture == m_batchTexture)
        flush();
    m_resourcesChanged = true;
    if (m_inFrame) {
        m_deadTextures.push_back(texture);
        return;
    }
    const GLuint name = texture;
    glDeleteTextures(1, &name);
}

// Leaves the program in use, which the callers in execute rely on: they set its other uniform
// right afterwards.
void CCGLBackend::setProjection(const BuiltinProgram& program, const float* matrix)
{
    glUseProgram(program.program);
    glUniformMatrix4fv(program.mvp, 1, GL_FALSE, matrix);
}

void CCGLBackend::drawQuad(unsigned texture, const ccBlendFunc& blend, const ccV2F_C4B_T2F_Quad& quad)
{
    // A new texture, a new blend function or a full batch ends the current one. At 32768 vertices
    // the index table is used up, so the next quad starts again at index 0.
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
    // Clears the batch in the invalid case too; otherwise quads that can never be drawn would pile
    // up.
    if (m_batch.empty() || !m_valid) {
        m_batch.clear();
        return;
    }
    record(kQuads, {m_batchTexture, m_batchBlend.src, m_batchBlend.dst}, m_batch.data(),
           m_batch.size() * sizeof(ccV2F_C4B_T2F));
    m_batch.clear();
}

void CCGLBackend::drawPrimitive(CCPrimitiveMode mode, const ccVertex2F* points, unsigned count,
                                const ccColor4F& color)
{
    // Quads drawn earlier must come earlier in the list, or the primitive would end up beneath
    // sprites it should cover.
    flush();
    if (!m_valid || count == 0)
        return;
    record(kPrimitive, {static_cast<std::uint32_t>(mode)}, &color, sizeof color, points, count * sizeof(ccVertex2F));
}

void CCGLBackend::setCapability(unsigned capability, bool enabled)
{
    // Noted when the call is made, not when it is executed, so the name is already known to the
    // reset that opens this frame's replay.
    remember(m_capabilitiesSet, capability);
    record(kCapability, {capability, enabled ? 1u : 0u});
}

void CCGLBackend::setHint(unsigned target, unsigned mode)
{
    remember(m_hintsSet, target);
    record(kHint, {target, mode});
}

// Keeps each name once, so the list stops growing when drawing code repeats the same calls every
// frame. Names are never removed, as any later replay may have to undo the setting.
void CCGLBackend::remember(std::vector<unsigned>& names, unsigned name)
{
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

void CCGLBackend::setBlendFunc(unsigned source, unsigned destination)
{
    record(kBlendFunc, {source, destination});
}

void CCGLBackend::setLineWidth(float width)
{
    record(kLineWidth, {bitsOf(width)});
}

void CCGLBackend::drawArrays(CCPrimitiveMode mode, CCVertexLayout layout, const void* vertices, unsigned count)
{
    if (vertices == nullptr || count == 0)
        return;
    // Must match the stride execute uses for the layout. It fixes how many bytes are copied: 3
    // coloured vertices take 3 * 12 = 36. Since they are copied, the caller may reuse its array
    // after the call.
    const std::size_t stride =
        layout == CCVertexLayout::Position ? sizeof(ccVertex2F) : sizeof(ccVertex2F) + sizeof(ccColor4B);
    record(kArrays, {static_cast<std::uint32_t>(mode), static_cast<std::uint32_t>(layout), count}, vertices,
           count * stride);
}

// Calls resetDrawState first because that selects texture unit 0, the unit whose binding is then
// cleared.
void CCGLBackend::resetFrameState()
{
    // OpenGL's own initial values, which the first frame of a context starts
    // from: every later replay starts from them too.
    resetDrawState();
    glUseProgram(0);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    for (const unsigned capability : m_capabilitiesSet) {
        // OpenGL starts with these two switched on, unlike the other capabilities the loop resets,
        // so turning them off would not restore the initial state.
        if (capability == GL_DITHER || capability == GL_MULTISAMPLE)
            glEnable(capability);
        else
            glDisable(capability);
    }
    for (const unsigned target : m_hintsSet)
        glHint(target, GL_DONT_CARE);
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
    // Puts the waiting quads into the list ahead of the node's own calls, which keeps the drawing
    // order.
    flush();
    record(kCustomDrawBegin, {});
}

void CCGLBackend::endCustomDraw()
{
    record(kCustomDrawEnd, {});
    // The node's code may have switched the scissor test through setCapability, so the framework's
    // current scissor is recorded again after the reset, which does not touch it.
    applyScissor();
}

void CCGLBackend::applyScissor()
{
    if (!isScissorEnabled()) {
        // The other arguments stay zero, so every disabled scissor is the same command whatever
        // rectangle was set before.
        record(kScissor, {0u});
        return;
    }
    const CCRect r = scissorRect();
    record(kScissor, {1u, static_cast<std::uint32_t>(toPixel(r.getMinX())), static_cast<std::uint32_t>(toPixel(r.getMinY())),
                      static_cast<std::uint32_t>(toPixel(r.size.width)), static_cast<std::uint32_t>(toPixel(r.size.height))});
}

unsigned CCGLBackend::createProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                    const std::vector<std::pair<std::string, unsigned>>& attributes,
                                    std::string* log)
{
    m_resourcesChanged = true;
    const CCProgramSource source{vertexSource, fragmentSource, attributes};
    // A match is handed out once and then removed, so a second request for the same source builds
    // a new program and two callers never share one id. On a match the log is left untouched.
    for (auto it = m_prebuilt.begin(); it != m_prebuilt.end(); ++it) {
        if (it->first == source) {
            const unsigned program = it->second;
            m_prebuilt.erase(it);  // the caller owns it now
            return program;
        }
    }
    return CCProgramBuilder::build(source, log);
}

void CCGLBackend::deleteProgram(unsigned program)
{
    m_resourcesChanged = true;
    // Commands already in the list may use the program, so its deletion waits until endFrame has
    // replayed them.
    if (m_inFrame) {
        m_deadPrograms.push_back(program);
        return;
    }
    glDeleteProgram(program);
}

// Asked directly, not recorded, because the caller needs the answer now; programs exist as soon as
// createProgram returns, even inside a frame.
int CCGLBackend::uniformLocation(unsigned program, const char* name)
{
    return glGetUniformLocation(program, name);
}

void CCGLBackend::useProgram(unsigned program)
{
    record(kUseProgram, {program});
}

void CCGLBackend::setUniformInts(int location, const int* values, int components, int count)
{
    // Bad input is dropped here so that execute sees only 1 to 4 components. The payload is
    // components * count values: 2 vectors of 3 components copy 6 ints.
    if (values == nullptr || components < 1 || components > 4 || count <= 0)
        return;
    record(kUniformInts,
           {static_cast<std::uint32_t>(location), static_cast<std::uint32_t>(components), static_cast<std::uint32_t>(count)},
           values, sizeof(int) * static_cast<std::size_t>(components * count));
}

void CCGLBackend::setUniformFloats(int location, const float* values, int components, int count)
{
    if (values == nullptr || components < 1 || components > 4 || count <= 0)
        return;
    record(kUniformFloats,
           {static_cast<std::uint32_t>(location), static_cast<std::uint32_t>(components), static_cast<std::uint32_t>(count)},
           values, sizeof(float) * static_cast<std::size_t>(components * count));
}

void CCGLBackend::setUniformMatrix4(int location, const float* columnMajor)
{
    if (columnMajor != nullptr)
        record(kUniformMatrix, {static_cast<std::uint32_t>(location)}, columnMajor, 16 * sizeof(float));
}

void CCGLBackend::enableVertexAttribs(unsigned flags)
{
    record(kAttribArrays, {flags});
}

// Sets all three slots, on or off, so nothing remains from the previous draw. Bit i stands for
// slots[i]: flags of 5 (binary 101) enable position and texture coordinates and disable colour.
void CCGLBackend::enableAttribArrays(unsigned flags)
{
    const GLuint slots[3] = {kCCVertexAttrib_Position, kCCVertexAttrib_Color, kCCVertexAttrib_TexCoords};
    for (unsigned i = 0; i < 3; ++i) {
        if (flags & (1u << i))
            glEnableVertexAttribArray(slots[i]);
        else
            glDisableVertexAttribArray(slots[i]);
    }
}

const float* CCGLBackend::replayProjection()
{
    if (m_replayProjection != nullptr)
        return m_replayProjection;
    // Computed anew on each call, as the projection may have changed between two draws. It is kept
    // in a member because the returned pointer must stay valid after this method ends.
    projection(m_outsideProjection);
    return m_outsideProjection;
}

NS_CC_END

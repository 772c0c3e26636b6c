/*
 * Records draw calls as a list of commands, with their vertices in one shared array that commands
 * refer to by first index and count. Array draws are transformed to world points and then passed
 * through the same quad and primitive recorders as direct draws. Starting a frame moves the
 * finished lists aside, and ending one compares the new lists with them to report whether anything
 * changed. Textures, programs and uniform values live outside these lists and persist from frame
 * to frame.
 */
#include "framework/CCRecordingBackend.h"

#include <algorithm>
#include <cstring>

NS_CC_BEGIN

namespace {

// Compares every field of a command by itself; a memcmp would also see padding bytes, whose values
// are unspecified. Fields a command type does not use keep their defaults and so compare equal. A
// new field in Command must be added here, or changes to it go unnoticed.
bool sameCommand(const CCRecordingBackend::Command& a, const CCRecordingBackend::Command& b)
{
    return a.type == b.type && a.texture == b.texture && a.blend.src == b.blend.src && a.blend.dst == b.blend.dst &&
           a.mode == b.mode && a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b &&
           a.color.a == b.color.a && a.firstVertex == b.firstVertex && a.vertexCount == b.vertexCount &&
           a.scissorEnabled == b.scissorEnabled && a.scissor.equals(b.scissor);
}

bool sameVertices(const std::vector<ccV2F_C4B_T2F>& a, const std::vector<ccV2F_C4B_T2F>& b)
{
    // Byte comparison is stricter than float comparison: 0 and -0 count as different. The empty
    // test keeps possibly null data pointers away from memcmp.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(ccV2F_C4B_T2F)) == 0);
}

ccVertex2F toWorld(float x, float y, const CCAffineTransform& transform)
{
    const CCPoint p = CCPointApplyAffineTransform(CCPoint(x, y), transform);
    return ccVertex2F{p.x, p.y};
}

} // namespace

void CCRecordingBackend::beginFrame(const CCViewportInfo& viewport)
{
    CCRenderBackend::beginFrame(viewport);
    // The frame before is kept for endFrame's comparison; the swap keeps
    // both lists' room, so steady frames allocate nothing.
    m_previousCommands.swap(m_commands);
    // Commands and vertices must be swapped together, since the indices in a command are only
    // meaningful for the vertex list of its own frame.
    m_previousVertices.swap(m_vertices);
    m_commands.clear();
    m_vertices.clear();
}

// Returns true when the frame needs drawing: it was invalidated or its lists differ from the
// previous ones. Textures are compared by id only, not by pixels or parameters.
bool CCRecordingBackend::endFrame()
{
    const bool invalidated = takeInvalidation();
    // The size test must come first, because this form of std::equal reads as many previous
    // commands as there are current ones.
    const bool same = m_commands.size() == m_previousCommands.size() &&
                      std::equal(m_commands.begin(), m_commands.end(), m_previousCommands.begin(), sameCommand) &&
                      sameVertices(m_vertices, m_previousVertices);
    return invalidated || !same;
}

unsigned CCRecordingBackend::createTexture(int width, int height, const unsigned char* rgba)
{
    // Ids start at 1 and are not reused after deletion; 0 is left for the untextured quads that
    // drawArrays records.
    const unsigned id = m_nextTexture++;
    Texture& texture = m_textures[id];
    texture.width = width;
    texture.height = height;
    texture.params = {GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    // Without data or with an empty size the texture still exists, with no pixels. A 2 by 3 image
    // copies 2 * 3 * 4 = 24 bytes; the casts come before the product so that it is not computed in
    // int.
    if (rgba && width > 0 && height > 0)
        texture.pixels.assign(rgba, rgba + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    return id;
}

void CCRecordingBackend::setTextureParameters(unsigned texture, const ccTexParams& params)
{
    auto it = m_textures.find(texture);
    if (it != m_textures.end())
        it->second.params = params;
}

void CCRecordingBackend::deleteTexture(unsigned texture)
{
    m_textures.erase(texture);
}

// The pointer stays valid while other textures come and go, as map nodes do not move, but ends
// with the deletion of this texture.
const CCRecordingBackend::Texture* CCRecordingBackend::texture(unsigned id) const
{
    const auto it = m_textures.find(id);
    return it == m_textures.end() ? nullptr : &it->second;
}

void CCRecordingBackend::drawQuad(unsigned texture, const ccBlendFunc& blend, const ccV2F_C4B_T2F_Quad& quad)
{
    Command command;
    command.type = Command::Type::Quad;
    command.texture = texture;
    command.blend = blend;
    // Taken before the corners are appended: after one quad and a three-point primitive the next
    // quad starts at 7. The push order below is what quads() relies on to rebuild the corners.
    command.firstVertex = static_cast<unsigned>(m_vertices.size());
    command.vertexCount = 4;
    m_vertices.push_back(quad.bl);
    m_vertices.push_back(quad.br);
    m_vertices.push_back(quad.tl);
    m_vertices.push_back(quad.tr);
    m_commands.push_back(command);
}

// Points are stored as given, without a transform. The colour is kept twice, as floats in the
// command and as bytes in each vertex. A count of 0 still records a command, which bounds()
// handles.
void CCRecordingBackend::drawPrimitive(CCPrimitiveMode mode, const ccVertex2F* points, unsigned count,
                                       const ccColor4F& color)
{
    Command command;
    command.type = Command::Type::Primitive;
    command.mode = mode;
    command.color = color;
    command.blend = kCCBlendFuncStraight;
    command.firstVertex = static_cast<unsigned>(m_vertices.size());
    command.vertexCount = count;
    const ccColor4B byteColor = ccc4BFromccc4F(color);
    for (unsigned i = 0; i < count; ++i)
        m_vertices.push_back(ccV2F_C4B_T2F{points[i], byteColor, ccTex2F{0.f, 0.f}});
    m_commands.push_back(command);
}

void CCRecordingBackend::drawArrays(CCPrimitiveMode mode, CCVertexLayout layout, const void* vertices,
                                    unsigned count)
{
    if (vertices == nullptr || count == 0)
        return;
    const CCAffineTransform& transform = modelView();
    if (layout == CCVertexLayout::Position) {
        const auto* points = static_cast<const ccVertex2F*>(vertices);
        // A member buffer, so repeated array draws reuse its room. The colour passed on is the
        // latest one that setUniformFloats picked up, or white before that.
        m_arrayPoints.resize(count);
        for (unsigned i = 0; i < count; ++i)
            m_arrayPoints[i] = toWorld(points[i].x, points[i].y, transform);
        drawPrimitive(mode, m_arrayPoints.data(), count, m_arrayColor);
        return;
    }
    struct ColoredVertex {
        ccVertex2F position;
        ccColor4B color;
    };
    // The raw array is read through this struct, so its size must match the stride of the caller's
    // vertices exactly.
    static_assert(sizeof(ColoredVertex) == 12, "two floats and four bytes");
    const auto* colored = static_cast<const ColoredVertex*>(vertices);
    auto corner = [&](const ColoredVertex& v) {
        return ccV2F_C4B_T2F{toWorld(v.position.x, v.position.y, transform), v.color, ccTex2F{0.f, 0.f}};
    };
    if (mode != CCPrimitiveMode::TriangleStrip)
        return;
    // Each step advances by one pair, so neighbouring quads share an edge: six vertices give quads
    // from 0-3 and 2-5. Writing i + 3 < count avoids the unsigned wrap that count - 3 would have
    // for short arrays; fewer than four vertices record nothing.
    for (unsigned i = 0; i + 3 < count; i += 2) {
        const ccV2F_C4B_T2F_Quad quad{corner(colored[i]), corner(colored[i + 1]), corner(colored[i + 2]),
                                      corner(colored[i + 3])};
        drawQuad(0, kCCBlendFuncStraight, quad);
    }
}

void CCRecordingBackend::beginCustomDraw()
{
    Command command;
    command.type = Command::Type::CustomDrawBegin;
    m_commands.push_back(command);
}

void CCRecordingBackend::endCustomDraw()
{
    Command command;
    command.type = Command::Type::CustomDrawEnd;
    m_commands.push_back(command);
}

void CCRecordingBackend::applyScissor()
{
    Command command;
    command.type = Command::Type::Scissor;
    // Stores a snapshot of the scissor state, so its place in the list tells which draws come
    // before and after the change.
    command.scissorEnabled = isScissorEnabled();
    command.scissor = scissorRect();
    m_commands.push_back(command);
}

// The command must belong to the current frame, because its indices are looked up in the current
// vertex list.
CCRect CCRecordingBackend::bounds(const Command& command) const
{
    if (command.vertexCount == 0)
        return CCRect();
    // Both corners start at the first vertex, not at zero, so the origin is not drawn into the
    // result. Points (1,2) and (4,0) give origin (1,0) and size 3 by 2.
    ccVertex2F low = m_vertices[command.firstVertex].vertices;
    ccVertex2F high = low;
    for (unsigned i = 1; i < command.vertexCount; ++i) {
        const ccVertex2F v = m_vertices[command.firstVertex + i].vertices;
        low.x = std::min(low.x, v.x);
        low.y = std::min(low.y, v.y);
        high.x = std::max(high.x, v.x);
        high.y = std::max(high.y, v.y);
    }
    return CCRect(low.x, low.y, high.x - low.x, high.y - low.y);
}

// Includes the quads made from coloured strips by drawArrays, as they are recorded the same way.
// The corners are copies and outlast the frame.
std::vector<ccV2F_C4B_T2F_Quad> CCRecordingBackend::quads() const
{
    std::vector<ccV2F_C4B_T2F_Quad> result;
    for (const auto& command : m_commands) {
        if (command.type != Command::Type::Quad)
            continue;
        const ccV2F_C4B_T2F* v = &m_vertices[command.firstVertex];
        result.push_back(ccV2F_C4B_T2F_Quad{v[0], v[1], v[2], v[3]});
    }
    return result;
}

unsigned CCRecordingBackend::createProgram(const std::string&, const std::string&,
                                           const std::vector<std::pair<std::string, unsigned>>&, std::string*)
{
    // Every call succeeds with a new id from 1 upwards; the sources are not looked at and the log
    // is left untouched.
    return m_nextProgram++;
}

void CCRecordingBackend::deleteProgram(unsigned) {}

// The first request for a program and name pair hands out the next number, 0, 1, 2 and so on;
// later requests return the same one. Numbers are unique across programs, which lets
// m_uniformValues use the location alone as its key. A null name counts as an empty one.
int CCRecordingBackend::uniformLocation(unsigned program, const char* name)
{
    const auto key = std::make_pair(program, std::string(name ? name : ""));
    auto it = m_uniforms.find(key);
    if (it == m_uniforms.end())
        it = m_uniforms.emplace(key, static_cast<int>(m_uniforms.size())).first;
    return it->second;
}

void CCRecordingBackend::setUniformFloats(int location, const float* values, int components, int count)
{
    // Values are stored flat, so two three-component vectors become six floats. Each call replaces
    // what the location held before.
    if (values && components > 0 && count > 0)
        m_uniformValues[location].assign(values, values + components * count);
    // Applies to any location and program, and the colour stays in force across frames until the
    // next single four-float value.
    if (values && components == 4 && count == 1)
        m_arrayColor = ccColor4F{values[0], values[1], values[2], values[3]};
}

std::vector<float> CCRecordingBackend::uniformValues(int location) const
{
    const auto it = m_uniformValues.find(location);
    return it == m_uniformValues.end() ? std::vector<float>() : it->second;
}

NS_CC_END

#include "framework/CCRecordingBackend.h"

NS_CC_BEGIN

void CCRecordingBackend::beginFrame(const CCViewportInfo& viewport)
{
    CCRenderBackend::beginFrame(viewport);
    m_commands.clear();
    m_vertices.clear();
}

unsigned CCRecordingBackend::createTexture(int width, int height, const unsigned char* rgba)
{
    const unsigned id = m_nextTexture++;
    Texture& texture = m_textures[id];
    texture.width = width;
    texture.height = height;
    texture.params = {GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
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
    command.firstVertex = static_cast<unsigned>(m_vertices.size());
    command.vertexCount = 4;
    m_vertices.push_back(quad.bl);
    m_vertices.push_back(quad.br);
    m_vertices.push_back(quad.tl);
    m_vertices.push_back(quad.tr);
    m_commands.push_back(command);
}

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
    command.scissorEnabled = isScissorEnabled();
    command.scissor = scissorRect();
    m_commands.push_back(command);
}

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
    return m_nextProgram++;
}

void CCRecordingBackend::deleteProgram(unsigned) {}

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
    if (values && components > 0 && count > 0)
        m_uniformValues[location].assign(values, values + components * count);
}

std::vector<float> CCRecordingBackend::uniformValues(int location) const
{
    const auto it = m_uniformValues.find(location);
    return it == m_uniformValues.end() ? std::vector<float>() : it->second;
}

NS_CC_END

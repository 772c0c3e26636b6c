/*
 * Keeps one shared table of shader programs, filled with the built-in ones on first request.
 * Purging drops the table, and the next request builds a new one. The map holds one reference per
 * entry, and lookups return the pointer without adding another.
 */
#include "framework/CCShaderCache.h"

#include "framework/CCGLProgram.h"
#include "framework/CCRenderBackend.h"
#include "framework/ccShaders.h"

NS_CC_BEGIN

namespace {

CCShaderCache* g_cache = nullptr;

CCGLProgram* makeProgram(const char* vertex, const char* fragment, bool withColor)
{
    auto* program = new CCGLProgram();
    program->initWithVertexShaderByteArray(vertex, fragment);
    // Attribute locations take effect only at linking, so they are bound before it; uniforms can
    // be looked up only after it.
    program->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
    if (withColor)
        program->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
    program->link();
    program->updateUniforms();
    return program;
}

} // namespace

CCShaderCache* CCShaderCache::sharedShaderCache()
{
    if (!g_cache) {
        g_cache = new CCShaderCache();
        g_cache->loadDefaultShaders();
    }
    return g_cache;
}

void CCShaderCache::purgeSharedShaderCache()
{
    CC_SAFE_RELEASE_NULL(g_cache);
}

CCShaderCache::~CCShaderCache()
{
    for (auto& entry : m_programs)
        entry.second->release();
}

void CCShaderCache::loadDefaultShaders()
{
    CCGLProgram* positionColor = makeProgram(ccPositionColor_vert, ccPositionColor_frag, true);
    addProgram(positionColor, kCCShader_PositionColor);
    // Gives up the reference from creation; the map keeps its own.
    positionColor->release();
    CCGLProgram* positionUColor = makeProgram(ccPosition_uColor_vert, ccPosition_uColor_frag, false);
    addProgram(positionUColor, kCCShader_Position_uColor);
    positionUColor->release();
}

CCGLProgram* CCShaderCache::programForKey(const char* key)
{
    // A std::string cannot be built from a null pointer, hence the substitute. Unknown keys give
    // null.
    const auto it = m_programs.find(key ? key : "");
    return it == m_programs.end() ? nullptr : it->second;
}

void CCShaderCache::addProgram(CCGLProgram* program, const char* key)
{
    if (!program || !key)
        return;
    // Retaining before releasing keeps a program alive when it is added again under its own key.
    program->retain();
    auto& slot = m_programs[key];
    CC_SAFE_RELEASE(slot);
    slot = program;
}

NS_CC_END

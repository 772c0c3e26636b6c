/*
 * Passes state changes and vertices on to the director's render backend, and keeps no state of its
 * own. Strips are drawn with the caller's shader program and their points go out unchanged,
 * whereas drawLines applies the model-view transform itself and needs no program. A backend must
 * be in place before state is set or anything is drawn; only isOpenGL can be asked without one.
 */
#include "graphs/GraphGL.h"

#include "framework/CCDirector.h"
#include "framework/CCGLProgram.h"
#include "framework/CCRenderBackend.h"
#include "framework/ccGLStateCache.h"

#include <cstddef>

USING_NS_CC;

namespace {

// Looked up anew on each call, so a replaced backend takes effect at once.
CCRenderBackend* backend()
{
    return CCDirector::sharedDirector()->getRenderBackend();
}

} // namespace

bool GraphGL::isOpenGL()
{
    const CCRenderBackend* current = backend();
    return current != nullptr && current->kind() == CCRenderBackend::Kind::OpenGL;
}

void GraphGL::enable(GLenum capability)
{
    backend()->setCapability(capability, true);
}

void GraphGL::disable(GLenum capability)
{
    backend()->setCapability(capability, false);
}

void GraphGL::hint(GLenum target, GLenum mode)
{
    backend()->setHint(target, mode);
}

void GraphGL::blendFunc(GLenum source, GLenum destination)
{
    backend()->setBlendFunc(source, destination);
}

void GraphGL::lineWidth(float width)
{
    backend()->setLineWidth(width);
}

void GraphGL::drawStrip(CCGLProgram* program, int colorLocation, const ccVertex2F* points, unsigned count,
                        const ccColor4F& color)
{
    if (points == nullptr || count == 0 || program == nullptr)
        return;
    // The program has to be current before its uniforms are set, and the enabled attributes have
    // to match the layout named in drawArrays.
    program->use();
    program->setUniformsForBuiltins();
    program->setUniformLocationWith4f(colorLocation, color.r, color.g, color.b, color.a);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
    backend()->drawArrays(CCPrimitiveMode::TriangleStrip, CCVertexLayout::Position, points, count);
}

void GraphGL::drawColoredStrip(CCGLProgram* program, const ColoredVertex* vertices, unsigned count)
{
    // The vertices are handed over as raw memory, so padding between position and colour would
    // shift every vertex after the first.
    static_assert(sizeof(ColoredVertex) == sizeof(ccVertex2F) + sizeof(ccColor4B) &&
                      offsetof(ColoredVertex, color) == sizeof(ccVertex2F),
                  "the backend's position-and-colour layout");
    if (vertices == nullptr || count == 0 || program == nullptr)
        return;
    program->use();
    program->setUniformsForBuiltins();
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
    backend()->drawArrays(CCPrimitiveMode::TriangleStrip, CCVertexLayout::PositionColor, vertices, count);
}

void GraphGL::drawLines(const CCPoint* points, unsigned count, const ccColor4F& color, bool connected)
{
    if (points == nullptr || count < 2)
        return;
    CCRenderBackend* current = backend();
    const CCAffineTransform& transform = current->modelView();
    ccVertex2F* world = current->scratchVertices(count);
    for (unsigned i = 0; i < count; ++i) {
        const CCPoint p = CCPointApplyAffineTransform(points[i], transform);
        world[i] = ccVertex2F{p.x, p.y};
    }
    // Separate lines use two points each, so clearing the lowest bit drops an unpaired last point:
    // 5 points give 4, which is two lines.
    current->drawPrimitive(connected ? CCPrimitiveMode::LineStrip : CCPrimitiveMode::Lines, world,
                           connected ? count : count & ~1u, color);
}

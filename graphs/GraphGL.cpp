#include "graphs/GraphGL.h"

#include "framework/CCDirector.h"
#include "framework/CCGLProgram.h"
#include "framework/CCRenderBackend.h"
#include "framework/ccGLStateCache.h"

#include <vector>

USING_NS_CC;

namespace {

CCRenderBackend* backend()
{
    return CCDirector::sharedDirector()->getRenderBackend();
}

ccVertex2F toWorld(const ccVertex2F& point, const CCAffineTransform& transform)
{
    const CCPoint p = CCPointApplyAffineTransform(CCPoint(point.x, point.y), transform);
    return ccVertex2F{p.x, p.y};
}

} // namespace

bool GraphGL::isOpenGL()
{
    const CCRenderBackend* current = backend();
    return current != nullptr && current->kind() == CCRenderBackend::Kind::OpenGL;
}

void GraphGL::enable(GLenum capability)
{
    if (isOpenGL())
        glEnable(capability);
}

void GraphGL::disable(GLenum capability)
{
    if (isOpenGL())
        glDisable(capability);
}

void GraphGL::hint(GLenum target, GLenum mode)
{
    if (isOpenGL())
        glHint(target, mode);
}

void GraphGL::blendFunc(GLenum source, GLenum destination)
{
    if (isOpenGL())
        glBlendFunc(source, destination);
}

void GraphGL::lineWidth(float width)
{
    if (isOpenGL())
        glLineWidth(width);
}

void GraphGL::drawStrip(CCGLProgram* program, int colorLocation, const ccVertex2F* points, unsigned count,
                        const ccColor4F& color)
{
    if (points == nullptr || count == 0)
        return;
    if (program != nullptr) {
        program->use();
        program->setUniformsForBuiltins();
        program->setUniformLocationWith4f(colorLocation, color.r, color.g, color.b, color.a);
    }
    if (!isOpenGL()) {
        const CCAffineTransform& transform = backend()->modelView();
        std::vector<ccVertex2F> world(count);
        for (unsigned i = 0; i < count; ++i)
            world[i] = toWorld(points[i], transform);
        backend()->drawPrimitive(CCPrimitiveMode::TriangleStrip, world.data(), count, color);
        return;
    }
    if (program == nullptr)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, points);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(count));
}

void GraphGL::drawColoredStrip(CCGLProgram* program, const ColoredVertex* vertices, unsigned count)
{
    if (vertices == nullptr || count == 0)
        return;
    if (program != nullptr) {
        program->use();
        program->setUniformsForBuiltins();
    }
    if (!isOpenGL()) {
        // Strip triangles (v0 v1 v2) and (v1 v2 v3) are exactly a quad's two.
        const CCAffineTransform& transform = backend()->modelView();
        auto corner = [&](const ColoredVertex& v) {
            return ccV2F_C4B_T2F{toWorld(v.position, transform), v.color, ccTex2F{0.f, 0.f}};
        };
        for (unsigned i = 0; i + 3 < count; i += 2) {
            const ccV2F_C4B_T2F_Quad quad{corner(vertices[i]), corner(vertices[i + 1]), corner(vertices[i + 2]),
                                          corner(vertices[i + 3])};
            backend()->drawQuad(0, kCCBlendFuncStraight, quad);
        }
        return;
    }
    if (program == nullptr)
        return;
    const auto* base = reinterpret_cast<const unsigned char*>(vertices);
    const GLsizei stride = sizeof(ColoredVertex);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ColoredVertex, position));
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(ColoredVertex, color));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(count));
}

void GraphGL::drawLines(const CCPoint* points, unsigned count, const ccColor4F& color, bool connected)
{
    if (points == nullptr || count < 2)
        return;
    const CCAffineTransform& transform = backend()->modelView();
    std::vector<ccVertex2F> world(count);
    for (unsigned i = 0; i < count; ++i)
        world[i] = toWorld(ccVertex2F{points[i].x, points[i].y}, transform);
    backend()->drawPrimitive(connected ? CCPrimitiveMode::LineStrip : CCPrimitiveMode::Lines, world.data(),
                             connected ? count : count & ~1u, color);
}

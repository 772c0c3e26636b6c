/*
 * Holds the state every backend shares on the CPU: a matrix stack, a stack of clip rectangles and
 * a reusable vertex buffer. beginFrame resets both stacks; node code then pushes, multiplies and
 * pops matrices, and draws read the top one through modelView or modelViewProjection. Scissor
 * changes flush queued quads first, then leave the actual clipping to the derived class through
 * applyScissor.
 */
#include "framework/CCRenderBackend.h"

#include <algorithm>
#include <cstdio>

NS_CC_BEGIN

namespace {
unsigned g_nextSerial = 1;
}

CCRenderBackend::CCRenderBackend() : m_serial(g_nextSerial++)
{
    m_stack.reserve(64);
    // The stack is never empty from here on: back() is read without a check, and popMatrix leaves
    // the last matrix in place.
    m_stack.push_back(CCAffineTransformIdentity);
}

CCRenderBackend::~CCRenderBackend() = default;

void CCRenderBackend::beginFrame(const CCViewportInfo& viewport)
{
    m_viewport = viewport;
    m_stack.clear();
    m_stack.push_back(CCAffineTransformIdentity);
    m_scissors.clear();
}

ccVertex2F* CCRenderBackend::scratchVertices(unsigned count)
{
    // The buffer only grows; growing may move it, which ends the life of pointers handed out
    // earlier.
    if (m_scratch.size() < count)
        m_scratch.resize(count);
    return m_scratch.data();
}

void CCRenderBackend::pushScissor(const CCRect& pixels)
{
    // Quads still queued belong to the old clip rectangle, so they must be sent before it changes.
    flush();
    CCRect rect = pixels;
    if (!m_scissors.empty()) {
        const CCRect& outer = m_scissors.back();
        const float left = std::max(rect.getMinX(), outer.getMinX());
        const float bottom = std::max(rect.getMinY(), outer.getMinY());
        const float right = std::min(rect.getMaxX(), outer.getMaxX());
        const float top = std::min(rect.getMaxY(), outer.getMaxY());
        // Rectangles that don't overlap give size 0, not a negative one: outer 0..100 with inner
        // 150..200 gives right - left = -50, so width 0.
        rect = CCRect(left, bottom, std::max(0.f, right - left), std::max(0.f, top - bottom));
    }
    m_scissors.push_back(rect);
    applyScissor();
}

void CCRenderBackend::popScissor()
{
    if (m_scissors.empty()) {
        std::fprintf(stderr, "CCRenderBackend: popScissor without a pushed scissor\n");
        return;
    }
    flush();
    m_scissors.pop_back();
    applyScissor();
}

void CCRenderBackend::pushMatrix()
{
    m_stack.push_back(m_stack.back());
}

void CCRenderBackend::popMatrix()
{
    if (m_stack.size() > 1)
        m_stack.pop_back();
}

void CCRenderBackend::multiplyMatrix(const CCAffineTransform& t)
{
    m_stack.back() = CCAffineTransformConcat(t, m_stack.back());
}

void CCRenderBackend::loadIdentity()
{
    m_stack.back() = CCAffineTransformIdentity;
}

void CCRenderBackend::projection(float out[16]) const
{
    // Orthographic: design area (0..W, 0..H) to clip space, z passes through.
    const float w = m_viewport.designWidth > 0.f ? m_viewport.designWidth : 1.f;
    const float h = m_viewport.designHeight > 0.f ? m_viewport.designHeight : 1.f;
    std::fill(out, out + 16, 0.f);
    // With a design width of 480, x = 0 lands at -1 and x = 480 at 2 - 1 = 1.
    out[0] = 2.f / w;
    out[5] = 2.f / h;
    out[10] = -1.f / 1024.f;
    out[12] = -1.f;
    out[13] = -1.f;
    out[15] = 1.f;
}

void CCRenderBackend::modelViewProjection(float out[16]) const
{
    float p[16];
    projection(p);
    const CCAffineTransform& t = m_stack.back();
    // Model-view as a column-major 4×4 of the affine transform.
    const float m[16] = {t.a, t.b, 0.f, 0.f, t.c, t.d, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, t.tx, t.ty, 0.f, 1.f};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.f;
            for (int k = 0; k < 4; ++k)
                sum += p[k * 4 + row] * m[col * 4 + k];
            out[col * 4 + row] = sum;
        }
}

NS_CC_END

/*
 * Manages one shader program that lives in the director's render backend. Sources and attribute
 * bindings are collected first; link hands them to the backend and keeps the program handle
 * together with the backend's serial; updateUniforms then looks up the matrix location that
 * setUniformsForBuiltins writes to. After linking, calls reach the backend through backend(),
 * which gives null once the serial differs, so an old handle is not sent to a different backend.
 */
#include "framework/CCGLProgram.h"

#include "framework/CCDirector.h"
#include "framework/CCRenderBackend.h"

#include <cstdio>

NS_CC_BEGIN

CCGLProgram::~CCGLProgram()
{
    // The handle is deleted only in the backend that made it; in another backend the same number
    // could belong to a different program.
    if (CCRenderBackend* b = backend())
        b->deleteProgram(m_uProgram);
}

// Null without a director, without a linked program (handle 0), or when the current backend's
// serial is not the one link stored. A program linked under serial 1 goes quiet once the director
// has a backend with serial 2: use and the setters do nothing and name lookups give -1.
CCRenderBackend* CCGLProgram::backend() const
{
    CCDirector* director = CCDirector::currentDirector();
    CCRenderBackend* b = director ? director->getRenderBackend() : nullptr;
    return b && m_uProgram && b->serial() == m_backendSerial ? b : nullptr;
}

bool CCGLProgram::initWithVertexShaderByteArray(const char* vertexSource, const char* fragmentSource)
{
    if (!vertexSource || !fragmentSource)
        return false;
    m_vertexSource = vertexSource;
    m_fragmentSource = fragmentSource;
    return true;
}

void CCGLProgram::addAttribute(const char* attributeName, unsigned int index)
{
    if (attributeName)
        m_attributes.emplace_back(attributeName, index);
}

bool CCGLProgram::link()
{
    CCRenderBackend* current = CCDirector::sharedDirector()->getRenderBackend();
    m_uProgram = current->createProgram(m_vertexSource, m_fragmentSource, m_attributes, &m_log);
    // Stored even when creation failed; backend() still gives null then, because the handle is 0.
    m_backendSerial = current->serial();
    if (!m_uProgram) {
        std::fprintf(stderr, "CCGLProgram: %s\n", m_log.c_str());
        return false;
    }
    return true;
}

void CCGLProgram::updateUniforms()
{
    // Needs a successful link first, otherwise the lookup gives -1.
    m_mvpLocation = getUniformLocationForName(kCCUniformMVPMatrix_s);
}

void CCGLProgram::use()
{
    if (CCRenderBackend* b = backend())
        b->useProgram(m_uProgram);
}

void CCGLProgram::setUniformsForBuiltins()
{
    if (CCRenderBackend* b = backend()) {
        float mvp[16];
        // The matrix is fetched anew on each call, so call this again after the transform changes
        // and before drawing.
        b->modelViewProjection(mvp);
        b->setUniformMatrix4(m_mvpLocation, mvp);
    }
}

int CCGLProgram::getUniformLocationForName(const char* name)
{
    CCRenderBackend* b = backend();
    return b && name ? b->uniformLocation(m_uProgram, name) : -1;
}

void CCGLProgram::setUniformLocationWith1i(int location, int i1)
{
    if (CCRenderBackend* b = backend())
        b->setUniformInts(location, &i1, 1, 1);
}

void CCGLProgram::setUniformLocationWith1f(int location, float f1)
{
    if (CCRenderBackend* b = backend())
        b->setUniformFloats(location, &f1, 1, 1);
}

void CCGLProgram::setUniformLocationWith2f(int location, float f1, float f2)
{
    const float values[2] = {f1, f2};
    if (CCRenderBackend* b = backend())
        b->setUniformFloats(location, values, 2, 1);
}

void CCGLProgram::setUniformLocationWith4f(int location, float f1, float f2, float f3, float f4)
{
    const float values[4] = {f1, f2, f3, f4};
    if (CCRenderBackend* b = backend())
        b->setUniformFloats(location, values, 4, 1);
}

// Each array is four floats, so numberOfArrays 3 needs 12 floats behind the pointer.
void CCGLProgram::setUniformLocationWith4fv(int location, const float* floats, unsigned int numberOfArrays)
{
    if (CCRenderBackend* b = backend())
        b->setUniformFloats(location, floats, 4, static_cast<int>(numberOfArrays));
}

void CCGLProgram::setUniformLocationWithMatrix4fv(int location, const float* matrices, unsigned int numberOfMatrices)
{
    CCRenderBackend* b = backend();
    // Matrices go up one at a time: matrix i is written to location + i and starts at float 16 *
    // i. With location 5, the third matrix goes to location 7 and is read from float 32 on.
    for (unsigned int i = 0; b && i < numberOfMatrices; ++i)
        b->setUniformMatrix4(location + static_cast<int>(i), matrices + 16 * i);
}

NS_CC_END

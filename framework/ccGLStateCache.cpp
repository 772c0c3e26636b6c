/*
 * Forwards each call to the render backend the shared director holds at that moment; no state is
 * kept here.
 */
#include "framework/ccGLStateCache.h"

#include "framework/CCDirector.h"
#include "framework/CCRenderBackend.h"

NS_CC_BEGIN

void ccGLEnableVertexAttribs(unsigned int flags)
{
    CCDirector::sharedDirector()->getRenderBackend()->enableVertexAttribs(flags);
}

void ccGLUseProgram(unsigned int program)
{
    CCDirector::sharedDirector()->getRenderBackend()->useProgram(program);
}

NS_CC_END

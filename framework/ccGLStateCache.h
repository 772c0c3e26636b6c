#pragma once

// OpenGL state helpers for draw() code, routed through the render backend.
//
// Threads: main thread only.

#include "framework/CCPlatformMacros.h"

NS_CC_BEGIN

// Enables exactly the vertex attribute arrays of the kCCVertexAttribFlag_* flags.
void ccGLEnableVertexAttribs(unsigned int flags);
void ccGLUseProgram(unsigned int program);

NS_CC_END

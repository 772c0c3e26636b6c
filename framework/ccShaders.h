#pragma once

// GLSL 1.20 sources of the framework's programs. Attribute slots follow
// kCCVertexAttrib_*; every program takes the uniform CC_MVPMatrix.

#include "framework/CCPlatformMacros.h"

NS_CC_BEGIN

// Position and per-vertex colour ("ShaderPositionColor").
extern const char* const ccPositionColor_vert;
extern const char* const ccPositionColor_frag;
// Position and one colour in the uniform u_color ("ShaderPosition_uColor").
extern const char* const ccPosition_uColor_vert;
extern const char* const ccPosition_uColor_frag;
// Position, colour and texture (sprites); sampler CC_Texture0.
extern const char* const ccPositionTextureColor_vert;
extern const char* const ccPositionTextureColor_frag;

NS_CC_END

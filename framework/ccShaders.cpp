/*
 * Holds GLSL text as raw string literals in vertex and fragment pairs; a varying must have the
 * same name and type in both halves of its pair. The #version line follows the opening delimiter
 * directly, because GLSL lets only white space and comments stand before it.
 */
#include "framework/ccShaders.h"

NS_CC_BEGIN

const char* const ccPositionColor_vert = R"(#version 120
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 CC_MVPMatrix;
varying vec4 v_fragmentColor;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

const char* const ccPositionColor_frag = R"(#version 120
varying vec4 v_fragmentColor;
void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

const char* const ccPosition_uColor_vert = R"(#version 120
attribute vec4 a_position;
uniform mat4 CC_MVPMatrix;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
}
)";

const char* const ccPosition_uColor_frag = R"(#version 120
uniform vec4 u_color;
void main()
{
    gl_FragColor = u_color;
}
)";

const char* const ccPositionTextureColor_vert = R"(#version 120
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 CC_MVPMatrix;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// The product scales all four texture components, alpha included: a vertex colour of (1, 1, 1, 1)
// leaves the texel unchanged.
const char* const ccPositionTextureColor_frag = R"(#version 120
uniform sampler2D CC_Texture0;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);
}
)";

NS_CC_END

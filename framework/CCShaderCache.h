#pragma once

// The framework's built-in programs by key:
//   "ShaderPositionColor"     position (attribute 0) and colour (attribute 1)
//   "ShaderPosition_uColor"   position (attribute 0), colour in uniform "u_color"
// Both take CC_MVPMatrix (see CCGLProgram::setUniformsForBuiltins).
// The programs are made for the current render backend on first use; the
// director purges the cache when the backend changes.
//
// Threads: main thread only.

#include "framework/CCObject.h"

#include <map>
#include <string>

NS_CC_BEGIN

class CCGLProgram;

#define kCCShader_PositionColor "ShaderPositionColor"
#define kCCShader_Position_uColor "ShaderPosition_uColor"

class CCShaderCache : public CCObject {
public:
    static CCShaderCache* sharedShaderCache();
    static void purgeSharedShaderCache();
    ~CCShaderCache() override;

    void loadDefaultShaders();
    CCGLProgram* programForKey(const char* key);
    void addProgram(CCGLProgram* program, const char* key);

private:
    CCShaderCache() = default;

    std::map<std::string, CCGLProgram*> m_programs;  // retained
};

NS_CC_END

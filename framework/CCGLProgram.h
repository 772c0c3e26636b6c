#pragma once

// A shader program for draw() code that draws arrays of its own (the
// graphs): compiled, linked and used through the render backend, with the
// uniform CC_MVPMatrix set from the current node transform by
// setUniformsForBuiltins. Under the recording backend nothing is compiled
// and the uniform setters are recorded.
//
// Threads: main thread only.

#include "framework/CCObject.h"

#include <string>
#include <utility>
#include <vector>

NS_CC_BEGIN

class CCRenderBackend;

#define kCCAttributeNamePosition "a_position"
#define kCCAttributeNameColor "a_color"
#define kCCAttributeNameTexCoord "a_texCoord"
#define kCCUniformMVPMatrix_s "CC_MVPMatrix"
#define kCCUniformSampler_s "CC_Texture0"

class CCGLProgram : public CCObject {
public:
    ~CCGLProgram() override;

    // Keeps the sources; compiling happens in link, after addAttribute.
    bool initWithVertexShaderByteArray(const char* vertexSource, const char* fragmentSource);
    void addAttribute(const char* attributeName, unsigned int index);
    // False (and the log on stderr) when compiling or linking fails.
    bool link();
    // Looks up the built-in uniforms.
    void updateUniforms();

    void use();
    void setUniformsForBuiltins();
    int getUniformLocationForName(const char* name);
    void setUniformLocationWith1i(int location, int i1);
    void setUniformLocationWith1f(int location, float f1);
    void setUniformLocationWith2f(int location, float f1, float f2);
    void setUniformLocationWith4f(int location, float f1, float f2, float f3, float f4);
    void setUniformLocationWith4fv(int location, const float* floats, unsigned int numberOfArrays);
    void setUniformLocationWithMatrix4fv(int location, const float* matrices, unsigned int numberOfMatrices);

    unsigned int getProgram() const { return m_uProgram; }
    const std::string& getLog() const { return m_log; }

private:
    // The backend the program was made for, if it is still the current one.
    CCRenderBackend* backend() const;

    std::string m_vertexSource;
    std::string m_fragmentSource;
    std::vector<std::pair<std::string, unsigned int>> m_attributes;
    std::string m_log;
    unsigned int m_uProgram = 0;
    unsigned int m_backendSerial = 0;
    int m_mvpLocation = -1;
};

NS_CC_END

/*
 * Compiles and links GLSL programs through the GL context current on the calling thread, and can
 * run a whole batch inside a temporary context. The batch function makes that context current,
 * sends each source through the single-program build, then makes the window's context current
 * again and destroys the temporary one. The program ids stay usable because both contexts share
 * objects. Failures come back as id 0 with the driver's text, never as an exception.
 */
#include "framework/CCProgramBuilder.h"

#include "framework/CCGL.h"

#include <SDL.h>

#include <malloc.h>

NS_CC_BEGIN

namespace {

// The driver's message for a shader or a program that did not build.
template <typename GetParameter, typename GetLog>
std::string infoLog(GLuint object, GetParameter getParameter, GetLog getLog)
{
    // The reported length counts the closing NUL and is 0 when there is no log. The buffer then
    // still gets one zero byte, and returning through c_str() cuts the text at its first NUL.
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    getLog(object, length, nullptr, text.data());
    return text.c_str();
}

GLuint compileShader(GLenum type, const std::string& source, std::string* log)
{
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    if (log)
        *log = infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
    glDeleteShader(shader);
    return 0;
}

} // namespace

unsigned CCProgramBuilder::build(const CCProgramSource& source, std::string* log)
{
    const GLuint vertex = compileShader(GL_VERTEX_SHADER, source.vertex, log);
    if (!vertex)
        return 0;
    const GLuint fragment = compileShader(GL_FRAGMENT_SHADER, source.fragment, log);
    if (!fragment) {
        // The vertex shader has already compiled here, so it must be released before giving up.
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Attribute locations take effect only at link time, so they have to be bound before
    // glLinkProgram.
    for (const auto& [name, index] : source.attributes)
        glBindAttribLocation(program, index, name.c_str());
    glLinkProgram(program);
    // A deleted shader lives on while it is attached to a program; detaching first lets the
    // deletes free both at once, whether or not the link succeeded.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (log)
            *log = infoLog(program, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

std::vector<CCProgramBuilder::Built> CCProgramBuilder::buildInScratchContext(SDL_Window* window, void* context,
                                                                           const std::vector<CCProgramSource>& sources)
{
    if (!window || !context || sources.empty())
        return {};
    // SDL reads this attribute when it creates a context and shares with whichever context is
    // current, so the window's context must be current here. It is reset afterwards so that later
    // contexts are not shared by accident.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext scratch = SDL_GL_CreateContext(window);  // current from here
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!scratch) {
        SDL_GL_MakeCurrent(window, context);
        return {};
    }
    // Sized up front so that entry i belongs to source i; one failed program leaves its own entry
    // at 0 and the rest are still built.
    std::vector<Built> built(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i)
        built[i].program = build(sources[i], &built[i].log);
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_DeleteContext(scratch);
    // The compiler's memory went with the scratch context; glibc keeps freed
    // memory below its trim threshold (which the program raises) unless asked.
    malloc_trim(0);
    return built;
}

NS_CC_END

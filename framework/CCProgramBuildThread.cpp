/*
 * Compiles and links shader programs on a second thread, in an OpenGL context that shares objects
 * with the caller's. start collects the X11 and GLX handles on the calling thread and returns null
 * when the setup does not fit; the new thread then makes its own context, fills one result per
 * source and tears the context down. wait joins the thread and hands out the results, which must
 * not be read earlier.
 */
#include "framework/CCProgramBuildThread.h"

#include "framework/CCGL.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <GL/glx.h>

#include <cstdio>

NS_CC_BEGIN

namespace {

// Returns 0 on failure; the log is written only then. Needs a current context.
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
    if (log) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length includes the closing null character. A length of 0 still gets a
        // buffer of one character, so the text ends properly.
        std::string text2(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, length, nullptr, text2.data());
        *log = text2.c_str();
    }
    glDeleteShader(shader);
    return 0;
}

} // namespace

// The X11 side of the thread's context. Xlib is thread-safe here: SDL
// initialises it for threads (XInitThreads) before it opens the display,
// as libX11 itself does from version 1.8 on.
struct CCProgramBuildThread::Glx {
    Display* display = nullptr;
    Window window = 0;
    GLXFBConfig config = nullptr;
    GLXContext share = nullptr;
    GLXContext context = nullptr;  // the thread's, made and destroyed by it
};

unsigned CCProgramBuildThread::buildProgram(const CCProgramSource& source, std::string* log)
{
    const GLuint vertex = compileShader(GL_VERTEX_SHADER, source.vertex, log);
    if (!vertex)
        return 0;
    const GLuint fragment = compileShader(GL_FRAGMENT_SHADER, source.fragment, log);
    if (!fragment) {
        // The vertex shader has no owner yet other than this function, so the early return has to
        // delete it.
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Attribute locations take effect at link time, so they must be bound before glLinkProgram.
    for (const auto& [name, index] : source.attributes)
        glBindAttribLocation(program, index, name.c_str());
    glLinkProgram(program);
    // The linked program no longer needs its shaders. A shader that is still attached would only
    // be marked for deletion, so detaching comes first.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (log) {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            std::string text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
            glGetProgramInfoLog(program, length, nullptr, text.data());
            *log = text.c_str();
        }
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

std::unique_ptr<CCProgramBuildThread> CCProgramBuildThread::start(SDL_Window* window,
                                                                  std::vector<CCProgramSource> sources)
{
    if (!window || sources.empty())
        return nullptr;
    SDL_SysWMinfo info;
    // SDL reads this version to know the layout of the struct, so it must be filled in before the
    // call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    auto glx = std::make_unique<Glx>();
    glx->display = info.info.x11.display;
    glx->window = info.info.x11.window;
    // start must run on the thread where the window's context is current; that context becomes the
    // one to share with.
    glx->share = glXGetCurrentContext();
    if (!glx->display || !glx->share || glXGetCurrentDisplay() != glx->display)
        return nullptr;
    int id = 0;
    int screen = 0;
    if (glXQueryContext(glx->display, glx->share, GLX_FBCONFIG_ID, &id) != Success ||
        glXQueryContext(glx->display, glx->share, GLX_SCREEN, &screen) != Success)
        return nullptr;
    // Looks up the very framebuffer configuration the current context was made with, by its id, so
    // that the new context is compatible with it and with the window.
    const int wanted[] = {GLX_FBCONFIG_ID, id, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(glx->display, screen, wanted, &count);
    if (!configs)
        return nullptr;
    if (count > 0)
        glx->config = configs[0];
    // Frees only the returned array; the configuration handle copied from it stays valid.
    XFree(configs);
    if (!glx->config)
        return nullptr;
    return std::unique_ptr<CCProgramBuildThread>(new CCProgramBuildThread(std::move(glx), std::move(sources)));
}

CCProgramBuildThread::CCProgramBuildThread(std::unique_ptr<Glx> glx, std::vector<CCProgramSource> sources)
    : m_glx(std::move(glx)), m_sources(std::move(sources)), m_built(m_sources.size())
{
    // m_built already has one slot per source, so the thread writes by index and the vector never
    // has to grow while it runs.
    m_thread = std::thread([this] { run(); });
}

CCProgramBuildThread::~CCProgramBuildThread()
{
    // A std::thread that is still joinable when destroyed ends the program, so the destructor
    // waits for the build.
    wait();
}

void CCProgramBuildThread::run()
{
    Glx& glx = *m_glx;
    // Made here rather than on the main thread: making a context is a good
    // part of the cost this thread takes off the first frame.
    glx.context = glXCreateNewContext(glx.display, glx.config, GLX_RGBA_TYPE, glx.share, True);
    // Without a context no slot of m_built is touched; wait then returns them as they were
    // initialised.
    if (!glx.context)
        return;
    if (glXMakeCurrent(glx.display, glx.window, glx.context)) {
        for (std::size_t i = 0; i < m_sources.size(); ++i)
            m_built[i].program = buildProgram(m_sources[i], &m_built[i].log);
        // Linked programs are complete before another context uses them.
        glFinish();
        // The context is released from the thread before it is destroyed. The programs live on,
        // because they belong to the shared objects.
        glXMakeCurrent(glx.display, None, nullptr);
    }
    glXDestroyContext(glx.display, glx.context);
    glx.context = nullptr;
}

const std::vector<CCProgramBuildThread::Built>& CCProgramBuildThread::wait()
{
    // The join also makes the thread's writes visible to the caller. Later calls find nothing to
    // join and return the same results.
    if (m_thread.joinable())
        m_thread.join();
    return m_built;
}

NS_CC_END

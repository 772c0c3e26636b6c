#pragma once

// Builds the OpenGL programs a start needs on a thread of its own, in an
// OpenGL context made for it that shares the window context's objects and
// that is destroyed once they are built.
//
// Why: Mesa's GLSL compiler sets up its built-in functions on the first
// compile of a process (about 20 ms and 7 MB with the software renderer)
// and keeps them while a context that compiled lives. Built here, that set-up
// runs beside the main thread's first-frame work (scene, textures) instead
// of before it, and its memory goes with this thread's context. The programs
// are compiled from the same sources by the same driver as on the window's
// context, so they draw the same pixels.
//
// Ownership: the render backend owns it; the thread is joined (and its
// context destroyed) in wait() or the destructor, never detached.
// Threads: start() and wait() on the main thread with the window context
// current; the build thread makes only its own context current.

#include "framework/CCPlatformMacros.h"

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct SDL_Window;

NS_CC_BEGIN

struct CCProgramSource {
    std::string vertex;
    std::string fragment;
    std::vector<std::pair<std::string, unsigned>> attributes;

    bool operator==(const CCProgramSource& other) const
    {
        return vertex == other.vertex && fragment == other.fragment && attributes == other.attributes;
    }
};

class CCProgramBuildThread {
public:
    struct Built {
        unsigned program = 0;  // 0: did not build (log says why)
        std::string log;
    };

    // Starts building `sources` for the window whose context is current;
    // nullptr when no context of its own can be made (no X11/GLX window).
    static std::unique_ptr<CCProgramBuildThread> start(SDL_Window* window, std::vector<CCProgramSource> sources);

    // Compiles and links one program on the calling thread's context; 0 on
    // failure with the driver's message in *log.
    static unsigned buildProgram(const CCProgramSource& source, std::string* log);

    ~CCProgramBuildThread();
    CCProgramBuildThread(const CCProgramBuildThread&) = delete;
    CCProgramBuildThread& operator=(const CCProgramBuildThread&) = delete;

    const std::vector<CCProgramSource>& sources() const { return m_sources; }
    // Waits for the thread; the programs in the order of the sources. When
    // the thread could not make its context current, every entry is 0 and
    // the caller builds on its own context.
    const std::vector<Built>& wait();

private:
    struct Glx;
    CCProgramBuildThread(std::unique_ptr<Glx> glx, std::vector<CCProgramSource> sources);
    void run();

    std::unique_ptr<Glx> m_glx;
    std::vector<CCProgramSource> m_sources;
    std::vector<Built> m_built;  // written by the thread until joined
    std::thread m_thread;
};

NS_CC_END

#pragma once

// Builds OpenGL programs, on the current context or in a scratch context: a
// second context that shares the window context's objects and is destroyed
// as soon as the programs are built.
//
// Why the scratch context: Mesa's GLSL compiler sets up its built-in
// functions on the first compile of a context (about 7 MB with the software
// renderer) and keeps them for as long as a context that compiled lives.
// Built in a context of their own, the programs of a start leave that memory
// with the scratch context. They are compiled from the same sources by the
// same driver as on the window's context, so they draw the same pixels.
//
// Threads: main thread, with the window context current; it is current
// again when buildInScratchContext returns.

#include "framework/CCPlatformMacros.h"

#include <string>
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

class CCProgramBuilder {
public:
    struct Built {
        unsigned program = 0;  // 0: did not build (log says why)
        std::string log;
    };

    // Compiles and links one program on the current context; 0 on failure
    // with the driver's message in *log.
    static unsigned build(const CCProgramSource& source, std::string* log);

    // Builds `sources` in a scratch context sharing `context` (current on
    // `window`), in their order; empty when no scratch context could be made
    // (then the caller builds on its own context).
    static std::vector<Built> buildInScratchContext(SDL_Window* window, void* context,
                                                    const std::vector<CCProgramSource>& sources);
};

NS_CC_END

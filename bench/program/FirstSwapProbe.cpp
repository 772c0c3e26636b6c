// Loaded into a program under test (LD_PRELOAD) by startup_bench: the first
// completed SDL_GL_SwapWindow, i.e. the first frame on screen, writes the
// monotonic clock in nanoseconds as one line to the file descriptor named by
// KX9_FIRST_SWAP_FD. Everything else passes through.

#include <SDL.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

extern "C" void SDL_GL_SwapWindow(SDL_Window* window)
{
    using Swap = void (*)(SDL_Window*);
    static const auto real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    static bool told = false;
    real(window);
    if (told)
        return;
    told = true;
    const char* fd = std::getenv("KX9_FIRST_SWAP_FD");
    if (fd == nullptr)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%lld\n",
                                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    if (length > 0)
        (void)!write(std::atoi(fd), line, static_cast<std::size_t>(length));
}

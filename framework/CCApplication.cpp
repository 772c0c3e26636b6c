/*
 * Keeps the pointer to the shared application and runs the program's frame loop, from the
 * delegate's launch call to the closing of the view.
 */
#include "framework/CCApplication.h"

#include "framework/CCDirector.h"
#include "framework/CCEGLView.h"

#include <chrono>
#include <cstdio>
#include <thread>

NS_CC_BEGIN

namespace {
CCApplication* g_application = nullptr;
}

CCApplication::CCApplication()
{
    g_application = this;
}

CCApplication::~CCApplication()
{
    // A later instance may have replaced this one as the shared application; its pointer must then
    // stay.
    if (g_application == this)
        g_application = nullptr;
}

CCApplication* CCApplication::sharedApplication()
{
    return g_application;
}

int CCApplication::run()
{
    CCEGLView* view = CCEGLView::existingView();
    if (view && !view->isHeadless() && !view->isOpenGLReady()) {
        std::fprintf(stderr, "CCApplication: no window with OpenGL 2.1; cannot run\n");
        return 1;
    }
    if (!applicationDidFinishLaunching())
        return 0;
    CCDirector* director = CCDirector::sharedDirector();
    while (!director->isEndRequested()) {
        const auto start = std::chrono::steady_clock::now();
        director->mainLoop();
        // The frame just run may have asked for the end; leaving here avoids one more sleep.
        if (director->isEndRequested())
            break;
        const auto interval = std::chrono::duration<double>(director->getAnimationInterval());
        // The wait is measured from the start of the frame, so the frame's own work counts towards
        // the interval. A frame that overruns it goes on without sleeping.
        std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval));
    }
    CCDirector::purgeSharedDirector();
    if (CCEGLView* shared = CCEGLView::existingView())
        shared->end();
    return 0;
}

NS_CC_END

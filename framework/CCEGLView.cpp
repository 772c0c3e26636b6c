/*
 * Opens the SDL window with its OpenGL context, or works headless without them, and turns SDL
 * events into touches, keypad messages and text for the dispatchers. Three spaces meet here:
 * window units as SDL reports them, frame units after division by the zoom, and design units,
 * which frameToView gets from the viewport origin and scale. updateGeometry derives that viewport
 * and scale from the frame size, the design size and the policy, so the setters of these end by
 * running it. Events pass from pollEvents to handleSDLEvent, and a touch stays in m_touches, which
 * holds one reference to it, from its beginning until it ends or is cancelled.
 */
#include "framework/CCEGLView.h"

#include "framework/CCDirector.h"
#include "framework/CCGL.h"
#include "framework/CCGLBackend.h"
#include "framework/CCIMEDispatcher.h"
#include "framework/CCImage.h"
#include "framework/CCKeypadDispatcher.h"
#include "framework/CCRecordingBackend.h"
#include "framework/CCTouch.h"
#include "framework/CCTouchDispatcher.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

NS_CC_BEGIN

namespace {
std::unique_ptr<CCEGLView> g_view;
// The left mouse button acts as one touch with this id, so it shares its entry in m_touches with
// any touch passed in under the same id.
constexpr int kMouseTouchId = 0;

// The current context's version ("major.minor ..." as OpenGL reports it) is
// at least 2.1.
bool hasOpenGL21()
{
    // Needs a current context, else glGetString returns null. A string that does not begin with
    // two numbers, such as the "OpenGL ES ..." form, is turned down as well.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    if (version == nullptr || std::sscanf(version, "%d.%d", &major, &minor) != 2)
        return false;
    return major > 2 || (major == 2 && minor >= 1);
}
}

CCEGLView* CCEGLView::sharedOpenGLView()
{
    if (!g_view) {
        g_view.reset(new CCEGLView(false));
        // The view is returned even if this fails; createRenderBackend then gives it a recording
        // backend when OpenGL is not ready.
        g_view->openWindow();
    }
    return g_view.get();
}

CCEGLView* CCEGLView::createHeadless(float frameWidth, float frameHeight)
{
    purgeSharedOpenGLView();
    g_view.reset(new CCEGLView(true));
    g_view->setFrameSize(frameWidth, frameHeight);
    return g_view.get();
}

void CCEGLView::purgeSharedOpenGLView()
{
    // The director's backend may live in this view's context: drop it first.
    CCDirector* director = CCDirector::currentDirector();
    // Passing null also empties the texture, program and font caches, which has to happen before
    // the reset below deletes the context.
    if (director && g_view && director->getOpenGLView() == g_view.get())
        director->setOpenGLView(nullptr);
    g_view.reset();
}

CCEGLView* CCEGLView::existingView()
{
    return g_view.get();
}

CCEGLView::CCEGLView(bool headless) : m_headless(headless) {}

CCEGLView::~CCEGLView()
{
    // Gives back the reference held for each touch that is still down; the dispatcher gets no call
    // for it.
    for (auto& entry : m_touches)
        entry.second->release();
    m_touches.clear();
    end();
}

bool CCEGLView::openWindow()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "CCEGLView: cannot start SDL video: %s\n", SDL_GetError());
        return false;
    }
    // Set only after a successful start, so that end() quits the subsystem once for it. The
    // failures below just return and leave the window and the subsystem to end().
    m_sdlStarted = true;
    // Without a display SDL falls back to a driver that draws off screen: the
    // program would run on unseen, with no window to close. Only a driver
    // asked for by name (SDL_VIDEODRIVER) may do that.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver != nullptr && (asked == nullptr || asked[0] == '\0') &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        std::fprintf(stderr, "CCEGLView: no display to open the window on (DISPLAY or WAYLAND_DISPLAY)\n");
        return false;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    const int w = static_cast<int>(m_frameSize.width * m_zoom);
    const int h = static_cast<int>(m_frameSize.height * m_zoom);
    m_window = SDL_CreateWindow(m_name.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_window) {
        std::fprintf(stderr, "CCEGLView: cannot open the window: %s\n", SDL_GetError());
        return false;
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        std::fprintf(stderr, "CCEGLView: cannot create an OpenGL context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(m_window, m_context);
    SDL_GL_SetSwapInterval(0);  // the application loop sleeps to the frame interval itself
    if (!hasOpenGL21()) {
        std::fprintf(stderr, "CCEGLView: OpenGL 2.1 is not available\n");
        SDL_GL_DeleteContext(m_context);
        // With the context back at null, swapBuffers and drawableRatio treat the view as one
        // without OpenGL, although the window stays until end().
        m_context = nullptr;
        return false;
    }
    // Text events only while a text box has the keyboard.
    SDL_StopTextInput();
    updateGeometry();
    return true;
}

void CCEGLView::end()
{
    // The context goes before its window, and the video subsystem last. Each field is reset, so a
    // second call does nothing.
    if (m_context) {
        SDL_GL_DeleteContext(m_context);
        m_context = nullptr;
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (m_sdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_sdlStarted = false;
    }
}

std::unique_ptr<CCRenderBackend> CCEGLView::createRenderBackend()
{
    if (isOpenGLReady()) {
        SDL_GL_MakeCurrent(m_window, m_context);
        auto backend = std::make_unique<CCGLBackend>(
            CCProgramBuilder::buildInScratchContext(m_window, m_context, CCGLBackend::startPrograms()));
        if (backend->isValid())
            return backend;
        std::fprintf(stderr, "CCEGLView: drawing disabled, the OpenGL programs did not build\n");
    }
    // Also reached when the programs did not build: the caller gets a non-null backend either way,
    // and the program goes on without a picture.
    return std::make_unique<CCRecordingBackend>();
}

void CCEGLView::swapBuffers()
{
    if (m_window && m_context)
        SDL_GL_SwapWindow(m_window);
}

void CCEGLView::queueEvent(const SDL_Event& event)
{
    // With SDL running, the event joins SDL's own queue behind the real input; otherwise it waits
    // in m_queued for pollEvents. SDL_PushEvent takes a non-const pointer, hence the copy.
    if (m_sdlStarted) {
        SDL_Event copy = event;
        SDL_PushEvent(&copy);
        return;
    }
    m_queued.push_back(std::make_unique<SDL_Event>(event));
}

void CCEGLView::pollEvents()
{
    while (!m_queued.empty()) {
        // Taken off the queue before it is handled, so a handler may queue further events; in a
        // headless view they are appended here and handled in this same loop.
        const std::unique_ptr<SDL_Event> event = std::move(m_queued.front());
        m_queued.pop_front();
        handleSDLEvent(*event);
    }
    if (!m_sdlStarted)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handleSDLEvent(event);
}

void CCEGLView::mouseTouch(TouchPhase phase, float windowX, float windowY)
{
    const int id = kMouseTouchId;
    // From window to frame units: at zoom 2, window x 300 is frame x 150.
    const float x = windowX / m_zoom;
    const float y = windowY / m_zoom;
    updateTouches(1, &id, &x, &y, phase);
}

void CCEGLView::handleSDLEvent(const SDL_Event& event)
{
    CCDirector* director = CCDirector::sharedDirector();
    switch (event.type) {
    case SDL_QUIT:
        director->end();
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            director->end();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            m_minimized = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            m_minimized = false;
            // The window may have lost its picture while hidden. The request makes drawScene
            // invalidate the backend, so an unchanged scene is drawn and swapped again.
            m_redrawRequested = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            m_redrawRequested = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The button may come up while another window has the focus, so the press is cancelled
            // here. With m_mouseDown false, a button-up that still arrives is ignored.
            if (m_mouseDown) {
                m_mouseDown = false;
                if (m_sdlStarted)
                    SDL_CaptureMouse(SDL_FALSE);
                const auto it = m_touches.find(kMouseTouchId);
                if (it != m_touches.end()) {
                    const CCPoint last = it->second->getLocationInView();
                    const int id = kMouseTouchId;
                    // updateTouches expects frame units, so this undoes frameToView: with scale 2
                    // and origin 10, view x 50 becomes 110, and frameToView turns that into 50
                    // again.
                    const float x = last.x * m_scaleX + m_viewport.origin.x;
                    const float y = last.y * m_scaleY + m_viewport.origin.y;
                    updateTouches(1, &id, &x, &y, TouchPhase::Cancelled);
                }
            }
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && !m_mouseDown) {
            m_mouseDown = true;
            // Capture keeps motion and the button-up coming while the pointer is outside the
            // window. It needs SDL video, which a headless view has not started.
            if (m_sdlStarted)
                SDL_CaptureMouse(SDL_TRUE);
            const int id = kMouseTouchId;
            const float x = static_cast<float>(event.button.x) / m_zoom;
            const float y = static_cast<float>(event.button.y) / m_zoom;
            handleTouchesBegin(1, &id, &x, &y);
        }
        break;
    case SDL_MOUSEMOTION:
        // Motion counts as a touch only while the button is down; plain hovering is dropped.
        if (m_mouseDown)
            mouseTouch(TouchPhase::Moved, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && m_mouseDown) {
            m_mouseDown = false;
            if (m_sdlStarted)
                SDL_CaptureMouse(SDL_FALSE);
            mouseTouch(TouchPhase::Ended, static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        }
        break;
    case SDL_KEYDOWN: {
        const SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_ESCAPE) {
            // A held key sends repeats, and these must not count as further clicks. Enter and
            // backspace below do accept them, so holding backspace goes on deleting.
            if (!event.key.repeat)
                director->getKeypadDispatcher()->dispatchKeypadMSG(kTypeBackClicked);
        } else if (key == SDLK_F2 || key == SDLK_MENU || key == SDLK_APPLICATION) {
            if (!event.key.repeat)
                director->getKeypadDispatcher()->dispatchKeypadMSG(kTypeMenuClicked);
        } else if (m_imeOpen && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) {
            // SDL sends no text event for Enter, so the newline is passed on from here.
            CCIMEDispatcher::sharedDispatcher()->dispatchInsertText("\n", 1);
        } else if (m_imeOpen && key == SDLK_BACKSPACE) {
            CCIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
        }
        break;
    }
    case SDL_TEXTINPUT:
        if (m_imeOpen) {
            // The length is bounded by the event's fixed array and counts bytes: the text is
            // UTF-8, so a character outside ASCII counts as more than one.
            const std::size_t length = strnlen(event.text.text, sizeof(event.text.text));
            CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(event.text.text, static_cast<int>(length));
        }
        break;
    default:
        break;
    }
}

void CCEGLView::setFrameSize(float width, float height)
{
    m_frameSize = CCSize(width, height);
    // Until setDesignResolutionSize is called the design size follows the frame, which keeps the
    // scale at 1 and the viewport equal to the frame.
    if (!m_designSet)
        m_designSize = m_frameSize;
    // The window is the frame times the zoom: a width of 480 at zoom 1.5 opens 720 wide.
    if (m_window)
        SDL_SetWindowSize(m_window, static_cast<int>(width * m_zoom), static_cast<int>(height * m_zoom));
    updateGeometry();
}

void CCEGLView::setFrameZoomFactor(float zoom)
{
    // Mouse positions are divided by the zoom, so zero and negative values leave the old one in
    // place.
    if (zoom <= 0.f)
        return;
    m_zoom = zoom;
    // The frame size stays the same; the call is made to resize the window to the new zoom and
    // refresh the geometry.
    setFrameSize(m_frameSize.width, m_frameSize.height);
}

void CCEGLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    // updateGeometry divides by both sides, so neither may be zero.
    if (width <= 0.f || height <= 0.f)
        return;
    m_designSize = CCSize(width, height);
    m_designSet = true;
    m_policy = policy;
    updateGeometry();
}

void CCEGLView::updateGeometry()
{
    m_redrawRequested = true;
    const float sx = m_frameSize.width / m_designSize.width;
    const float sy = m_frameSize.height / m_designSize.height;
    // Example: a frame of 800x600 and a design of 400x400 give sx 2 and sy 1.5. Exact fit
    // stretches with both. Show all takes 1.5, a viewport of 600x600 at x 100 with bars at the
    // sides. The default takes 2, a viewport of 800x800 at y -100, cut off at top and bottom.
    switch (m_policy) {
    case kResolutionExactFit:
        m_scaleX = sx;
        m_scaleY = sy;
        break;
    case kResolutionShowAll:
        m_scaleX = m_scaleY = std::min(sx, sy);
        break;
    default:
        m_scaleX = m_scaleY = std::max(sx, sy);
        break;
    }
    const float w = m_designSize.width * m_scaleX;
    const float h = m_designSize.height * m_scaleY;
    m_viewport = CCRect((m_frameSize.width - w) / 2.f, (m_frameSize.height - h) / 2.f, w, h);
}

CCSize CCEGLView::getVisibleSize() const
{
    // The part of the design left inside the frame. In the example at updateGeometry, scale 2
    // leaves 400x300 visible, and getVisibleOrigin returns (0,50). The other policies report the
    // whole design size.
    if (m_policy == kResolutionNoBorder)
        return CCSize(m_frameSize.width / m_scaleX, m_frameSize.height / m_scaleY);
    return m_designSize;
}

CCPoint CCEGLView::getVisibleOrigin() const
{
    if (m_policy == kResolutionNoBorder) {
        const CCSize visible = getVisibleSize();
        return CCPoint((m_designSize.width - visible.width) / 2.f, (m_designSize.height - visible.height) / 2.f);
    }
    return CCPointZero;
}

float CCEGLView::drawableRatio() const
{
    if (!m_window || !m_context)
        return 1.f;
    int windowW = 0, windowH = 0, drawableW = 0, drawableH = 0;
    SDL_GetWindowSize(m_window, &windowW, &windowH);
    SDL_GL_GetDrawableSize(m_window, &drawableW, &drawableH);
    // Drawable pixels per window unit, taken from the widths: a window 800 wide with a drawable of
    // 1600 gives 2. A width of 0 falls back to 1, which also avoids dividing by zero.
    return windowW > 0 && drawableW > 0 ? static_cast<float>(drawableW) / static_cast<float>(windowW) : 1.f;
}

CCViewportInfo CCEGLView::viewportInfo() const
{
    // The viewport is kept in frame units; the zoom takes it to window units and the ratio to
    // pixels.
    const float pixels = m_zoom * drawableRatio();
    CCViewportInfo info;
    info.x = m_viewport.origin.x * pixels;
    info.y = m_viewport.origin.y * pixels;
    info.width = m_viewport.size.width * pixels;
    info.height = m_viewport.size.height * pixels;
    info.designWidth = m_designSize.width;
    info.designHeight = m_designSize.height;
    // Adding 0.5 rounds to the nearest pixel instead of cutting off: 599.6 becomes 600.
    info.drawableWidth = static_cast<int>(m_frameSize.width * pixels + 0.5f);
    info.drawableHeight = static_cast<int>(m_frameSize.height * pixels + 0.5f);
    return info;
}

CCRect CCEGLView::scissorRectInPixels(const CCRect& points) const
{
    const float pixels = m_zoom * drawableRatio();
    // From design units to pixels by way of the frame: with scale 1.5, viewport origin 100 and 2
    // pixels per unit, x 10 becomes (15 + 100) * 2 = 230. The size takes the same factors but no
    // origin.
    return CCRect((points.origin.x * m_scaleX + m_viewport.origin.x) * pixels,
                  (points.origin.y * m_scaleY + m_viewport.origin.y) * pixels,
                  points.size.width * m_scaleX * pixels, points.size.height * m_scaleY * pixels);
}

void CCEGLView::setViewName(const char* name)
{
    m_name = name ? name : "";
    if (m_window)
        SDL_SetWindowTitle(m_window, m_name.c_str());
}

bool CCEGLView::setWindowIcon(const char* path)
{
    CCImage image;
    if (!image.initWithImageFile(path, false)) {
        std::fprintf(stderr, "CCEGLView: cannot load the window icon %s\n", path ? path : "");
        return false;
    }
    // Checked after loading, so a view without a window still reports an icon file that cannot be
    // read.
    if (!m_window)
        return true;
    // The surface points into the image's pixels without copying them, so the image must live
    // until the surface is freed. The row length counts 4 bytes per pixel.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.getData(), image.getWidth(), image.getHeight(), 32,
                                                              image.getWidth() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return false;
    SDL_SetWindowIcon(m_window, surface);
    SDL_FreeSurface(surface);
    return true;
}

void CCEGLView::setIMEKeyboardState(bool open)
{
    // Stored without SDL too, since handleSDLEvent checks it before passing on text, Enter or
    // backspace, also for events queued in a headless view.
    m_imeOpen = open;
    if (!m_sdlStarted)
        return;
    if (open)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

CCPoint CCEGLView::frameToView(float x, float y) const
{
    return CCPoint((x - m_viewport.origin.x) / m_scaleX, (y - m_viewport.origin.y) / m_scaleY);
}

void CCEGLView::handleTouchesBegin(int num, const int ids[], const float xs[], const float ys[])
{
    CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    for (int i = 0; i < num; ++i) {
        if (m_touches.count(ids[i]))
            continue;  // already down
        auto* touch = new CCTouch();
        const CCPoint p = frameToView(xs[i], ys[i]);
        touch->setTouchInfo(ids[i], p.x, p.y);
        // Stored before the dispatch, so the touch already counts as down if a handler feeds in
        // more events. The map keeps the reference from new.
        m_touches[ids[i]] = touch;
        dispatcher->touchBegan(touch);
    }
}

void CCEGLView::updateTouches(int num, const int ids[], const float xs[], const float ys[], TouchPhase phase)
{
    CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    for (int i = 0; i < num; ++i) {
        const auto it = m_touches.find(ids[i]);
        // An id that did not begin here, or has already ended, is skipped.
        if (it == m_touches.end())
            continue;
        CCTouch* touch = it->second;
        const CCPoint p = frameToView(xs[i], ys[i]);
        touch->setTouchInfo(ids[i], p.x, p.y);
        if (phase == TouchPhase::Moved) {
            dispatcher->touchMoved(touch);
            continue;
        }
        // Erased before the dispatch, so the id is free for a new touch while the handler runs.
        // The reference the map held is now this function's and is released after the call.
        m_touches.erase(it);
        if (phase == TouchPhase::Ended)
            dispatcher->touchEnded(touch);
        else
            dispatcher->touchCancelled(touch);
        touch->release();
    }
}

void CCEGLView::handleTouchesMove(int num, const int ids[], const float xs[], const float ys[])
{
    updateTouches(num, ids, xs, ys, TouchPhase::Moved);
}

void CCEGLView::handleTouchesEnd(int num, const int ids[], const float xs[], const float ys[])
{
    updateTouches(num, ids, xs, ys, TouchPhase::Ended);
}

void CCEGLView::handleTouchesCancel(int num, const int ids[], const float xs[], const float ys[])
{
    updateTouches(num, ids, xs, ys, TouchPhase::Cancelled);
}

NS_CC_END

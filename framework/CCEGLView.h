#pragma once

// The window: an SDL2 window with an OpenGL 2.1 context, or (for tests) a
// headless view with the same geometry and input handling and no window.
//
// Geometry: the frame is the window's size in window coordinates divided by
// the zoom factor. With a design resolution and the no-border policy the
// design area is scaled by max(frame/design) and centred, so one side may be
// cropped; visible size = frame / scale, visible origin = (design − visible)/2.
// A drawable larger than the window (HiDPI) scales only the viewport and the
// scissor; input stays in window coordinates.
//
// Input: the left mouse button is touch 0 (press = began, motion while
// pressed = moved with the mouse captured, release = ended, losing focus =
// cancelled); Escape = back key, F2 or the Menu key = menu key; while text
// input is on (setIMEKeyboardState), typed text, Return/Enter ("\n") and
// Backspace go to the attached input-method delegate. Closing the window
// ends the director. A minimised window keeps ticking but draws nothing.
// Exposing, resizing, restoring or showing the window asks for a redraw.
//
// Threads: main thread only.

#include "framework/CCGeometry.h"
#include "framework/CCRenderBackend.h"

#include <deque>
#include <map>
#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;

NS_CC_BEGIN

class CCTouch;

enum ResolutionPolicy {
    kResolutionExactFit,
    kResolutionNoBorder,
    kResolutionShowAll,
    kResolutionUnKnown,
};

class CCEGLView {
public:
    // The shared view; the first call opens the window (1024×768, hidden
    // title) unless a headless view was installed before.
    static CCEGLView* sharedOpenGLView();
    // Installs a headless shared view (replacing any other) and returns it.
    static CCEGLView* createHeadless(float frameWidth, float frameHeight);
    // Closes and drops the shared view (tests; the end of the program).
    static void purgeSharedOpenGLView();
    // Null when none was made.
    static CCEGLView* existingView();

    CCEGLView(const CCEGLView&) = delete;
    CCEGLView& operator=(const CCEGLView&) = delete;
    ~CCEGLView();

    bool isHeadless() const { return m_headless; }
    // A window with a working OpenGL 2.1 context (always false when headless).
    bool isOpenGLReady() const { return m_window != nullptr && m_context != nullptr; }
    // The backend that draws into this view: OpenGL for a window, recording
    // when headless (or when the window could not be opened).
    std::unique_ptr<CCRenderBackend> createRenderBackend();

    // Handles every pending window event (and those queued with queueEvent).
    void pollEvents();
    void handleSDLEvent(const SDL_Event& event);
    // An event for the next pollEvents, i.e. the start of the next frame
    // (tests inject input this way; a window posts it to SDL's queue).
    void queueEvent(const SDL_Event& event);
    void swapBuffers();
    void end();
    bool isMinimized() const { return m_minimized; }
    // True once after the window lost what it showed (exposed, resized,
    // restored or shown): the next frame is drawn even if it is unchanged.
    bool takeRedrawRequest()
    {
        const bool requested = m_redrawRequested;
        m_redrawRequested = false;
        return requested;
    }

    void setFrameSize(float width, float height);
    CCSize getFrameSize() const { return m_frameSize; }
    void setFrameZoomFactor(float zoom);
    float getFrameZoomFactor() const { return m_zoom; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const CCSize& getDesignResolutionSize() const { return m_designSize; }
    ResolutionPolicy getResolutionPolicy() const { return m_policy; }
    CCSize getVisibleSize() const;
    CCPoint getVisibleOrigin() const;
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // The design area in frame coordinates (origin bottom left; may be negative).
    const CCRect& getViewPortRect() const { return m_viewport; }

    void setViewName(const char* name);
    const char* getViewName() const { return m_name.c_str(); }
    // A PNG file (through the resource search paths) as the window icon.
    bool setWindowIcon(const char* path);

    void setIMEKeyboardState(bool open);
    bool isIMEKeyboardOpen() const { return m_imeOpen; }

    // Viewport and sizes for the render backend, in drawable pixels.
    CCViewportInfo viewportInfo() const;
    // A rectangle in design points (world space) as a scissor in drawable pixels.
    CCRect scissorRectInPixels(const CCRect& points) const;

    // Touches in frame coordinates (y down), as the mouse produces them.
    void handleTouchesBegin(int num, const int ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int num, const int ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int num, const int ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int num, const int ids[], const float xs[], const float ys[]);

private:
    explicit CCEGLView(bool headless);
    bool openWindow();
    void updateGeometry();
    float drawableRatio() const;
    CCPoint frameToView(float x, float y) const;
    enum class TouchPhase { Moved, Ended, Cancelled };
    void updateTouches(int num, const int ids[], const float xs[], const float ys[], TouchPhase phase);
    void mouseTouch(TouchPhase phase, float windowX, float windowY);

    bool m_headless;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_sdlStarted = false;
    std::string m_name;

    CCSize m_frameSize{1024.f, 768.f};
    float m_zoom = 1.f;
    CCSize m_designSize{1024.f, 768.f};
    bool m_designSet = false;
    ResolutionPolicy m_policy = kResolutionNoBorder;
    float m_scaleX = 1.f;
    float m_scaleY = 1.f;
    CCRect m_viewport{0.f, 0.f, 1024.f, 768.f};

    bool m_minimized = false;
    bool m_redrawRequested = true;
    bool m_imeOpen = false;
    bool m_mouseDown = false;
    std::map<int, CCTouch*> m_touches;  // retained
    std::deque<std::unique_ptr<SDL_Event>> m_queued;
};

NS_CC_END

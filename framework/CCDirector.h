#pragma once

// Runs the frames: one scene, the scheduler, the action manager, the touch
// and keypad dispatchers and the render backend.
//
// A frame (mainLoop with the real elapsed time, or tick with a given dt):
// input events → actions → timers → visit/draw → swap → autorelease pool
// drained. The application loop then sleeps to the animation interval.
// Every frame visits the scene into the render backend; a frame whose
// drawing equals the one on screen is not drawn and not swapped (see
// CCRenderBackend::endFrame), unless the window asked for a redraw.
// A minimised window skips visit/draw/swap but everything else goes on.
// stopAnimation halts actions, timers and drawing (events and the pool still
// run) until startAnimation. end() makes the application loop return after
// the current frame.
//
// Threads: main thread only.

#include "framework/CCGeometry.h"
#include "framework/CCObject.h"

#include <chrono>
#include <memory>

NS_CC_BEGIN

class CCActionManager;
class CCEGLView;
class CCImagePrefetch;
class CCKeypadDispatcher;
class CCRenderBackend;
class CCScene;
class CCScheduler;
class CCTouchDispatcher;

class CCDirector : public CCObject {
public:
    static CCDirector* sharedDirector();
    // The director if one exists, else null (for destructors).
    static CCDirector* currentDirector();
    // Ends the running scene, empties the caches and the pool and drops the
    // director (the next sharedDirector makes a new one). Tests use it
    // between cases; the application loop at its end.
    static void purgeSharedDirector();

    // Also installs the view's render backend (see setRenderBackend); null
    // goes back to a recording backend.
    void setOpenGLView(CCEGLView* view);
    CCEGLView* getOpenGLView() const { return m_pobOpenGLView; }

    // Replaces the backend; the texture and shader caches are emptied, since
    // their objects belong to the old backend.
    void setRenderBackend(std::unique_ptr<CCRenderBackend> backend);
    CCRenderBackend* getRenderBackend() const { return m_backend.get(); }

    // Kept at 1: texture pixels are points.
    void setContentScaleFactor(float scale) { m_fContentScaleFactor = scale; }
    float getContentScaleFactor() const { return m_fContentScaleFactor; }
    // Only stored: no statistics are drawn.
    void setDisplayStats(bool display) { m_bDisplayStats = display; }
    bool isDisplayStats() const { return m_bDisplayStats; }
    void setAnimationInterval(double interval);
    double getAnimationInterval() const { return m_dAnimationInterval; }

    // The scene enters the stage at once.
    void runWithScene(CCScene* scene);
    CCScene* getRunningScene() const { return m_pRunningScene; }

    void end() { m_bEndRequested = true; }
    bool isEndRequested() const { return m_bEndRequested; }
    void stopAnimation() { m_bAnimating = false; }
    void startAnimation();
    bool isAnimating() const { return m_bAnimating; }

    // Decoded images that textures take on their first upload instead of
    // decoding there (see CCImagePrefetch), for the next frame only: at the
    // end of it the prefetch drops what was not taken and the director lets
    // go of it. Borrowed: the prefetch must outlive the link (its destructor
    // unlinks it). Null unlinks.
    void setImagePrefetch(CCImagePrefetch* prefetch) { m_pImagePrefetch = prefetch; }
    CCImagePrefetch* getImagePrefetch() const { return m_pImagePrefetch; }

    // The design size (the frame size without a view's design resolution).
    CCSize getWinSize() const;
    CCSize getVisibleSize() const;
    CCPoint getVisibleOrigin() const;
    // View coordinates (y down) to node coordinates (y up) and back.
    CCPoint convertToGL(const CCPoint& viewPoint) const;
    CCPoint convertToUI(const CCPoint& glPoint) const;

    CCScheduler* getScheduler() const { return m_pScheduler; }
    CCActionManager* getActionManager() const { return m_pActionManager; }
    CCTouchDispatcher* getTouchDispatcher() const { return m_pTouchDispatcher; }
    CCKeypadDispatcher* getKeypadDispatcher() const { return m_pKeypadDispatcher; }

    // One frame with the time elapsed since the previous mainLoop.
    void mainLoop();
    // One frame with a given dt (tests drive the clock with it).
    void tick(float dt);
    // Visit and draw the running scene into the backend and swap when the
    // picture changed.
    void drawScene();

    float getDeltaTime() const { return m_fDeltaTime; }
    // Frames whose scene was visited.
    unsigned int getTotalFrames() const { return m_uTotalFrames; }
    // Of those, the frames drawn and swapped because the picture changed.
    unsigned int getShownFrames() const { return m_uShownFrames; }

private:
    CCDirector();
    ~CCDirector() override;

    CCScheduler* m_pScheduler;
    CCActionManager* m_pActionManager;
    CCTouchDispatcher* m_pTouchDispatcher;
    CCKeypadDispatcher* m_pKeypadDispatcher;
    std::unique_ptr<CCRenderBackend> m_backend;
    CCEGLView* m_pobOpenGLView = nullptr;
    CCScene* m_pRunningScene = nullptr;
    CCImagePrefetch* m_pImagePrefetch = nullptr;

    double m_dAnimationInterval = 1.0 / 60.0;
    float m_fContentScaleFactor = 1.f;
    bool m_bDisplayStats = false;
    bool m_bEndRequested = false;
    bool m_bAnimating = true;

    std::chrono::steady_clock::time_point m_lastFrame;
    bool m_bFirstFrame = true;
    float m_fDeltaTime = 0.f;
    unsigned int m_uTotalFrames = 0;
    unsigned int m_uShownFrames = 0;
};

NS_CC_END

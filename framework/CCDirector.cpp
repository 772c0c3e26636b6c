/*
 * Owns the single director object and drives its frames: mainLoop turns the steady clock into a
 * dt, tick passes that dt to the action manager and the scheduler, and drawScene puts the scene's
 * visit between the backend's beginFrame and endFrame. The constructor installs a recording
 * backend and a null one is refused later, so the frame code uses m_backend without a check.
 * Cached textures, programs and font data belong to the current backend, so both a change of
 * backend and the purge of the director empty those caches while it still exists.
 */
#include "framework/CCDirector.h"

#include "framework/CCActionManager.h"
#include "framework/CCEGLView.h"
#include "framework/CCImagePrefetch.h"
#include "framework/CCKeypadDispatcher.h"
#include "framework/CCLabelBMFont.h"
#include "framework/CCPoolManager.h"
#include "framework/CCRecordingBackend.h"
#include "framework/CCScene.h"
#include "framework/CCScheduler.h"
#include "framework/CCShaderCache.h"
#include "framework/CCTextureCache.h"
#include "framework/CCTouchDispatcher.h"

#include <cstdio>
#include <utility>

NS_CC_BEGIN

namespace {
CCDirector* g_director = nullptr;
}

CCDirector* CCDirector::sharedDirector()
{
    if (!g_director)
        g_director = new CCDirector();
    return g_director;
}

CCDirector* CCDirector::currentDirector()
{
    return g_director;
}

void CCDirector::purgeSharedDirector()
{
    if (!g_director)
        return;
    CCDirector* director = g_director;
    if (CCScene* scene = director->m_pRunningScene) {
        // Cleared before onExit, so code run by the leaving scene already finds no running scene;
        // the local pointer keeps the reference taken in runWithScene until the release below.
        director->m_pRunningScene = nullptr;
        if (scene->isRunning())
            scene->onExit();
        scene->cleanup();
        scene->release();
    }
    // Textures and programs go while their backend (and GL context) lives.
    CCPoolManager::purgePoolManager();
    CCTextureCache::purgeSharedTextureCache();
    CCShaderCache::purgeSharedShaderCache();
    CCLabelBMFont::purgeCachedData();
    // Cleared before the release, so currentDirector returns null while the destructor runs.
    g_director = nullptr;
    director->release();
    // Drained a second time for objects autoreleased since the first purge, such as during the
    // director's own destruction.
    CCPoolManager::purgePoolManager();
}

CCDirector::CCDirector()
    : m_pScheduler(new CCScheduler()),
      m_pActionManager(new CCActionManager()),
      m_pTouchDispatcher(new CCTouchDispatcher()),
      m_pKeypadDispatcher(new CCKeypadDispatcher()),
      m_backend(std::make_unique<CCRecordingBackend>())
{
}

CCDirector::~CCDirector()
{
    m_pTouchDispatcher->release();
    m_pKeypadDispatcher->release();
    m_pActionManager->release();
    m_pScheduler->release();
    // Reset after the four releases, so whatever they destroy goes while the backend still exists.
    m_backend.reset();
}

void CCDirector::setOpenGLView(CCEGLView* view)
{
    if (view == m_pobOpenGLView)
        return;
    m_pobOpenGLView = view;
    setRenderBackend(view ? view->createRenderBackend() : std::make_unique<CCRecordingBackend>());
}

void CCDirector::setRenderBackend(std::unique_ptr<CCRenderBackend> backend)
{
    if (!backend)
        return;
    // The caches go before the move below, because that assignment destroys the backend their
    // objects were made with.
    CCTextureCache::purgeSharedTextureCache();
    CCShaderCache::purgeSharedShaderCache();
    CCLabelBMFont::purgeCachedData();
    m_backend = std::move(backend);
    // Makes the next frame count as changed, so it is shown even if the scene draws the same as
    // before.
    m_backend->invalidate();
}

void CCDirector::setAnimationInterval(double interval)
{
    if (interval > 0.0)
        m_dAnimationInterval = interval;
}

void CCDirector::runWithScene(CCScene* scene)
{
    if (!scene)
        return;
    if (m_pRunningScene) {
        std::fprintf(stderr, "CCDirector: runWithScene while a scene runs; ignored\n");
        return;
    }
    // This reference is the director's own. The scene is stored before onEnter, so getRunningScene
    // already returns it there.
    scene->retain();
    m_pRunningScene = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void CCDirector::startAnimation()
{
    m_bAnimating = true;
    // The pause must not arrive as one huge dt.
    m_bFirstFrame = true;
}

CCSize CCDirector::getWinSize() const
{
    return m_pobOpenGLView ? m_pobOpenGLView->getDesignResolutionSize() : CCSize();
}

CCSize CCDirector::getVisibleSize() const
{
    return m_pobOpenGLView ? m_pobOpenGLView->getVisibleSize() : CCSize();
}

CCPoint CCDirector::getVisibleOrigin() const
{
    return m_pobOpenGLView ? m_pobOpenGLView->getVisibleOrigin() : CCPoint();
}

CCPoint CCDirector::convertToGL(const CCPoint& viewPoint) const
{
    return CCPoint(viewPoint.x, getWinSize().height - viewPoint.y);
}

CCPoint CCDirector::convertToUI(const CCPoint& glPoint) const
{
    return CCPoint(glPoint.x, getWinSize().height - glPoint.y);
}

void CCDirector::mainLoop()
{
    const auto now = std::chrono::steady_clock::now();
    // Stays 0 on the first frame and on the first after startAnimation, when m_lastFrame holds no
    // useful start time.
    float dt = 0.f;
    if (!m_bFirstFrame)
        dt = std::chrono::duration<float>(now - m_lastFrame).count();
    m_bFirstFrame = false;
    m_lastFrame = now;
    tick(dt < 0.f ? 0.f : dt);
}

void CCDirector::tick(float dt)
{
    m_fDeltaTime = dt;
    if (m_pobOpenGLView)
        m_pobOpenGLView->pollEvents();
    if (m_bAnimating) {
        // Actions and timers run before the visit, so the picture shows the state of this tick and
        // not of the one before.
        m_pActionManager->update(dt);
        m_pScheduler->update(dt);
        if (!m_pobOpenGLView || !m_pobOpenGLView->isMinimized())
            drawScene();
    }
    // Images read ahead for the first frame and not drawn in it are not kept.
    if (CCImagePrefetch* prefetch = std::exchange(m_pImagePrefetch, nullptr))
        prefetch->dropUnused();
    // Drained last, so objects autoreleased by events, actions, timers or the visit live until the
    // tick is over.
    CCPoolManager::sharedPoolManager()->pop();
}

void CCDirector::drawScene()
{
    CCViewportInfo viewport;
    if (m_pobOpenGLView) {
        viewport = m_pobOpenGLView->viewportInfo();
    } else {
        const CCSize size = getWinSize();
        viewport.width = viewport.designWidth = size.width;
        viewport.height = viewport.designHeight = size.height;
    }
    if (m_pobOpenGLView && m_pobOpenGLView->takeRedrawRequest())
        m_backend->invalidate();
    m_backend->beginFrame(viewport);
    if (m_pRunningScene)
        m_pRunningScene->visit();
    // A frame equal to the one on screen is neither drawn nor swapped: the
    // window keeps showing it.
    if (m_backend->endFrame()) {
        if (m_pobOpenGLView)
            m_pobOpenGLView->swapBuffers();
        // Counted without a view too, so a changed picture can be told from an equal one with no
        // window.
        ++m_uShownFrames;
    }
    ++m_uTotalFrames;
}

NS_CC_END

/*
 * Sets up the director and view at launch, then creates and runs the main scene. The delegate
 * keeps its own reference to that scene from launch until endScene, and the background and
 * foreground handlers only pause and resume the animation.
 */
#include "shell/AppDelegate.h"

#include "shell/MainScene.h"
#include "shell/PanelLoader.h"

#include "framework/CCDirector.h"
#include "framework/CCEGLView.h"
#include "framework/CCFileUtils.h"

#include <algorithm>
#include <cstdio>

AppDelegate::AppDelegate(ShellServices services) : services_(std::move(services))
{
}

// The scene goes only through endScene (the program's end, after its
// workers); the device threads end with the process.
AppDelegate::~AppDelegate() = default;

void AppDelegate::endScene()
{
    // Clearing the pointer makes a second call, or one before launch, harmless.
    if (scene_ != nullptr) {
        scene_->release();
        scene_ = nullptr;
    }
}

cocos2d::CCSize AppDelegate::designResolution(int layoutKind, const cocos2d::CCSize& designSize)
{
    const float longer = std::max(designSize.width, designSize.height);
    const float shorter = std::min(designSize.width, designSize.height);
    // A zero side falls back to a square. On the tablet, 1024 by 768 gives 1.333 times 768, so
    // 1024 by 768; on mobile, 960 by 640 gives 480 by 320.
    const float ratio = shorter > 0.f ? longer / shorter : 1.f;
    const float height = layoutKind == PanelLoader::kTablet ? 768.f : 320.f;
    return cocos2d::CCSize(ratio * height, height);
}

std::vector<std::string> AppDelegate::searchPaths()
{
    return {"medium", "data"};
}

bool AppDelegate::applicationDidFinishLaunching()
{
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
    director->setOpenGLView(view);

    PanelLoader* loader = PanelLoader::instance();
    const cocos2d::CCSize design = designResolution(loader->deviceKind(), loader->designSize());
    view->setDesignResolutionSize(design.width, design.height, cocos2d::kResolutionNoBorder);
    std::printf("Layout=%d\n", loader->deviceKind());
    std::fflush(stdout);

    // Must precede the scene, whose constructor already loads its background image and reads the
    // visible size.
    cocos2d::CCFileUtils::sharedFileUtils()->setSearchPaths(searchPaths());
    director->setContentScaleFactor(1.f);
    director->setDisplayStats(false);
    director->setAnimationInterval(static_cast<double>(1.f / 30.f));

    // The new object's initial reference belongs to this delegate and is given back in endScene.
    scene_ = new MainScene(services_);
    scene_->setMenuState(MainScene::kStartScreen);
    director->runWithScene(scene_);
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    cocos2d::CCDirector::sharedDirector()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground()
{
    cocos2d::CCDirector::sharedDirector()->startAnimation();
}

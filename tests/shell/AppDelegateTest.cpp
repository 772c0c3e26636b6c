// The application delegate's launch on a headless view: the design
// resolution of each layout kind, the search paths, the frame interval, the
// "Layout=" line, and the main scene that shows the start screen in its
// first frame.

#include "tests/shell/SceneFixture.h"

#include "shell/AppDelegate.h"

#include <gtest/gtest.h>

using namespace kx9test;

namespace {

// One call of designResolution: the layout kind and the design size go in, width and height are
// the expected result.
struct ResolutionCase {
    int kind;
    float designWidth, designHeight;
    float width, height;
};

TEST(AppDelegate, TheDesignResolutionDependsOnTheLayoutAndTheRatioOnly)
{
    // The expected height is fixed by the kind, 768 for 1 and 320 for 0, and the width is that
    // height times the longer side over the shorter: 320 * 1024 / 768 is about 426.67. A square
    // gives a square, and so does a size of zero, which has no ratio of its own.
    const ResolutionCase cases[] = {
        {1, 1024, 768, 1024, 768},
        {1, 768, 1024, 1024, 768}, // portrait gives the same
        {0, 1024, 768, 320.f * (1024.f / 768.f), 320},
        {1, 500, 500, 768, 768},
        {1, 0, 0, 768, 768},
    };
    for (const ResolutionCase& c : cases) {
        const cocos2d::CCSize size =
            AppDelegate::designResolution(c.kind, cocos2d::CCSize(c.designWidth, c.designHeight));
        EXPECT_FLOAT_EQ(c.width, size.width) << c.kind << " " << c.designWidth << "x" << c.designHeight;
        EXPECT_FLOAT_EQ(c.height, size.height);
    }
    // Exactly 1024 in single precision: no column of the tablet layout is lost.
    EXPECT_EQ(1024.f, AppDelegate::designResolution(1, cocos2d::CCSize(1024, 768)).width);
}

// Prepares resources and a headless view for a real launch, and afterwards clears the process-wide
// objects so that the next test starts without them. The members, the delegate among them, are
// built before the constructor's body creates the view; the launch itself waits for the test's
// call.
class Launch : public ::testing::Test {
protected:
    Launch()
    {
        cocos2d::CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
        PanelLoader::instance()->setDesignSize(cocos2d::CCSize(1024.f, 768.f));
        cocos2d::CCEGLView::createHeadless(1024.f, 768.f);
    }
    ~Launch() override
    {
        // Null when a test never launched. The scene is released while the director and the view
        // still exist.
        if (application.mainScene() != nullptr)
            application.mainScene()->release();
        cocos2d::CCDirector::purgeSharedDirector();
        cocos2d::CCEGLView::purgeSharedOpenGLView();
        cocos2d::CCFileUtils::purgeFileUtils();
        // The mobile test changes the kind on a shared loader, so the tablet is set again for
        // later tests.
        PanelLoader::instance()->setDeviceKind(PanelLoader::kTablet);
    }

    // Launches with the layout kind; returns what it printed.
    std::string launch(int kind)
    {
        PanelLoader::instance()->setDeviceKind(kind);
        ::testing::internal::CaptureStdout();
        // EXPECT and not ASSERT: a failure goes on to the next line, which ends the capture of
        // stdout.
        EXPECT_TRUE(application.applicationDidFinishLaunching());
        return ::testing::internal::GetCapturedStdout();
    }

    // Declared before the delegate, whose screen factory keeps a pointer to it, so it is built
    // first and destroyed last.
    Log log;
    AppDelegate application{[this] {
        ShellServices services;
        services.createScreen = [this](int state) -> ShellScreen* { return RecordingScreen::create(state, &log); };
        return services;
    }()};
};

TEST_F(Launch, TheTabletLaunchSetsUpTheDirectorAndShowsTheStartScreenInTheFirstFrame)
{
    EXPECT_EQ(&application, cocos2d::CCApplication::sharedApplication());
    EXPECT_EQ("Layout=1\n", launch(PanelLoader::kTablet));

    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    cocos2d::CCEGLView* view = director->getOpenGLView();
    ASSERT_EQ(cocos2d::CCEGLView::existingView(), view);
    EXPECT_EQ(1024.f, view->getDesignResolutionSize().width);
    EXPECT_EQ(768.f, view->getDesignResolutionSize().height);
    EXPECT_EQ(cocos2d::kResolutionNoBorder, view->getResolutionPolicy());
    EXPECT_EQ((std::vector<std::string>{"medium/", "data/"}),
              cocos2d::CCFileUtils::sharedFileUtils()->getSearchPaths());
    // This is 1/30 in single precision widened to double; 1.0 / 30 in double precision would not
    // compare equal.
    EXPECT_EQ(0.03333333507180214, director->getAnimationInterval());
    EXPECT_EQ(1.f, director->getContentScaleFactor());
    EXPECT_FALSE(director->isDisplayStats());

    MainScene* scene = application.mainScene();
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(scene, MainScene::instance());
    EXPECT_EQ(scene, director->getRunningScene());
    EXPECT_EQ(0, scene->menuState());
    // The launch creates the scene but no screen yet: the state is 0 and the factory has not been
    // called. The first tick does both.
    EXPECT_TRUE(log.empty());
    director->tick(1.f / 30.f);
    EXPECT_EQ(1, scene->menuState());
    // Compares the whole log, so an extra or reordered step fails too.
    EXPECT_EQ((Log{"create 1", "build 1", "bind 1"}), log);

    // Background and foreground only stop and restart the animation.
    application.applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    application.applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
}

TEST_F(Launch, TheMobileLayoutHasItsOwnDesignHeight)
{
    EXPECT_EQ("Layout=0\n", launch(PanelLoader::kMobile));
    const cocos2d::CCSize design = cocos2d::CCDirector::sharedDirector()->getOpenGLView()->getDesignResolutionSize();
    // 320 * 1024 / 768 is 426.666..., within 0.01 of the rounded number.
    EXPECT_NEAR(426.67f, design.width, 0.01f);
    EXPECT_EQ(320.f, design.height);
    // The frame stays 1024 by 768.
    EXPECT_EQ(1024.f, cocos2d::CCDirector::sharedDirector()->getOpenGLView()->getFrameSize().width);
}

} // namespace

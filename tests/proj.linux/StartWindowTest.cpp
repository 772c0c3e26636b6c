// The program's start in a real window under Xvfb, in process: the entry's
// window set-up, the delegate's launch through the framework's application
// loop, the main scene and a start screen built from the shipped "Start"
// panel; a few frames are drawn and read back, then the back key on the start
// screen ends the loop and run() returns 0.

#include "tests/framework/PngFile.h"
#include "tests/proj.linux/ScreenPixels.h"

#include "proj.linux/ProgramWiring.h"
#include "screens/ControlLayer.h"
#include "shell/AppDelegate.h"
#include "shell/MainScene.h"
#include "shell/PanelLoader.h"

#include "framework/CCGLBackend.h"
#include "framework/cocos2d.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace kx9test;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The start screen as far as its panel goes; it reads its own frames back.
class StartProbe : public ControlLayer {
public:
    static StartProbe* create()
    {
        return cocos2d::ccCreate<StartProbe>([](StartProbe* s) { return s->init(); });
    }
    const char* title() override { return "Start"; }
    const char* panelName() override { return "Start"; }
    void buildControls() override { schedule(schedule_selector(ControlLayer::scheduledUpdate)); }

    void update(float dt) override
    {
        (void)dt;
        auto* backend = dynamic_cast<cocos2d::CCGLBackend*>(cocos2d::CCDirector::sharedDirector()->getRenderBackend());
        ++frames;
        if (frames == 5 && backend != nullptr)
            backend->requestCapture(); // this frame is read back after its drawing
        if (frames == 6) {
            if (backend != nullptr)
                pixels = backend->capturedPixels();
            // The user presses Escape on the start screen.
            SDL_Event event;
            std::memset(&event, 0, sizeof event);
            event.type = SDL_KEYDOWN;
            event.key.keysym.sym = SDLK_ESCAPE;
            cocos2d::CCEGLView::existingView()->queueEvent(event);
        }
    }

    static int frames;
    static std::vector<unsigned char> pixels;
};

int StartProbe::frames = 0;
std::vector<unsigned char> StartProbe::pixels;

Rgb8 pixelAt(const std::vector<unsigned char>& bottomFirst, int x, int yFromTop)
{
    const int y = kHeight - 1 - yFromTop;
    const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
    return Rgb8{bottomFirst[i], bottomFirst[i + 1], bottomFirst[i + 2]};
}

TEST(StartWindow, TheProgramStartsInItsWindowShowsTheStartPanelAndTheBackKeyEndsIt)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run through tools/run-tests.sh)";
    cocos2d::CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");

    // What the program entry does, with the start screen of the probe.
    PanelLoader::instance()->setDeviceKind(PanelLoader::kTablet);
    PanelLoader::instance()->setDesignSize(cocos2d::CCSize(1024.f, 768.f));
    ShellServices services = programServices();
    services.createScreen = [](int state) -> ShellScreen* { return state == 1 ? StartProbe::create() : nullptr; };
    AppDelegate application(std::move(services));
    cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
    ASSERT_TRUE(view->isOpenGLReady());
    view->setFrameSize(1024.f, 768.f);
    view->setFrameZoomFactor(1.f);
    view->setViewName("KX9 Control");
    EXPECT_TRUE(view->setWindowIcon("data/KX9Icon.png"));
    EXPECT_STREQ("KX9 Control", view->getViewName());

    ::testing::internal::CaptureStdout();
    const int result = cocos2d::CCApplication::sharedApplication()->run();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, result);
    EXPECT_EQ("Layout=1\n", printed);
    // The key arrives with the next frame's events and ends the loop after that frame.
    EXPECT_EQ(7, StartProbe::frames);

    ASSERT_EQ(static_cast<std::size_t>(kWidth * kHeight * 4), StartProbe::pixels.size());
    const ReferenceImage background("medium/MainScene/BG.png");
    ASSERT_TRUE(background.loaded());
    for (const auto& [x, y] : {std::pair(5, 5), std::pair(1018, 760), std::pair(100, 384)}) {
        const Rgb8 shown = pixelAt(StartProbe::pixels, x, y);
        EXPECT_TRUE(near(background.at(x, y), shown)) << x << "," << y << ": " << describe(shown);
    }
    // The logo's red bar: the logo is centred at (512, 480) from the bottom,
    // 200 high, and its bar lies 140 to 145 rows below its top.
    const Rgb8 bar = pixelAt(StartProbe::pixels, 512, kHeight - 1 - 437);
    EXPECT_TRUE(near(Rgb8{214, 70, 60}, bar, 6)) << describe(bar);

    // The screenshot, rows top first.
    std::vector<unsigned char> topFirst(StartProbe::pixels.size());
    const std::size_t row = static_cast<std::size_t>(kWidth) * 4;
    for (int y = 0; y < kHeight; ++y)
        std::copy_n(StartProbe::pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(kHeight - 1 - y)),
                    row, topFirst.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    for (std::size_t i = 3; i < topFirst.size(); i += 4)
        topFirst[i] = 255;
    const char* folder = std::getenv("KX9_TEST_ARTIFACTS");
    const std::filesystem::path out = std::filesystem::path(folder ? folder : KX9_BINARY_DIR) / "start-window.png";
    EXPECT_TRUE(writePng(out.string(), kWidth, kHeight, topFirst)) << out;

    // No shutdown of the program's own: the scene outlives the loop.
    ASSERT_NE(nullptr, application.mainScene());
    application.mainScene()->release();
    cocos2d::CCEGLView::purgeSharedOpenGLView();
}

} // namespace

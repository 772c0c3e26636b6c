// The EQ, Howl Guard, analyser, generator and synth screens drawn in a real
// window under Xvfb, as the program shows them: the main scene with the
// program's screen table, logged in to the simulated unit. Each screen must
// draw its panel over the bare scene; a screenshot of each goes to the test
// artifacts.

#include "tests/screens/ProgramWindowOnSim.h"

#include "shell/ShellScreen.h"

#include <chrono>
#include <cstdlib>
#include <vector>

using namespace kx9test;

namespace {

class EqScreensRender : public ProgramWindowOnSim {
protected:
    // The screen shown after the unit's first answers arrived, read back.
    void showAndRender(int menuState, int subState)
    {
        mainScene->setMenuState(menuState);
        mainScene->setMenuSubState(subState);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        framesUntil([&] { return std::chrono::steady_clock::now() >= until; });
        render();
    }
    // Pixels below the menu bar that differ from `bare` by more than a little.
    std::size_t pixelsChangedFrom(const std::vector<unsigned char>& bare) const
    {
        std::size_t n = 0;
        const int menuBarBottom = kHeight - 70;
        for (int y = 0; y < menuBarBottom; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
                const int d = std::abs(pixels[i] - bare[i]) + std::abs(pixels[i + 1] - bare[i + 1]) +
                              std::abs(pixels[i + 2] - bare[i + 2]);
                if (d > 24)
                    ++n;
            }
        }
        return n;
    }
};

TEST_F(EqScreensRender, EachScreenDrawsItsPanel)
{
    struct Case {
        int menuState;
        int subState;
        const char* file;
    };
    const Case cases[] = {
        {8, 4, "screen-room-eq.png"},      {17, 2, "screen-output-peq.png"},
        {9, 1, "screen-graphic-eq.png"},   {10, 0, "screen-howl-guard.png"},
        {11, 0, "screen-analyser.png"},    {12, 0, "screen-signal-generator.png"},
        {13, 0, "screen-subharmonic-synth.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        showAndRender(c.menuState, c.subState);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(c.menuState, mainScene->menuState());
        ASSERT_NE(nullptr, mainScene->currentLayer());
        saveScreenshot(c.file);
        const std::vector<unsigned char> shown = pixels;

        // The same frame without the screen: background and menu bar only.
        mainScene->currentLayer()->setVisible(false);
        render();
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<unsigned char> bare = pixels;
        mainScene->currentLayer()->setVisible(true);
        pixels = shown;
        // A title, buttons, sliders and a graph cover far more than this.
        EXPECT_GT(pixelsChangedFrom(bare), 20000u);
    }
}

} // namespace

// The module screens drawn in a real window (Xvfb, software OpenGL) as the
// program shows them against the simulated unit: each screen is saved as a
// screenshot among the test artifacts, and a lamp that the unit's value
// lights is checked where the screen draws it.

#include "tests/proj.linux/ScreenPixels.h"
#include "tests/screens/ProgramWindowOnSim.h"

#include "screens/ControlLayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

using namespace kx9test;

namespace {

class ModuleScreenWindow : public ProgramWindowOnSim {
protected:
    void SetUp() override
    {
        ProgramWindowOnSim::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(5, mainScene->outputConfig()); // three output bands
    }

    static cocos2d::CCNode* named(const std::string& id)
    {
        const auto it = ControlLayer::controlsByName().find(id);
        return it == ControlLayer::controlsByName().end() ? nullptr : it->second;
    }
    // The window's pixel at the middle of a named control matches the middle of its image.
    void expectDrawnAt(const std::string& id, const std::string& image)
    {
        cocos2d::CCNode* node = named(id);
        ASSERT_NE(nullptr, node) << id;
        ASSERT_TRUE(node->isVisible()) << id;
        const ReferenceImage reference("medium/" + image);
        ASSERT_TRUE(reference.loaded()) << image;
        const cocos2d::CCPoint middle = node->getParent()->convertToWorldSpace(node->getPosition());
        const Rgb drawn = at(static_cast<int>(middle.x), static_cast<int>(middle.y));
        const Rgb8 expected = reference.at(12, 12);
        EXPECT_TRUE(near(Rgb8{drawn.r, drawn.g, drawn.b}, expected, 12))
            << id << " drawn " << describe(Rgb8{drawn.r, drawn.g, drawn.b}) << ", image " << describe(expected);
    }
    static std::string svPath(const std::string& object, const std::string& stateVariable)
    {
        return "\\\\Preset\\" + object + "\\SV\\" + stateVariable;
    }

};

TEST_F(ModuleScreenWindow, EachModuleScreenIsDrawnWithTheLampsTheUnitLights)
{
    sim.setValue(svPath("Compressor", "ThresholdMeter"), "2");
    sim.setValue(svPath("Low Outputs Limiter", "ThresholdMeter"), "1");
    sim.setValue(svPath("InputMeters", "LeftInputClip"), "On");
    sim.setValue(svPath("Mid Outputs Delay", "Amount"), "5");

    struct Screen {
        int menuState;
        int subState;
        const char* file;
        const char* lamp;  // a lamp the unit's value shows, or null
        const char* image; // its image
    };
    const Screen screens[] = {
        {7, 0, "screen-iometers.png", "LeftInputClipOn", "Common/LEDRed.png"},
        {14, 0, "screen-compressor.png", "ThresholdMeterRed", "Common/LEDRed.png"},
        {15, 0, "screen-input-delay.png", nullptr, nullptr},
        {16, 0, "screen-crossover.png", nullptr, nullptr},
        {18, 3, "screen-limiter-low.png", "ThresholdMeterYellow", "Common/LEDYellow.png"},
        {19, 1, "screen-output-delay.png", nullptr, nullptr},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.file);
        open(s.menuState, s.subState);
        ASSERT_NE(nullptr, mainScene->currentLayer());
        if (s.lamp != nullptr) {
            ASSERT_TRUE(framesUntil([&] { return named(s.lamp) != nullptr && named(s.lamp)->isVisible(); }));
        }
        render();
        saveScreenshot(s.file);
        if (s.lamp != nullptr)
            expectDrawnAt(s.lamp, s.image);
    }
}

} // namespace

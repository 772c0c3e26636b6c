#pragma once

// A fixture for rendering tests: the shared 1024×768 window (Xvfb with
// Mesa's software OpenGL under tools/run-tests.sh) with a running scene,
// frames read back as pixels, pixel checks in design points (y up) and
// screenshots among the test artifacts ($KX9_TEST_ARTIFACTS).

#include "PngFile.h"

#include "framework/CCGLBackend.h"
#include "framework/cocos2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace kx9test {

struct Rgb {
    int r, g, b;
};

class WindowTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run through tools/run-tests.sh)";
        cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
        ASSERT_TRUE(view->isOpenGLReady()) << "no OpenGL 2.1 window";
        view->setFrameSize(kWidth, kHeight);
        view->setFrameZoomFactor(1.f);
        view->setViewName("KX9 Control");
        view->setDesignResolutionSize(kWidth, kHeight, cocos2d::kResolutionNoBorder);
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->setOpenGLView(view);
        ASSERT_EQ(director->getRenderBackend()->kind(), cocos2d::CCRenderBackend::Kind::OpenGL);
        scene = cocos2d::CCScene::create();
        director->runWithScene(scene);
    }
    void TearDown() override
    {
        cocos2d::CCDirector::purgeSharedDirector();
        cocos2d::CCEGLView::purgeSharedOpenGLView();
        cocos2d::CCFileUtils::purgeFileUtils();
    }

    // One frame, read back: rows bottom first, so (x, y) are design points.
    void render()
    {
        auto* backend = static_cast<cocos2d::CCGLBackend*>(cocos2d::CCDirector::sharedDirector()->getRenderBackend());
        backend->requestCapture();
        cocos2d::CCDirector::sharedDirector()->tick(1.f / 30.f);
        pixels = backend->capturedPixels();
        ASSERT_EQ(backend->capturedWidth(), kWidth);
        ASSERT_EQ(backend->capturedHeight(), kHeight);
    }

    Rgb at(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
        return Rgb{pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    void expectPixel(int x, int y, Rgb expected, const std::string& what) const
    {
        const Rgb actual = at(x, y);
        const int tolerance = 3;
        EXPECT_NEAR(actual.r, expected.r, tolerance) << what << " at " << x << "," << y;
        EXPECT_NEAR(actual.g, expected.g, tolerance) << what << " at " << x << "," << y;
        EXPECT_NEAR(actual.b, expected.b, tolerance) << what << " at " << x << "," << y;
    }

    // How close, in pixels, a light title (green above 150, as the button
    // titles on red or grey) comes to the left or right side of a node's box
    // in the last frame; -1 when none shows inside it.
    int titleClearance(cocos2d::CCNode* node) const
    {
        if (node == nullptr || node->getParent() == nullptr)
            return -1;
        const cocos2d::CCRect box = node->boundingBox();
        const cocos2d::CCPoint origin = node->getParent()->convertToWorldSpace(box.origin);
        const int left = static_cast<int>(std::lround(origin.x));
        const int right = static_cast<int>(std::lround(origin.x + box.size.width));
        const int bottom = static_cast<int>(std::lround(origin.y));
        const int top = static_cast<int>(std::lround(origin.y + box.size.height));
        int first = -1;
        int last = -1;
        for (int x = std::max(left, 0); x < std::min(right, kWidth); ++x) {
            for (int y = std::max(bottom, 0); y < std::min(top, kHeight); ++y) {
                if (at(x, y).g > 150) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        }
        return first < 0 ? -1 : std::min(first - left, right - 1 - last);
    }

    void saveScreenshot(const std::string& name) const
    {
        const char* folder = std::getenv("KX9_TEST_ARTIFACTS");
        const std::filesystem::path out = std::filesystem::path(folder ? folder : KX9_BINARY_DIR) / name;
        std::vector<unsigned char> topFirst(pixels.size());
        const std::size_t row = static_cast<std::size_t>(kWidth) * 4;
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(kHeight - 1 - y)),
                        row, topFirst.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
        for (std::size_t i = 3; i < topFirst.size(); i += 4)
            topFirst[i] = 255;
        EXPECT_TRUE(writePng(out.string(), kWidth, kHeight, topFirst)) << out;
    }

    cocos2d::CCScene* scene = nullptr;
    std::vector<unsigned char> pixels;
};

} // namespace kx9test

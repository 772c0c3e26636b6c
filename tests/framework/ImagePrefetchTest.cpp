// Images decoded ahead on a thread: the texture that draws one gets exactly
// the pixels it would have decoded itself, waits for a decode still running,
// and decodes the file itself (with its usual error) when the prefetch has
// nothing good for it. What nobody draws in the first frame is dropped.

#include "HeadlessStage.h"
#include "PngFile.h"

#include "device/TempDir.h"
#include "framework/CCImagePrefetch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

USING_NS_CC;
using kx9test::HeadlessStage;
namespace fs = std::filesystem;

namespace {

// Straight-alpha pixels with every alpha level, so that premultiplying shows.
std::vector<unsigned char> gradient(int width, int height, unsigned seed)
{
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<unsigned char>((i * 7 + i / 4 * seed) % 256);
    return rgba;
}

// Pixels that compress badly: a slow decode.
std::vector<unsigned char> noise(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    for (auto& byte : rgba)
        byte = static_cast<unsigned char>(random());
    return rgba;
}

bool waitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ImagePrefetchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir.file("Resources/medium/MainScene"));
        fs::create_directories(dir.file("Resources/data"));
        CCFileUtils::sharedFileUtils()->setResourceRoot(dir.file("Resources"));
        CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
        ASSERT_TRUE(kx9test::writePng(dir.file("Resources/medium/MainScene/Gradient.png"), 64, 48, gradient(64, 48, 3)));
        ASSERT_TRUE(kx9test::writePng(dir.file("Resources/data/Dot.png"), 1, 1, {9, 9, 9, 255}));
        fs::copy_file(std::string(KX9_SOURCE_DIR) + "/Resources/medium/MainScene/BG.png",
                      dir.file("Resources/medium/MainScene/BG.png"));
    }
    void TearDown() override { CCFileUtils::purgeFileUtils(); }

    static std::string full(const char* name) { return CCFileUtils::sharedFileUtils()->fullPathForFilename(name); }

    // The pixels a texture of this file uploads, through the texture cache.
    static std::vector<unsigned char> uploaded(const char* name)
    {
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(name);
        if (!texture)
            return {};
        const auto* pixels = HeadlessStage::backend()->texture(texture->getName());
        return pixels ? pixels->pixels : std::vector<unsigned char>();
    }

    // The pixels of a decode on this thread, as textures made them before.
    static std::vector<unsigned char> decoded(const std::string& path)
    {
        CCImage image;
        return image.initWithImageFile(path.c_str()) ? image.pixels() : std::vector<unsigned char>();
    }

    kx9test::TempDir dir;
    HeadlessStage stage;
};

// The start-up path: full paths resolved before the search paths are set,
// decoded while the main thread does other things, taken by the texture.
TEST_F(ImagePrefetchTest, ATextureTakesThePrefetchedPixelsWhichEqualItsOwnDecode)
{
    for (const char* name : {"MainScene/BG.png", "MainScene/Gradient.png", "Dot.png"}) {
        SCOPED_TRACE(name);
        const std::vector<unsigned char> expected = decoded(full(name));
        ASSERT_FALSE(expected.empty());
        CCFileUtils::sharedFileUtils()->setSearchPaths({});
        CCImagePrefetch prefetch({CCFileUtils::sharedFileUtils()->fullPathForFilename(name, {"medium", "data"})});
        CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
        ASSERT_TRUE(waitFor([&] { return prefetch.heldCount() == 1; }));

        HeadlessStage::director()->setImagePrefetch(&prefetch);
        EXPECT_EQ(uploaded(name), expected);
        EXPECT_EQ(prefetch.takenCount(), 1u) << "the texture took the image";
        EXPECT_EQ(prefetch.heldCount(), 0u);
        EXPECT_EQ(prefetch.take(full(name)), nullptr) << "handed out once";
        CCTextureCache::sharedTextureCache()->removeAllTextures();
    }
}

// Nothing usable ahead: the texture decodes the file itself and says what is
// wrong exactly as it does without a prefetch.
TEST_F(ImagePrefetchTest, AFileThatDoesNotDecodeFallsBackToTheUsualPathAndError)
{
    std::ifstream whole(dir.file("Resources/medium/MainScene/Gradient.png"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    std::ofstream(dir.file("Resources/medium/Cut.png"), std::ios::binary) << bytes.substr(0, bytes.find("IDAT") + 6);
    std::ofstream(dir.file("Resources/medium/Text.png")) << "not a png";

    const auto drawn = [](const char* name, CCImagePrefetch* prefetch) {
        HeadlessStage::director()->setImagePrefetch(prefetch);
        ::testing::internal::CaptureStderr();
        const std::vector<unsigned char> pixels = uploaded(name);
        CCTextureCache::sharedTextureCache()->removeAllTextures();
        return std::make_pair(pixels, ::testing::internal::GetCapturedStderr());
    };
    for (const char* name : {"Cut.png", "Text.png", "Missing.png"}) {
        SCOPED_TRACE(name);
        const auto usual = drawn(name, nullptr);
        EXPECT_NE(usual.second, "");
        CCImagePrefetch prefetch({full(name)});
        const auto ahead = drawn(name, &prefetch);
        EXPECT_EQ(ahead, usual);
        EXPECT_EQ(prefetch.takenCount(), 0u);
        EXPECT_EQ(prefetch.heldCount(), 0u);
    }
}

// A file replaced after it was read ahead is decoded again, as it is now:
// new pixels, or the usual complaint when its size changed.
TEST_F(ImagePrefetchTest, AFileChangedSinceItWasReadIsDecodedAgain)
{
    const std::string path = full("MainScene/Gradient.png");
    struct Case {
        const char* what;
        int width;
        int height;
        bool replaceByRename;
        const char* error;
    };
    const Case cases[] = {
        {"replaced by another file", 64, 48, true, ""},
        {"rewritten in place with another size", 32, 48, false, "changed its size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(kx9test::writePng(path, 64, 48, gradient(64, 48, 3)));
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage("MainScene/Gradient.png");
        ASSERT_NE(texture, nullptr);
        CCImagePrefetch prefetch({path});
        ASSERT_TRUE(waitFor([&] { return prefetch.heldCount() == 1; }));
        if (c.replaceByRename) {
            ASSERT_TRUE(kx9test::writePng(path + ".new", c.width, c.height, gradient(c.width, c.height, 5)));
            fs::rename(path + ".new", path);
        } else {
            ASSERT_TRUE(kx9test::writePng(path, c.width, c.height, gradient(c.width, c.height, 5)));
        }

        HeadlessStage::director()->setImagePrefetch(&prefetch);
        ::testing::internal::CaptureStderr();
        const unsigned int name = texture->getName();
        const std::string error = ::testing::internal::GetCapturedStderr();
        if (*c.error) {
            EXPECT_EQ(name, 0u);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else {
            ASSERT_NE(name, 0u);
            EXPECT_EQ(HeadlessStage::backend()->texture(name)->pixels, decoded(path));
            EXPECT_EQ(error, "");
        }
        EXPECT_EQ(prefetch.takenCount(), 0u);
        EXPECT_EQ(prefetch.heldCount(), 0u);
        CCTextureCache::sharedTextureCache()->removeAllTextures();
    }
}

// The first frame may need an image the thread has not decoded yet (it works
// through slow ones first): the texture waits for it and gets its pixels.
TEST_F(ImagePrefetchTest, ATextureDrawnWhileTheDecodeRunsWaitsForIt)
{
    std::vector<std::string> paths;
    for (unsigned i = 0; i < 3; ++i) {
        paths.push_back(dir.file("Resources/data/Noise" + std::to_string(i) + ".png"));
        ASSERT_TRUE(kx9test::writePng(paths.back(), 1024, 768, noise(1024, 768, i)));
    }
    paths.push_back(full("MainScene/BG.png"));
    const std::vector<unsigned char> expected = decoded(paths.back());

    CCImagePrefetch prefetch(paths);
    HeadlessStage::director()->setImagePrefetch(&prefetch);
    CCSprite* background = CCSprite::create("MainScene/BG.png");
    ASSERT_NE(background, nullptr);
    stage.scene()->addChild(background);
    HeadlessStage::tick();
    ASSERT_EQ(HeadlessStage::backend()->quads().size(), 1u);
    EXPECT_EQ(HeadlessStage::backend()->texture(background->getTexture()->getName())->pixels, expected);
    EXPECT_EQ(prefetch.takenCount(), 1u) << "decoded ahead, not here";
}

// What the first frame did not draw is freed after it, and the director lets
// go of the prefetch; a prefetch destroyed mid-decode joins its thread and
// unlinks itself.
TEST_F(ImagePrefetchTest, UnusedImagesAreDroppedAfterTheFirstFrameAndTheThreadIsJoined)
{
    {
        CCImagePrefetch prefetch({full("MainScene/BG.png"), full("MainScene/Gradient.png")});
        ASSERT_TRUE(waitFor([&] { return prefetch.heldCount() == 2; }));
        HeadlessStage::director()->setImagePrefetch(&prefetch);
        stage.scene()->addChild(CCSprite::create("MainScene/BG.png"));
        HeadlessStage::tick();
        EXPECT_EQ(prefetch.takenCount(), 1u);
        EXPECT_EQ(prefetch.heldCount(), 0u);
        EXPECT_EQ(HeadlessStage::director()->getImagePrefetch(), nullptr);
        EXPECT_EQ(prefetch.take(full("MainScene/Gradient.png")), nullptr);
        // A later frame draws an image the prefetch held: decoded here.
        EXPECT_EQ(uploaded("MainScene/Gradient.png"), decoded(full("MainScene/Gradient.png")));
    }
    {
        std::vector<std::string> paths;
        for (unsigned i = 0; i < 3; ++i) {
            paths.push_back(dir.file("Resources/data/Noise" + std::to_string(i) + ".png"));
            ASSERT_TRUE(kx9test::writePng(paths.back(), 1024, 768, noise(1024, 768, i)));
        }
        auto prefetch = std::make_unique<CCImagePrefetch>(paths);
        HeadlessStage::director()->setImagePrefetch(prefetch.get());
        prefetch.reset();
        EXPECT_EQ(HeadlessStage::director()->getImagePrefetch(), nullptr);
    }
}

} // namespace

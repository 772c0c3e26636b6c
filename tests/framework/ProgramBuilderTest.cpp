// The programs of a start, built in a scratch context: they draw exactly
// what programs built on the window's context draw, the memory the driver's
// compiler sets up goes with the scratch context, a program that does not
// build says why, and the window's context is current again afterwards.
// Real window under Xvfb with Mesa's software OpenGL.

#include "WindowTest.h"

#include "device/ResidentMemory.h"
#include "device/TempDir.h"
#include "framework/CCProgramBuilder.h"
#include "framework/ccShaders.h"
#include "framework/cocos2d.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

USING_NS_CC;
namespace fs = std::filesystem;

namespace {

// Every program of a start at work: sprites, colour layers, the
// primitives' colour program and the shader cache's two.
class Everything : public CCNode {
public:
    void draw() override
    {
        ccDrawSolidRect(CCPoint(600, 100), CCPoint(650, 150), ccc4f(1, 1, 1, 0.5f));
        ccDrawColor4F(0.f, 1.f, 0.f, 1.f);
        ccDrawLine(CCPoint(100, 600), CCPoint(900, 650));
        CCRenderBackend* backend = CCDirector::sharedDirector()->getRenderBackend();
        const ccVertex2F strip[] = {{100, 300}, {300, 300}, {100, 400}, {300, 420}};
        const ccColor4F colours[] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 0, 1, 1}, {1, 1, 1, 0.25f}};
        for (const char* key : {kCCShader_Position_uColor, kCCShader_PositionColor}) {
            CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(key);
            ASSERT_NE(program, nullptr) << key;
            ASSERT_NE(program->getProgram(), 0u) << key;
        }
        backend->drawPrimitive(CCPrimitiveMode::TriangleStrip, strip, 4, colours[1]);
    }
};

class ProgramBuilderTest : public kx9test::WindowTest {
protected:
    void SetUp() override
    {
        kx9test::WindowTest::SetUp();
        if (HasFatalFailure())
            return;
        fs::create_directories(dir.file("Resources/medium/Common"));
        CCFileUtils::sharedFileUtils()->setResourceRoot(dir.file("Resources"));
        CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
        ASSERT_TRUE(kx9test::writePng(dir.file("Resources/medium/Common/Quad.png"), 2, 2,
                                      {0, 255, 0, 255, 0, 0, 255, 128, 255, 0, 0, 255, 0, 0, 0, 0}));
    }

    std::vector<unsigned char> drawWith(std::unique_ptr<CCRenderBackend> backend)
    {
        CCDirector::sharedDirector()->setRenderBackend(std::move(backend));
        scene->removeAllChildren();
        scene->addChild(CCLayerColor::create(ccc4(0, 0, 64, 255)), -10);
        CCSprite* quad = CCSprite::create("Common/Quad.png");
        quad->setAnchorPoint(CCPoint(0, 0));
        quad->setPosition(CCPoint(300, 100));
        quad->setScale(50.f);
        scene->addChild(quad);
        auto* everything = new Everything();
        scene->addChild(everything);
        everything->release();
        render();
        return pixels;
    }

    kx9test::TempDir dir;
};

TEST_F(ProgramBuilderTest, ProgramsBuiltInAScratchContextDrawWhatTheWindowContextsProgramsDraw)
{
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    ASSERT_NE(window, nullptr);
    // This window can make a scratch context, so the view's backend uses one.
    const std::vector<CCProgramBuilder::Built> built =
        CCProgramBuilder::buildInScratchContext(window, context, CCGLBackend::startPrograms());
    ASSERT_EQ(built.size(), CCGLBackend::startPrograms().size());
    for (const CCProgramBuilder::Built& program : built) {
        EXPECT_NE(program.program, 0u) << program.log;
        glDeleteProgram(program.program);
    }

    // Mesa's software renderer draws a process's first frame of a scene a
    // shade apart from later ones (its 8-bit path starts with the second), so
    // both compared frames come after a first one.
    drawWith(std::make_unique<CCGLBackend>());
    const std::vector<unsigned char> onWindowContext = drawWith(std::make_unique<CCGLBackend>());
    const std::vector<unsigned char> inScratch = drawWith(CCEGLView::sharedOpenGLView()->createRenderBackend());
    ASSERT_EQ(inScratch.size(), onWindowContext.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < inScratch.size(); ++i)
        differing += inScratch[i] != onWindowContext[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "programs built in the scratch context draw other pixels";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ProgramBuilderTest, TheCompilersMemoryGoesWithTheScratchContext)
{
    if (!kx9test::kResidentSizeMeaningful)
        GTEST_SKIP() << "a sanitizer's allocator keeps freed memory resident";
    // A start whose programs built in the scratch context, then one more
    // program built on the window's context: the driver sets its compiler up
    // again, and keeps that memory for as long as the window's context lives.
    drawWith(CCEGLView::sharedOpenGLView()->createRenderBackend());
    const std::size_t afterStart = kx9test::residentBytes();
    std::string log;
    const unsigned extra = CCDirector::sharedDirector()->getRenderBackend()->createProgram(
        ccPositionColor_vert, ccPositionColor_frag, {{"a_position", 0}}, &log);
    ASSERT_NE(extra, 0u) << log;
    const std::size_t afterWindowCompile = kx9test::residentBytes();
    std::printf("resident memory: %zu KiB after the start, %zu KiB after a compile on the window's context\n",
                afterStart >> 10, afterWindowCompile >> 10);
    EXPECT_GE(afterWindowCompile, afterStart + (1536u << 10))
        << "the start kept the compiler's memory (or the driver needs none)";
    CCDirector::sharedDirector()->getRenderBackend()->deleteProgram(extra);
}

TEST_F(ProgramBuilderTest, AProgramThatDoesNotBuildSaysWhyAndTheWindowsContextIsCurrentAgain)
{
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    const CCProgramSource good{ccPosition_uColor_vert, ccPosition_uColor_frag, {{"a_position", 0}}};
    const CCProgramSource broken{ccPosition_uColor_vert, "#version 120\nvoid main() { gl_FragColor = nothing; }\n",
                                 {{"a_position", 0}}};
    const std::vector<CCProgramBuilder::Built> built =
        CCProgramBuilder::buildInScratchContext(window, context, {good, broken});
    EXPECT_EQ(SDL_GL_GetCurrentContext(), context);
    ASSERT_EQ(built.size(), 2u);
    EXPECT_NE(built[0].program, 0u);
    EXPECT_EQ(glIsProgram(built[0].program), static_cast<GLboolean>(GL_TRUE)) << "not shared with the window's context";
    EXPECT_EQ(built[1].program, 0u);
    EXPECT_NE(built[1].log.find("nothing"), std::string::npos) << built[1].log;
    glDeleteProgram(built[0].program);

    // No scratch context without a window: the backend builds its own.
    EXPECT_TRUE(CCProgramBuilder::buildInScratchContext(nullptr, context, {good}).empty());
    EXPECT_TRUE(CCProgramBuilder::buildInScratchContext(window, context, {}).empty());
    EXPECT_EQ(SDL_GL_GetCurrentContext(), context);
    const std::vector<unsigned char> drawn = drawWith(std::make_unique<CCGLBackend>());
    EXPECT_FALSE(drawn.empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace

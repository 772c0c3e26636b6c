// Draws a small scene into a real window (Xvfb with Mesa's software OpenGL
// under tools/run-tests.sh), reads the pixels back and checks known spots.
// One screenshot is kept as a test artifact.

#include "WindowTest.h"

#include "device/TempDir.h"
#include "framework/cocos2d.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
// Xlib last: its macros (None, Status, ...) would reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

USING_NS_CC;
namespace fs = std::filesystem;

namespace {

using kx9test::Rgb;

class RenderTest : public kx9test::WindowTest {
protected:
    void SetUp() override
    {
        kx9test::WindowTest::SetUp();
        if (HasFatalFailure())
            return;
        fs::create_directories(dir.file("Resources/medium/Common"));
        CCFileUtils::sharedFileUtils()->setResourceRoot(dir.file("Resources"));
        CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
    }

    kx9test::TempDir dir;
};

CCLayerColor* box(ccColor4B color, float x, float y, float w = 50, float h = 50)
{
    CCLayerColor* layer = CCLayerColor::create(color, w, h);
    layer->setPosition(CCPoint(x, y));
    return layer;
}

// Solid rectangles with the primitives: half white, and white at alpha 0.
class Primitives : public CCNode {
public:
    void draw() override
    {
        ccDrawSolidRect(CCPoint(600, 100), CCPoint(650, 150), ccc4f(1, 1, 1, 0.5f));
        ccDrawSolidRect(CCPoint(700, 100), CCPoint(750, 150), ccc4f(1, 1, 1, 0.f));
    }
};

// Leaves the OpenGL state as untidy as draw() code may.
class Wrecker : public CCNode {
public:
    ~Wrecker() override
    {
        if (buffer)
            glDeleteBuffers(1, &buffer);
    }
    void draw() override
    {
        // State set in the frame's place, through the backend...
        CCRenderBackend* backend = CCDirector::sharedDirector()->getRenderBackend();
        backend->setBlendFunc(GL_ZERO, GL_ZERO);
        backend->setLineWidth(7.f);
        backend->setCapability(GL_LINE_SMOOTH, true);
        backend->setCapability(GL_SCISSOR_TEST, true);
        // ...and stray OpenGL state set around it.
        glBlendFunc(GL_ZERO, GL_ZERO);
        glLineWidth(7.f);
        glEnable(GL_LINE_SMOOTH);
        glUseProgram(0);
        if (!buffer)
            glGenBuffers(1, &buffer);
        const float junk[16] = {};
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof junk, junk, GL_STATIC_DRAW);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(3);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    GLuint buffer = 0;
};

// Draws as the graphs do: a built-in program, its uniforms and arrays of its
// own, with its own blending, all through the backend.
class GraphLike : public CCNode {
public:
    void draw() override
    {
        CCRenderBackend* backend = CCDirector::sharedDirector()->getRenderBackend();
        static const GLfloat strip[] = {0, 0, 50, 0, 0, 50, 50, 50};
        CCGLProgram* uColor = CCShaderCache::sharedShaderCache()->programForKey("ShaderPosition_uColor");
        uColor->use();
        uColor->setUniformsForBuiltins();
        uColor->setUniformLocationWith4f(uColor->getUniformLocationForName("u_color"), 1.f, 0.f, 1.f, 1.f);
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
        backend->setCapability(GL_BLEND, true);
        backend->setBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        backend->drawArrays(CCPrimitiveMode::TriangleStrip, CCVertexLayout::Position, strip, 4);

        struct Vertex {
            GLfloat x, y;
            GLubyte r, g, b, a;
        };
        static const Vertex shifted[] = {{100, 0, 255, 255, 0, 255}, {150, 0, 255, 255, 0, 255},
                                         {100, 50, 255, 255, 0, 255}, {150, 50, 255, 255, 0, 255}};
        CCGLProgram* perVertex = CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionColor");
        perVertex->use();
        perVertex->setUniformsForBuiltins();
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
        backend->drawArrays(CCPrimitiveMode::TriangleStrip, CCVertexLayout::PositionColor, shifted, 4);
        // Leaves (ONE, ONE_MINUS_SRC_ALPHA) like KX9Graph::enableBlend.
        backend->setBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
};

// Draws a half-transparent magenta square with a program of its own but
// without choosing a blending: what reaches the window depends on the
// blending the frame starts from.
class StartStateProbe : public CCNode {
public:
    void draw() override
    {
        static const GLfloat square[] = {0, 0, 50, 0, 0, 50, 50, 50};
        CCGLProgram* uColor = CCShaderCache::sharedShaderCache()->programForKey("ShaderPosition_uColor");
        uColor->use();
        uColor->setUniformsForBuiltins();
        uColor->setUniformLocationWith4f(uColor->getUniformLocationForName("u_color"), 1.f, 0.f, 1.f, 0.5f);
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
        CCDirector::sharedDirector()->getRenderBackend()->drawArrays(CCPrimitiveMode::TriangleStrip,
                                                                     CCVertexLayout::Position, square, 4);
    }
};

// Ends a frame with blending that keeps whatever is drawn after it off the
// window, another program in use and a line-smoothing hint, all through the
// backend, as draw() code may leave them.
class StateLeaver : public CCNode {
public:
    void draw() override
    {
        CCRenderBackend* backend = CCDirector::sharedDirector()->getRenderBackend();
        CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionColor")->use();
        backend->setCapability(GL_BLEND, true);
        backend->setBlendFunc(GL_ZERO, GL_ONE);
        backend->setCapability(GL_CULL_FACE, true);
        backend->setHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    }
};

// Clips its subtree to a rectangle given in design points.
class Clipper : public CCNode {
public:
    CCRect clip;
    void visit() override
    {
        CCRenderBackend* backend = CCDirector::sharedDirector()->getRenderBackend();
        backend->pushScissor(CCEGLView::sharedOpenGLView()->scissorRectInPixels(clip));
        CCNode::visit();
        backend->popScissor();
    }
};

TEST_F(RenderTest, ASceneOfLayersSpritesAndPrimitives)
{
    const Rgb background{0, 0, 64};
    scene->addChild(CCLayerColor::create(ccc4(0, 0, 64, 255)), -10);

    // Straight alpha for colour layers: half red over white and over the background.
    scene->addChild(box(ccc4(255, 255, 255, 255), 100, 100, 100, 100));
    scene->addChild(box(ccc4(255, 0, 0, 128), 150, 100, 100, 100));

    // A 2×2 image scaled 50 times: green, blue at half alpha / red, transparent.
    ASSERT_TRUE(kx9test::writePng(dir.file("Resources/medium/Common/Quad.png"), 2, 2,
                                  {0, 255, 0, 255, 0, 0, 255, 128, 255, 0, 0, 255, 0, 0, 0, 0}));
    ASSERT_TRUE(kx9test::writePng(dir.file("Resources/medium/Common/Dot.png"), 1, 1, {255, 255, 255, 255}));
    CCSprite* quad = CCSprite::create("Common/Quad.png");
    ASSERT_NE(quad, nullptr);
    quad->getTexture()->setAliasTexParameters();
    quad->setAnchorPoint(CCPoint(0, 0));
    quad->setPosition(CCPoint(300, 100));
    quad->setScale(50.f);
    scene->addChild(quad);

    // Opacity and colour on a premultiplied sprite.
    CCSprite* tinted = CCSprite::create("Common/Dot.png");
    tinted->setAnchorPoint(CCPoint(0, 0));
    tinted->setPosition(CCPoint(500, 100));
    tinted->setScale(50.f);
    tinted->setColor(ccc3(255, 255, 0));
    tinted->setOpacity(128);
    scene->addChild(tinted);

    auto* primitives = new Primitives();
    scene->addChild(primitives);
    primitives->release();

    // Framework drawing after untidy draw() code is unaffected.
    auto* wrecker = new Wrecker();
    scene->addChild(wrecker);
    wrecker->release();
    scene->addChild(box(ccc4(0, 255, 255, 255), 800, 100));
    CCSprite* white = CCSprite::create("Common/Dot.png");
    white->setAnchorPoint(CCPoint(0, 0));
    white->setPosition(CCPoint(870, 100));
    white->setScale(50.f);
    scene->addChild(white);

    auto* graph = new GraphLike();
    graph->setPosition(CCPoint(100, 300));
    scene->addChild(graph);
    graph->release();

    auto* clipper = new Clipper();
    clipper->clip = CCRect(400, 300, 50, 100);
    clipper->addChild(box(ccc4(255, 255, 255, 255), 400, 300, 100, 100));
    scene->addChild(clipper);
    clipper->release();

    // Later z on top where two layers overlap.
    scene->addChild(box(ccc4(255, 0, 0, 255), 600, 300, 100, 100), 1);
    scene->addChild(box(ccc4(0, 255, 0, 255), 650, 300, 100, 100), 0);

    render();
    saveScreenshot("framework-render.png");

    expectPixel(5, 5, background, "background");
    expectPixel(125, 150, {255, 255, 255}, "white layer");
    expectPixel(175, 150, {255, 127, 127}, "half red over white");
    expectPixel(225, 150, {128, 0, 32}, "half red over background");
    expectPixel(325, 175, {0, 255, 0}, "opaque green texel");
    expectPixel(375, 175, {0, 0, 160}, "half blue texel");
    expectPixel(325, 125, {255, 0, 0}, "red texel");
    expectPixel(375, 125, background, "transparent texel");
    expectPixel(525, 125, {128, 128, 32}, "yellow at half opacity");
    expectPixel(625, 125, {128, 128, 160}, "half white rectangle");
    expectPixel(725, 125, background, "rectangle at alpha 0");
    expectPixel(825, 125, {0, 255, 255}, "layer after untidy code");
    expectPixel(895, 125, {255, 255, 255}, "sprite after untidy code");
    expectPixel(125, 325, {255, 0, 255}, "graph strip, uniform colour");
    expectPixel(225, 325, {255, 255, 0}, "graph strip, vertex colours");
    expectPixel(425, 350, {255, 255, 255}, "inside the scissor");
    expectPixel(475, 350, background, "outside the scissor");
    expectPixel(660, 350, {255, 0, 0}, "higher z on top");
    expectPixel(725, 350, {0, 255, 0}, "lower z elsewhere");
}

TEST_F(RenderTest, WindowEventsArriveAtTheStartOfTheFrame)
{
    SDL_Event quit;
    std::memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    CCEGLView::sharedOpenGLView()->queueEvent(quit);
    EXPECT_FALSE(CCDirector::sharedDirector()->isEndRequested());
    CCDirector::sharedDirector()->tick(1.f / 30.f);
    EXPECT_TRUE(CCDirector::sharedDirector()->isEndRequested());
}

// A frame equal to the one on screen is neither drawn nor swapped; a change
// of anything drawn, a new texture, the window exposed, resized or restored,
// and a read-back each draw the next frame; what is read back after steady
// frames is the picture.
TEST_F(RenderTest, OnlyAFrameThatDiffersFromTheOneOnScreenIsDrawn)
{
    CCDirector* director = CCDirector::sharedDirector();
    CCLayerColor* layer = box(ccc4(255, 0, 0, 255), 100, 100);
    scene->addChild(layer);
    auto* graph = new GraphLike();
    graph->setPosition(CCPoint(300, 100));
    scene->addChild(graph);
    graph->release();
    auto drawnIn = [&](int frames) {
        const unsigned before = director->getShownFrames();
        for (int i = 0; i < frames; ++i)
            director->tick(1.f / 30.f);
        return director->getShownFrames() - before;
    };
    auto windowEvent = [](Uint8 which) {
        SDL_Event event;
        std::memset(&event, 0, sizeof event);
        event.type = SDL_WINDOWEVENT;
        event.window.event = which;
        CCEGLView::sharedOpenGLView()->queueEvent(event);
    };

    EXPECT_EQ(1u, drawnIn(1)) << "the first frame";
    EXPECT_EQ(0u, drawnIn(10)) << "steady frames";

    layer->setColor(ccc3(0, 255, 0));
    EXPECT_EQ(1u, drawnIn(3)) << "a colour changed";
    graph->setPosition(CCPoint(301, 100));
    EXPECT_EQ(1u, drawnIn(3)) << "draw() code's arrays moved";

    ASSERT_TRUE(kx9test::writePng(dir.file("Resources/medium/Common/Dot.png"), 1, 1, {255, 255, 255, 255}));
    // Its name makes the backend texture (an image file's pixels wait until then).
    CCTextureCache::sharedTextureCache()->addImage("Common/Dot.png")->getName();
    EXPECT_EQ(1u, drawnIn(3)) << "a texture was made";

    for (const Uint8 which : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_RESTORED}) {
        windowEvent(which);
        EXPECT_EQ(1u, drawnIn(3)) << "window event " << int(which);
    }

    EXPECT_EQ(0u, drawnIn(5));
    render();
    expectPixel(125, 125, Rgb{0, 255, 0}, "read back after steady frames");
    expectPixel(326, 125, Rgb{255, 0, 255}, "draw() code's strip read back after steady frames");
}

constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 768;

// What the window shows, read from the X server (not a capture, which would
// force a frame): rows bottom first, like the captured pixels.
std::vector<unsigned char> windowPixels()
{
    std::vector<unsigned char> rgba;
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return rgba;
    Display* display = info.info.x11.display;
    XSync(display, 0);
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, kWindowWidth,
                              kWindowHeight, AllPlanes, ZPixmap);
    if (image == nullptr)
        return rgba;
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<unsigned char>((pixel >> shift) & 0xFF);
    };
    const int width = kWindowWidth;
    const int height = kWindowHeight;
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, height - 1 - y);
            unsigned char* out = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                        static_cast<std::size_t>(x)) * 4];
            out[0] = channel(pixel, image->red_mask);
            out[1] = channel(pixel, image->green_mask);
            out[2] = channel(pixel, image->blue_mask);
            out[3] = 255;
        }
    }
    XDestroyImage(image);
    return rgba;
}

// The first pixel where two pictures differ, or an empty text.
std::string firstDifference(const std::vector<unsigned char>& expected, const std::vector<unsigned char>& shown)
{
    if (expected.size() != shown.size())
        return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(shown.size());
    for (std::size_t i = 0; i < expected.size(); i += 4) {
        if (std::memcmp(&expected[i], &shown[i], 3) != 0) {
            const std::size_t pixel = i / 4;
            const auto x = pixel % static_cast<std::size_t>(kWindowWidth);
            const auto y = pixel / static_cast<std::size_t>(kWindowWidth);
            const auto rgb = [](const unsigned char* p) {
                return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
            };
            return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + rgb(&expected[i]) + " expected, " +
                   rgb(&shown[i]) + " shown";
        }
    }
    return std::string();
}

// The window after frames that were not drawn, after an expose and after a
// frame drawn again shows what the first frame of a fresh context drew: a
// replay starts from the same OpenGL state as that first frame, whatever the
// frame before it left behind, and a skipped frame leaves the window alone.
TEST_F(RenderTest, TheWindowShowsTheFrameAsAFreshContextDrawsItAfterSkippedFramesAndExposes)
{
    CCDirector* director = CCDirector::sharedDirector();
    auto* probe = new StartStateProbe();
    probe->setPosition(CCPoint(100, 100));
    scene->addChild(probe);
    probe->release();
    CCLayerColor* layer = box(ccc4(255, 0, 0, 255), 300, 100);
    scene->addChild(layer);
    auto* leaver = new StateLeaver();
    scene->addChild(leaver);
    leaver->release();
    const auto drawnIn = [&](int frames) {
        const unsigned before = director->getShownFrames();
        for (int i = 0; i < frames; ++i)
            director->tick(1.f / 30.f);
        return director->getShownFrames() - before;
    };

    ASSERT_EQ(1u, drawnIn(1)) << "the first frame of the window's context";
    pixels = windowPixels();
    ASSERT_FALSE(pixels.empty()) << "the window cannot be read";
    expectPixel(125, 125, Rgb{255, 0, 255}, "the square as a fresh context draws it");
    expectPixel(325, 125, Rgb{255, 0, 0}, "the layer");
    const std::vector<unsigned char> fresh = pixels;

    EXPECT_EQ(0u, drawnIn(10));
    EXPECT_EQ("", firstDifference(fresh, windowPixels())) << "after skipped frames";

    SDL_Event exposed;
    std::memset(&exposed, 0, sizeof exposed);
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    CCEGLView::sharedOpenGLView()->queueEvent(exposed);
    EXPECT_EQ(1u, drawnIn(1));
    EXPECT_EQ(0u, drawnIn(10));
    EXPECT_EQ("", firstDifference(fresh, windowPixels())) << "after an expose and skipped frames";

    // Away and back: two frames drawn, each from the same start.
    layer->setColor(ccc3(0, 255, 0));
    EXPECT_EQ(1u, drawnIn(1));
    layer->setColor(ccc3(255, 0, 0));
    EXPECT_EQ(1u, drawnIn(1));
    EXPECT_EQ(0u, drawnIn(5));
    EXPECT_EQ("", firstDifference(fresh, windowPixels())) << "after the frame was drawn again";

    render();
    EXPECT_EQ("", firstDifference(fresh, pixels)) << "read back before the swap";
}

} // namespace

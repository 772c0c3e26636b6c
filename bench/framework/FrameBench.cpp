// Frame time of visit and draw for a scene of 2,000 nodes (40 colour layers
// holding 49 sprites each), with the recording backend and with OpenGL.
// Run by hand; the OpenGL cases need an X display, e.g.
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -s "-screen 0 1280x1024x24 +extension GLX" build/bench/framework/bench_framework

#include "framework/cocos2d.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

// Fills a scene with overlapping layers and sprites, then times drawScene on it through the shared
// director. Each benchmark first installs its own view on the director; runFrames then builds the
// scene, settles it with one untimed tick, loops over frames and purges director and view, so the
// next case starts from new singletons. Setup and teardown stay outside the timed loop.
USING_NS_CC;

namespace {

constexpr int kLayers = 40;
constexpr int kSpritesPerLayer = 49;

// The returned pointers are borrowed: the scene graph keeps the nodes alive, so the list must not
// be used after the director is purged.
std::vector<CCNode*> buildScene(CCScene* scene)
{
    std::vector<unsigned char> pixels(32 * 32 * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<unsigned char>(i % 251);
        pixels[i + 1] = 128;
        pixels[i + 2] = 200;
        pixels[i + 3] = 255;
    }
    auto* texture = new CCTexture2D();
    texture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 32, 32, CCSize(32, 32));
    std::vector<CCNode*> nodes;
    for (int l = 0; l < kLayers; ++l) {
        CCLayerColor* layer =
            CCLayerColor::create(ccc4(static_cast<GLubyte>(l * 6), 40, 90, 200), 150.f, 150.f);
        // Eight columns by five rows: layer 39 lands at (875, 600). Layers are 150 wide but 125
        // apart, so neighbours overlap and blend.
        layer->setPosition(CCPoint(static_cast<float>((l % 8) * 125), static_cast<float>((l / 8) * 150)));
        scene->addChild(layer, l % 3);
        nodes.push_back(layer);
        for (int s = 0; s < kSpritesPerLayer; ++s) {
            CCSprite* sprite = CCSprite::createWithTexture(texture, CCRect(0, 0, 20, 20));
            // A 7 by 7 grid inside the layer: sprite 48 is centred at (130, 130).
            sprite->setPosition(CCPoint(static_cast<float>((s % 7) * 20 + 10), static_cast<float>((s / 7) * 20 + 10)));
            sprite->setOpacity(static_cast<GLubyte>(150 + s));
            layer->addChild(sprite, s % 2);
            nodes.push_back(sprite);
        }
    }
    // Drops the reference from new; the sprites hold their own.
    texture->release();
    return nodes;
}

void runFrames(benchmark::State& state, bool moving)
{
    CCScene* scene = CCScene::create();
    CCDirector::sharedDirector()->runWithScene(scene);
    const std::vector<CCNode*> nodes = buildScene(scene);
    CCDirector::sharedDirector()->tick(0.f);  // sorts children, drains the pool
    float angle = 0.f;
    for (auto _ : state) {
        if (moving) {
            angle += 1.f;
            for (CCNode* node : nodes)
                node->setRotation(angle);
        }
        CCDirector::sharedDirector()->drawScene();
        // OpenGL only queues commands, so without glFinish the loop would time submission rather
        // than finished rendering.
        if (CCDirector::sharedDirector()->getRenderBackend()->kind() == CCRenderBackend::Kind::OpenGL)
            glFinish();
    }
    state.counters["nodes"] = static_cast<double>(nodes.size());
    CCDirector::purgeSharedDirector();
    CCEGLView::purgeSharedOpenGLView();
}

void BM_FrameRecording(benchmark::State& state)
{
    CCEGLView* view = CCEGLView::createHeadless(1024, 768);
    view->setDesignResolutionSize(1024, 768, kResolutionNoBorder);
    CCDirector::sharedDirector()->setOpenGLView(view);
    runFrames(state, state.range(0) != 0);
}

void BM_FrameOpenGL(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display");
        return;
    }
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    if (!view->isOpenGLReady()) {
        // Discards the unusable shared view so that a later case does not pick it up.
        CCEGLView::purgeSharedOpenGLView();
        state.SkipWithError("no OpenGL 2.1 window");
        return;
    }
    view->setFrameSize(1024, 768);
    view->setDesignResolutionSize(1024, 768, kResolutionNoBorder);
    CCDirector::sharedDirector()->setOpenGLView(view);
    runFrames(state, state.range(0) != 0);
}

} // namespace

// Argument: 0 static scene, 1 every node rotated each frame.
BENCHMARK(BM_FrameRecording)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameOpenGL)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

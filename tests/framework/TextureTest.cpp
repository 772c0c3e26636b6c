/*
 * Checks image loading, sprite drawing, primitives, shaders, scissors and the container classes
 * without a window. A fixture writes small PNG files into a temporary folder and points the shared
 * file utilities at it; a test then builds nodes, adds them to the stage's scene and calls tick to
 * draw a frame. The results are read back from a recording backend as commands, quads, vertices
 * and stored textures, so expected values are exact numbers worked out from positions, sizes and
 * colours. File utilities, texture cache and backend are shared objects, so what one step loads or
 * replaces is visible to the next.
 */
#include "HeadlessStage.h"
#include "PngFile.h"

#include "device/TempDir.h"
#include "framework/CCScale9Sprite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

USING_NS_CC;
using kx9test::HeadlessStage;
namespace fs = std::filesystem;

namespace {

// A stage whose resource root is a fresh folder with two images.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir.file("Resources/medium/Common"));
        CCFileUtils::sharedFileUtils()->setResourceRoot(dir.file("Resources"));
        // Names in the tests are relative to a search path: "Common/Strip.png" is found as
        // Resources/medium/Common/Strip.png.
        CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
        // 4×2: red opaque, green at alpha 128, blue at alpha 0, white; second row grey.
        const std::vector<unsigned char> pixels = {
            255, 0,   0,   255, 0,   255, 0,   128, 0,   0,   255, 0,   255, 255, 255, 255,
            100, 100, 100, 255, 100, 100, 100, 255, 100, 100, 100, 255, 100, 100, 100, 255,
        };
        // Four bytes a pixel, so 4 × 2 pixels take the 32 bytes above. A fatal failure in SetUp
        // keeps the test body from running, so no test works on missing images.
        ASSERT_TRUE(kx9test::writePng(dir.file("Resources/medium/Common/Strip.png"), 4, 2, pixels));
        ASSERT_TRUE(kx9test::writePng(dir.file("Resources/medium/Common/Dot.png"), 1, 1, {9, 9, 9, 255}));
    }
    // Runs before the members are destroyed. Purging drops the root and search paths, which point
    // into a folder that goes away with this fixture.
    void TearDown() override { CCFileUtils::purgeFileUtils(); }

    // Declared before the stage, so it is destroyed after it: the folder outlives whatever the
    // stage still holds.
    kx9test::TempDir dir;
    HeadlessStage stage;
};

TEST_F(TextureTest, PngImagesArePremultipliedAndCachedByFullPath)
{
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    CCTexture2D* texture = cache->addImage("Common/Strip.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 4u);
    EXPECT_EQ(texture->getPixelsHigh(), 2u);
    EXPECT_EQ(texture->getContentSize(), CCSize(4, 2));
    EXPECT_TRUE(texture->hasPremultipliedAlpha());

    // No frame has been drawn at this point, so asking a texture for its name must be enough to
    // get its pixels to the backend.
    const auto* uploaded = HeadlessStage::backend()->texture(texture->getName());
    ASSERT_NE(uploaded, nullptr);
    // The first 16 bytes are the upper row: four pixels of four bytes.
    const std::vector<unsigned char> firstRow(uploaded->pixels.begin(), uploaded->pixels.begin() + 16);
    // Each colour channel is multiplied by alpha / 255: green 255 at alpha 128 becomes 128, blue
    // at alpha 0 becomes 0, and the opaque red and white stay as they were.
    EXPECT_EQ(firstRow, (std::vector<unsigned char>{255, 0, 0, 255, 0, 128, 0, 128, 0, 0, 0, 0, 255, 255, 255, 255}));

    // The same file by another name is the same texture.
    EXPECT_EQ(cache->addImage("Common/Strip.png"), texture);
    const std::string full = CCFileUtils::sharedFileUtils()->fullPathForFilename("Common/Strip.png");
    EXPECT_EQ(cache->addImage(full.c_str()), texture);
    EXPECT_EQ(cache->textureForKey("Common/Strip.png"), texture);
    EXPECT_EQ(cache->count(), 1u);

    // Missing and broken images give null.
    std::ofstream(dir.file("Resources/medium/Common/Broken.png")) << "not a png";
    // Broken.png has no PNG header at all, so it fails at load, unlike a file that is damaged only
    // after its header. The empty name must fail as quietly as a missing file.
    for (const char* name : {"Common/Missing.png", "Common/Broken.png", ""}) {
        EXPECT_EQ(cache->addImage(name), nullptr) << name;
        EXPECT_EQ(CCSprite::create(name), nullptr) << name;
        EXPECT_EQ(CCSprite::create(name, CCRect(0, 0, 1, 1)), nullptr) << name;
    }
    // Failed loads leave no entry behind; only the strip is cached.
    EXPECT_EQ(cache->count(), 1u);

    // Removing an unused texture frees its backend texture.
    const unsigned name = texture->getName();
    // Only the cache still holds the texture, so this call deletes it and the pointer must not be
    // used again. That is why its name was copied first.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->count(), 0u);
    EXPECT_EQ(HeadlessStage::backend()->texture(name), nullptr);
}

TEST_F(TextureTest, SpritesDrawTheirRectangleWithPremultipliedColour)
{
    // Columns 1 and 2 of the four-column image, at full height.
    CCSprite* sprite = CCSprite::create("Common/Strip.png", CCRect(1, 0, 2, 2));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), CCSize(2, 2));
    sprite->setPosition(CCPoint(100, 50));
    sprite->setColor(ccc3(255, 128, 0));
    // Opacity 128 also scales the colour here: 255 becomes 128, and 128 × 128 / 255 is about 64,
    // so the vertices should carry (128, 64, 0, 128).
    sprite->setOpacity(128);
    stage.scene()->addChild(sprite);
    HeadlessStage::tick();

    const auto& commands = HeadlessStage::backend()->commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].texture, sprite->getTexture()->getName());
    EXPECT_EQ(commands[0].blend, kCCBlendFuncPremultiplied);
    // A 2 × 2 sprite anchored at its middle and placed at (100, 50) spans x 99 to 101 and y 49 to
    // 51.
    const auto quad = HeadlessStage::backend()->quads()[0];
    // Centred on its position; texture rows run top down.
    EXPECT_FLOAT_EQ(quad.bl.vertices.x, 99.f);
    EXPECT_FLOAT_EQ(quad.bl.vertices.y, 49.f);
    EXPECT_FLOAT_EQ(quad.tr.vertices.x, 101.f);
    EXPECT_FLOAT_EQ(quad.tr.vertices.y, 51.f);
    // The rectangle starts at column 1 of 4 and ends at column 3, so u runs from 1/4 to 3/4. The
    // bottom edge has v = 1 because row 0 of the image is its top.
    EXPECT_FLOAT_EQ(quad.bl.texCoords.u, 0.25f);
    EXPECT_FLOAT_EQ(quad.bl.texCoords.v, 1.f);
    EXPECT_FLOAT_EQ(quad.tr.texCoords.u, 0.75f);
    EXPECT_FLOAT_EQ(quad.tr.texCoords.v, 0.f);
    // Colour scaled by the opacity for a premultiplied texture.
    EXPECT_EQ(quad.tl.colors, ccc4(128, 64, 0, 128));

    // A texture swap keeps the rectangle; a frame sets both.
    CCTexture2D* dot = CCTextureCache::sharedTextureCache()->addImage("Common/Dot.png");
    sprite->setTexture(dot);
    // The rectangle stays 2 × 2 although the new texture has only one pixel; setTexture does not
    // fit it to the image.
    EXPECT_EQ(sprite->getTextureRect(), CCRect(1, 0, 2, 2));
    CCSpriteFrame* frame = CCSpriteFrame::createWithTexture(sprite->getTexture(), CCRect(0, 0, 1, 1));
    // Unlike setTexture, this also takes over the frame's rectangle, so the content size shrinks
    // to 1 × 1.
    sprite->setDisplayFrame(frame);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    EXPECT_EQ(sprite->getContentSize(), CCSize(1, 1));
}

TEST_F(TextureTest, ATiledStripRepeatsItsTexture)
{
    // The menu bar's background: a wide rectangle of a narrow image, repeated.
    CCTexture2D* tile = CCTextureCache::sharedTextureCache()->addImage("Common/Strip.png");
    // Repeats along the width only; the height is clamped to the edge. The wrap mode is set before
    // the first draw and must still be there after the upload.
    ccTexParams params = {GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_CLAMP_TO_EDGE};
    tile->setTexParameters(&params);
    // The rectangle may be wider than the image: 40 / 4 gives u = 10 at the right edge, ten copies
    // side by side.
    CCSprite* strip = CCSprite::createWithTexture(tile, CCRect(0, 0, 40, 2));
    // Anchored at the top left, so position (0, 768) puts the top edge at y 768 and the right edge
    // at x 40.
    strip->setAnchorPoint(CCPoint(0, 1));
    strip->setPosition(CCPoint(0, 768));
    stage.scene()->addChild(strip);
    HeadlessStage::tick();
    const auto quad = HeadlessStage::backend()->quads()[0];
    EXPECT_FLOAT_EQ(quad.tr.texCoords.u, 10.f);
    EXPECT_FLOAT_EQ(quad.tr.vertices.x, 40.f);
    EXPECT_FLOAT_EQ(quad.tr.vertices.y, 768.f);
    EXPECT_EQ(HeadlessStage::backend()->texture(tile->getName())->params.wrapS, static_cast<GLuint>(GL_REPEAT));
}

// Pixels given to initWithData are taken as straight alpha, so the blend mode differs from that of
// a PNG and the opacity goes into the alpha byte alone.
TEST_F(TextureTest, UntexturedAndStraightAlphaSprites)
{
    // The text box background: a one-pixel white texture of straight pixels, stretched.
    const unsigned char white[4] = {255, 255, 255, 255};
    auto* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithData(white, kCCTexture2DPixelFormat_RGBA8888, 1, 1, CCSize(1, 1)));
    CCSprite* background = CCSprite::createWithTexture(texture);
    // Gives up the reference from new; the sprite's own reference keeps the texture alive.
    texture->release();
    background->setTextureRect(CCRect(0, 0, 200, 30));
    background->setColor(ccc3(0, 0, 0));
    background->setOpacity(100);
    stage.scene()->addChild(background);

    // A sprite without a texture has no size but still issues a command, with texture 0. It was
    // added second, so it is commands[1].
    CCSprite* empty = CCSprite::create();
    EXPECT_EQ(empty->getContentSize(), CCSize(0, 0));
    stage.scene()->addChild(empty);
    HeadlessStage::tick();
    const auto& commands = HeadlessStage::backend()->commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].blend, kCCBlendFuncStraight);
    EXPECT_EQ(HeadlessStage::backend()->quads()[0].bl.colors, ccc4(0, 0, 0, 100));
    EXPECT_EQ(commands[1].texture, 0u);
}

// A node whose draw uses the primitives, as the graphs and meters do.
class Drawing : public CCNode {
public:
    // The colour set by ccDrawColor4B or ccDrawColor4F stays in force for the line and outline
    // calls after it, while the solid shapes bring their own. The test finds the results by call
    // order, so adding or moving a call here shifts its indices.
    void draw() override
    {
        // 51 / 255 = 0.2, the red value expected for the line.
        ccDrawColor4B(51, 51, 51, 255);
        ccDrawLine(CCPoint(0, 0), CCPoint(10, 0));
        ccDrawSolidRect(CCPoint(1, 2), CCPoint(3, 4), ccc4f(0.f, 0.f, 0.f, 0.5f));
        const CCPoint poly[3] = {{0, 0}, {4, 0}, {0, 4}};
        // Alpha 0 is on purpose: the polygon must still be recorded as a primitive.
        ccDrawSolidPoly(poly, 3, ccc4f(1, 0, 0, 0));
        ccDrawColor4F(1, 1, 1, 1);
        // 64 segments need 65 vertices, since the first point is repeated to close the outline.
        ccDrawCircle(CCPoint(0, 0), 50, 0, 64, false, 1, 1);
        ccDrawCircle(CCPoint(0, 0), 10, 0, 4, true);
        ccDrawSolidCircle(CCPoint(0, 0), 15, static_cast<float>(M_PI), 45, 1.2f, 1.2f);
    }
};

TEST_F(TextureTest, PrimitivesAreDrawnInTheNodesSpaceWithStraightAlpha)
{
    auto* drawing = new Drawing();
    drawing->setPosition(CCPoint(100, 200));
    stage.scene()->addChild(drawing);
    // The scene holds the node from here on, so the reference from new can go.
    drawing->release();
    HeadlessStage::tick();

    using Type = CCRecordingBackend::Command::Type;
    CCRecordingBackend* backend = HeadlessStage::backend();
    std::vector<CCRecordingBackend::Command> primitives;
    std::vector<Type> types;
    // Keeps every command's type to check the marks at both ends, but collects the primitives
    // apart, so that their indices match the order of the calls in draw.
    for (const auto& command : backend->commands()) {
        types.push_back(command.type);
        if (command.type == Type::Primitive)
            primitives.push_back(command);
    }
    // The node's own code runs between the custom-draw marks.
    EXPECT_EQ(types.front(), Type::CustomDrawBegin);
    EXPECT_EQ(types.back(), Type::CustomDrawEnd);
    ASSERT_EQ(primitives.size(), 6u);

    const auto& line = primitives[0];
    EXPECT_EQ(line.mode, CCPrimitiveMode::Lines);
    EXPECT_FLOAT_EQ(line.color.r, 0.2f);
    EXPECT_EQ(line.blend, kCCBlendFuncStraight);
    // Recorded vertices already include the node's position: (0, 0) and (10, 0) become (100, 200)
    // and (110, 200).
    EXPECT_FLOAT_EQ(backend->vertex(line.firstVertex).vertices.x, 100.f);
    EXPECT_FLOAT_EQ(backend->vertex(line.firstVertex + 1).vertices.x, 110.f);
    EXPECT_FLOAT_EQ(backend->vertex(line.firstVertex + 1).vertices.y, 200.f);

    const auto& rect = primitives[1];
    EXPECT_EQ(rect.mode, CCPrimitiveMode::TriangleFan);
    EXPECT_EQ(rect.vertexCount, 4u);
    EXPECT_FLOAT_EQ(rect.color.a, 0.5f);
    // The third vertex of the fan is the corner opposite the first: (3, 4) moved by (100, 200).
    EXPECT_FLOAT_EQ(backend->vertex(rect.firstVertex + 2).vertices.x, 103.f);
    EXPECT_FLOAT_EQ(backend->vertex(rect.firstVertex + 2).vertices.y, 204.f);

    EXPECT_FLOAT_EQ(primitives[2].color.a, 0.f);  // alpha 0: blended to nothing
    EXPECT_EQ(primitives[3].mode, CCPrimitiveMode::LineStrip);
    EXPECT_EQ(primitives[3].vertexCount, 65u);
    EXPECT_FLOAT_EQ(primitives[3].color.r, 1.f);
    EXPECT_EQ(primitives[4].vertexCount, 6u);  // 4 segments, closed, then the centre
    EXPECT_FLOAT_EQ(backend->vertex(primitives[4].firstVertex + 5).vertices.x, 100.f);
    // At angle pi the first point lies left of the centre, at x 100 - 18 = 82, give or take float
    // rounding.
    EXPECT_EQ(primitives[5].mode, CCPrimitiveMode::TriangleFan);
    // Starts at angle pi, radius 15 × 1.2.
    EXPECT_NEAR(backend->vertex(primitives[5].firstVertex).vertices.x, 100.f - 18.f, 1e-3f);
}

TEST_F(TextureTest, ShaderCacheHoldsTheBuiltInPrograms)
{
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    CCGLProgram* colors = cache->programForKey("ShaderPositionColor");
    CCGLProgram* uniform = cache->programForKey("ShaderPosition_uColor");
    ASSERT_NE(colors, nullptr);
    ASSERT_NE(uniform, nullptr);
    EXPECT_NE(colors, uniform);
    // An unknown key gives null rather than some default program.
    EXPECT_EQ(cache->programForKey("NoSuchShader"), nullptr);

    const int location = uniform->getUniformLocationForName("u_color");
    EXPECT_GE(location, 0);
    const float color[4] = {0.5f, 0.25f, 1.f, 0.5f};
    // Must come before the uniform is set, since GL writes uniforms to the program in use.
    uniform->use();
    uniform->setUniformsForBuiltins();
    uniform->setUniformLocationWith4fv(location, color, 1);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
    EXPECT_EQ(HeadlessStage::backend()->currentProgram(), uniform->getProgram());
    EXPECT_EQ(HeadlessStage::backend()->uniformValues(location), std::vector<float>(color, color + 4));
    EXPECT_EQ(HeadlessStage::backend()->attribFlags(), static_cast<unsigned>(kCCVertexAttribFlag_Position));
}

TEST_F(TextureTest, ReplacingTheBackendDropsTexturesMadeForTheOldOne)
{
    CCSprite* sprite = CCSprite::create("Common/Dot.png");
    stage.scene()->addChild(sprite);
    EXPECT_TRUE(sprite->getTexture()->isValid());
    // The director takes ownership of the new backend, so later lines ask HeadlessStage for it
    // again instead of keeping a pointer.
    HeadlessStage::director()->setRenderBackend(std::make_unique<CCRecordingBackend>());
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->count(), 0u);
    // The cache is already empty, but the sprite's own reference keeps the texture object alive,
    // so it can still be asked and reports that it is no longer valid.
    EXPECT_FALSE(sprite->getTexture()->isValid());
    HeadlessStage::tick();  // the stale sprite draws nothing
    EXPECT_TRUE(HeadlessStage::backend()->quads().empty());
    CCSprite* fresh = CCSprite::create("Common/Dot.png");
    stage.scene()->addChild(fresh);
    HeadlessStage::tick();
    // Both sprites are in the scene; the single quad is the fresh one's, whose image was loaded
    // again because the cache had been emptied.
    EXPECT_EQ(HeadlessStage::backend()->quads().size(), 1u);
}

// An image file's size is known at once; its pixels reach the backend only
// when something draws it, for the backend it was made for, with the
// parameters set meanwhile. A file that breaks after its header draws nothing.
TEST_F(TextureTest, AnImageFileReachesTheBackendWhenFirstDrawn)
{
    CCRecordingBackend* backend = HeadlessStage::backend();
    // A baseline, so that the checks below count only what this test uploads.
    const std::size_t before = backend->textureCount();
    CCTexture2D* strip = CCTextureCache::sharedTextureCache()->addImage("Common/Strip.png");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getContentSize(), CCSize(4, 2));
    ccTexParams repeat = {GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_CLAMP_TO_EDGE};
    strip->setTexParameters(&repeat);
    CCSprite* sprite = CCSprite::createWithTexture(strip);
    // A hidden node is not drawn, so this frame gives the image no reason to be uploaded.
    sprite->setVisible(false);
    stage.scene()->addChild(sprite);
    HeadlessStage::tick();
    EXPECT_EQ(backend->textureCount(), before) << "a hidden sprite's image waits";

    sprite->setVisible(true);
    HeadlessStage::tick();
    ASSERT_EQ(backend->textureCount(), before + 1);
    ASSERT_EQ(backend->quads().size(), 1u);
    const auto* uploaded = backend->texture(backend->commands()[0].texture);
    ASSERT_NE(uploaded, nullptr);
    EXPECT_EQ(uploaded->width, 4);
    EXPECT_EQ(std::vector<unsigned char>(uploaded->pixels.begin(), uploaded->pixels.begin() + 8),
              (std::vector<unsigned char>{255, 0, 0, 255, 0, 128, 0, 128}));
    EXPECT_EQ(uploaded->params.wrapS, static_cast<GLuint>(GL_REPEAT));

    // A valid header over pixels cut short: a texture of the right size that
    // draws nothing, as a sprite and as a nine-slice.
    std::ifstream whole(dir.file("Resources/medium/Common/Strip.png"), std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    const std::size_t pixels = bytes.find("IDAT");
    ASSERT_NE(pixels, std::string::npos);
    // Keeps the four letters of the chunk type and two bytes of the data after it: the header with
    // the size survives, the pixels do not. The temporary stream closes at the end of the
    // statement, so the file is complete before it is loaded.
    std::ofstream(dir.file("Resources/medium/Common/Cut.png"), std::ios::binary) << bytes.substr(0, pixels + 6);
    CCTexture2D* cut = CCTextureCache::sharedTextureCache()->addImage("Common/Cut.png");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->getContentSize(), CCSize(4, 2));
    // Clears the strip's sprite away, so any quad in the next frame could only come from the cut
    // image.
    stage.scene()->removeAllChildren();
    stage.scene()->addChild(CCSprite::createWithTexture(cut));
    auto* slices = extension::CCScale9Sprite::create("Common/Cut.png");
    ASSERT_NE(slices, nullptr);
    slices->setContentSize(CCSize(40, 20));
    stage.scene()->addChild(slices);
    HeadlessStage::tick();
    EXPECT_TRUE(backend->quads().empty());
    // Still just the strip: the failed decode added no texture.
    EXPECT_EQ(backend->textureCount(), before + 1);

    // Made for one backend, never uploaded to the next.
    CCTexture2D* dot = CCTextureCache::sharedTextureCache()->addImage("Common/Dot.png");
    // Replacing the backend empties the cache, which would otherwise drop the last reference and
    // leave the pointer dangling.
    dot->retain();
    HeadlessStage::director()->setRenderBackend(std::make_unique<CCRecordingBackend>());
    // The image was not drawn before the swap. Asking for its name now gives 0 and uploads
    // nothing.
    EXPECT_EQ(dot->getName(), 0u);
    EXPECT_EQ(HeadlessStage::backend()->textureCount(), 0u);
    dot->release();
}

TEST_F(TextureTest, ScissorsNestByIntersection)
{
    CCRecordingBackend* backend = HeadlessStage::backend();
    const CCRect outer = stage.view()->scissorRectInPixels(CCRect(10, 10, 100, 100));
    EXPECT_EQ(outer, CCRect(10, 10, 100, 100));
    backend->pushScissor(outer);
    backend->pushScissor(CCRect(50, 0, 100, 50));
    // The overlap runs from x 50 to min(110, 150) = 110 and from y 10 to min(110, 50) = 50, hence
    // 60 × 40.
    EXPECT_EQ(backend->scissorRect(), CCRect(50, 10, 60, 40));
    backend->popScissor();
    EXPECT_EQ(backend->scissorRect(), outer);
    backend->popScissor();
    EXPECT_FALSE(backend->isScissorEnabled());

    // On a no-border view the rectangle is scaled and offset into window pixels.
    CCEGLView* view = stage.view();
    view->setFrameSize(1280, 768);
    // No-border takes the larger of 1280 / 1024 = 1.25 and 768 / 768 = 1. The design height
    // becomes 960 pixels in a 768-pixel window, so half of the extra 192 falls below the edge: y =
    // -96, and 100 units become 125 pixels.
    view->setDesignResolutionSize(1024, 768, kResolutionNoBorder);
    EXPECT_EQ(view->scissorRectInPixels(CCRect(0, 0, 100, 100)), CCRect(0, -96, 125, 125));
}

// Uses no image files, so it makes its own stage instead of the fixture.
TEST(Containers, ArraysDictionariesAndStrings)
{
    HeadlessStage stage;
    CCArray* array = CCArray::create();
    CCString* a = CCString::create("a");
    CCString* b = CCString::createWithFormat("%d-%s", 42, "b");
    array->addObject(a);
    array->addObject(b);
    // Adding null is ignored, so the count stays at two.
    array->addObject(nullptr);
    EXPECT_EQ(array->count(), 2u);
    // One reference belongs to the autorelease pool, the other to the array. No tick runs in this
    // test, so the pool's reference is still there after the array lets go.
    EXPECT_EQ(a->retainCount(), 2u);
    EXPECT_STREQ(b->getCString(), "42-b");
    EXPECT_EQ(b->intValue(), 42);
    EXPECT_EQ(array->indexOfObject(b), 1u);
    EXPECT_EQ(array->indexOfObject(CCString::create("b")), CC_INVALID_INDEX);
    array->insertObject(CCString::create("first"), 0);
    std::string joined;
    CCObject* item = nullptr;
    CCARRAY_FOREACH(array, item)
    {
        joined += static_cast<CCString*>(item)->getCString();
        joined += ",";
    }
    EXPECT_EQ(joined, "first,a,42-b,");
    array->removeObject(a);
    EXPECT_EQ(a->retainCount(), 1u);
    EXPECT_FALSE(array->containsObject(a));

    CCDictionary* dict = CCDictionary::create();
    dict->setObject(CCString::create("four"), 4);
    dict->setObject(CCString::create("one"), 1);
    dict->setObject(CCString::create("sixteen"), 16);
    dict->setObject(CCString::create("ONE"), 1);  // replaces
    EXPECT_EQ(dict->count(), 3u);
    EXPECT_STREQ(static_cast<CCString*>(dict->objectForKey(1))->getCString(), "ONE");
    EXPECT_EQ(dict->objectForKey(2), nullptr);
    std::vector<std::intptr_t> keys;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(dict, element)
    {
        keys.push_back(element->getIntKey());
        if (element->getIntKey() == 4)
            dict->removeObjectForKey(4);  // removing the current element is allowed
    }
    // Visited in ascending key order, not in the order of insertion (4, 1, 16); removing 4 on the
    // way does not skip 16.
    EXPECT_EQ(keys, (std::vector<std::intptr_t>{1, 4, 16}));
    EXPECT_EQ(dict->count(), 2u);

    struct Case {
        const char* text;
        int asInt;
        bool asBool;
    };
    // intValue reads the leading number, gives 0 if there is none and stops at the largest int
    // when the text is too big. boolValue does not follow from it: "x" is 0 yet true, and only the
    // empty text, "0" and "false" are false here.
    for (const Case& c : {Case{"12abc", 12, true}, Case{"", 0, false}, Case{"0", 0, false}, Case{"false", 0, false},
                          Case{"-7", -7, true}, Case{"x", 0, true}, Case{"99999999999", 2147483647, true}}) {
        EXPECT_EQ(CCString::create(c.text)->intValue(), c.asInt) << c.text;
        EXPECT_EQ(CCString::create(c.text)->boolValue(), c.asBool) << c.text;
    }
}

} // namespace

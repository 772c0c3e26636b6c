// The display-only controls on the headless stage: the knob's pointer and
// label as drawn, and the microphone map's parts for every count and
// position (fed through its own callbacks; against the unit in the
// simulated-unit tests).

#include "tests/widgets/WidgetStage.h"

#include "widgets/ControlRegistry.h"
#include "widgets/KnobAdjust.h"
#include "widgets/MicMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Builds a knob and a microphone map on the headless stage and checks them in two ways. The knob
// is put in the scene and its drawing read back from the recording backend, while its label and
// the whole map are read from their nodes without drawing a frame. Values go in through the same
// calls for every case of a test, on one object, so each case starts from the state the one before
// it left.
USING_NS_CC;
using namespace kx9test;

namespace {

// The destructor's body runs before the members are destroyed, so the scene is emptied and one
// more frame runs while the stage and the resources still exist.
class DisplaysOnStage : public ::testing::Test {
protected:
    ~DisplaysOnStage() override
    {
        stage.scene()->removeAllChildren();
        HeadlessStage::tick();
    }
    // The primitives of one frame.
    static std::vector<CCRecordingBackend::Command> framePrimitives()
    {
        // The tick comes first so that the recorded commands include whatever the caller has just
        // changed.
        HeadlessStage::tick();
        std::vector<CCRecordingBackend::Command> out;
        for (const auto& command : HeadlessStage::backend()->commands())
            if (command.type == CCRecordingBackend::Command::Type::Primitive)
                out.push_back(command);
        return out;
    }
    // The index counts from the command's own first vertex, so it must stay below that command's
    // vertexCount.
    static CCPoint vertexAt(const CCRecordingBackend::Command& command, unsigned i)
    {
        const ccVertex2F v = HeadlessStage::backend()->vertex(command.firstVertex + i).vertices;
        return CCPoint(v.x, v.y);
    }

    // Declared before the stage, so the resources are made first and destroyed last.
    ProgramResources resources;
    HeadlessStage stage;
};

TEST_F(DisplaysOnStage, KnobLabelShowsTheWholePercent)
{
    KnobAdjust* knob = KnobAdjust::create();
    ASSERT_NE(nullptr, knob->label());
    EXPECT_EQ(CCPoint(-150, 0), knob->label()->getPosition());
    // The label stays empty until the first setPercent, even though the knob already exists.
    EXPECT_STREQ("", knob->label()->getString());
    struct Case {
        float value;
        const char* text;
    };
    // The fraction is cut towards zero, so -3.9 gives -3 where rounding down would give -4. Values
    // above 100 are not clamped, and 1e12, too large for an int, shows the largest 32-bit one.
    for (const Case c : {Case{42.7f, "42%"}, Case{0.f, "0%"}, Case{-3.9f, "-3%"}, Case{150.f, "150%"},
                         Case{1e12f, "2147483647%"}}) {
        knob->setPercent(c.value);
        EXPECT_STREQ(c.text, knob->label()->getString()) << c.value;
        // Only the text is cut; the knob keeps the exact float.
        EXPECT_EQ(c.value, knob->value());
    }
}

TEST_F(DisplaysOnStage, KnobPointerTurnsClockwiseThrough315Degrees)
{
    KnobAdjust* knob = KnobAdjust::create();
    knob->setPosition(CCPoint(400, 300));
    stage.scene()->addChild(knob);
    struct Case {
        float value;
        // Counterclockwise from the x axis with y up, so a clockwise turn lowers it: -112.5 - 3.15
        // * value. At 50 that is -270, the same direction as 90; at 100 it is -427.5, the same as
        // -67.5.
        double degrees;
    };
    // Down-left at 0 %, straight up at 50 %, down-right at 100 %; a quarter of the way, 78.75 degrees on.
    for (const Case c : {Case{0.f, -112.5}, Case{50.f, 90.0}, Case{100.f, -67.5}, Case{25.f, -191.25}}) {
        knob->setPercent(c.value);
        const auto primitives = framePrimitives();
        // Exactly two also shows that a new value replaces the old pointer; the assertion guards
        // the indexing below.
        ASSERT_EQ(2u, primitives.size());
        const auto& circle = primitives[0];
        EXPECT_EQ(CCPrimitiveMode::LineStrip, circle.mode);
        EXPECT_EQ(65u, circle.vertexCount); // 64 segments, closed
        const CCPoint onCircle = vertexAt(circle, 17);
        EXPECT_NEAR(50.f, std::hypot(onCircle.x - 400.f, onCircle.y - 300.f), 1e-3f);
        EXPECT_FLOAT_EQ(1.f, circle.color.r);
        EXPECT_FLOAT_EQ(1.f, circle.color.a);
        const auto& pointer = primitives[1];
        EXPECT_EQ(CCPrimitiveMode::Lines, pointer.mode);
        EXPECT_EQ(CCPoint(400, 300), vertexAt(pointer, 0));
        const CCPoint tip = vertexAt(pointer, 1);
        const double radians = c.degrees * 3.14159265358979 / 180.0;
        EXPECT_NEAR(400.0 + 50.0 * std::cos(radians), tip.x, 1e-3) << c.value;
        EXPECT_NEAR(300.0 + 50.0 * std::sin(radians), tip.y, 1e-3) << c.value;
    }
}

// Visible position labels by number, and which of them is white.
std::string labelsShown(MicMap* map)
{
    std::string out;
    for (int k = 0; k < 4; ++k) {
        // Relies on the four label parts having consecutive enum values from kLabelOne.
        CCNode* label = map->part(static_cast<MicMap::Part>(MicMap::kLabelOne + k));
        if (!label->isVisible())
            continue;
        const ccColor3B colour = dynamic_cast<CCRGBAProtocol*>(label)->getColor();
        out += std::to_string(k + 1);
        // Any other colour becomes "?", so it shows up in the failed comparison.
        out += colour == ccc3(255, 255, 255) ? "w" : (colour == ccc3(153, 153, 153) ? "g" : "?");
    }
    return out;
}

TEST_F(DisplaysOnStage, ForcedMapShowsTheMicrophoneAtTheFirstPositionAndBindsNothing)
{
    MicMap* map = MicMap::create(true);
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(nullptr, map->measurementCountControl());
    EXPECT_EQ(nullptr, map->micPositionControl());
    EXPECT_TRUE(AC2GuiControl::controlRegistry().empty());
    // Four labels, two speakers, the triangle, the circle and the microphone.
    EXPECT_EQ(9u, map->getChildrenCount());
    EXPECT_EQ("", labelsShown(map));
    EXPECT_FALSE(map->part(MicMap::kCircle)->isVisible());
    CCNode* microphone = map->part(MicMap::kMicrophone);
    EXPECT_TRUE(microphone->isVisible());
    EXPECT_EQ(CCPoint(0, -115), microphone->getPosition());
    EXPECT_EQ(CCPoint(0.5f, 1.f), microphone->getAnchorPoint()); // hanging from its top
    EXPECT_EQ(0.5f, microphone->getScale());
    EXPECT_EQ(CCPoint(-130, 115), map->part(MicMap::kLeftSpeaker)->getPosition());
    EXPECT_EQ(CCPoint(0.5f, 0.f), map->part(MicMap::kRightSpeaker)->getAnchorPoint());
    EXPECT_EQ(CCPoint(67, -231), map->part(MicMap::kLabelFour)->getPosition());
    EXPECT_NE(nullptr, dynamic_cast<CCSprite*>(map->part(MicMap::kTriangle)));
}

TEST_F(DisplaysOnStage, MapShowsTheCountsLabelsAndCirclesTheCurrentPosition)
{
    MicMap* map = MicMap::create(true);
    map->onMicPosition("nonsense"); // unknown before any count: the circle never moved
    map->onMeasurementCount("2 (Good)");
    // -1 stands for no known position, which leaves both labels grey.
    EXPECT_EQ(-1, map->micPosition());
    EXPECT_EQ("1g2g", labelsShown(map));
    EXPECT_TRUE(map->part(MicMap::kCircle)->isVisible());
    // The circle depends on the count alone, so it shows at the origin before any position is
    // known.
    EXPECT_EQ(CCPoint(0, 0), map->part(MicMap::kCircle)->getPosition());

    struct Case {
        const char* count;
        const char* position;
        std::string labels;
        CCPoint circle;
    };
    // The order matters, because an unknown position leaves the circle where it was: "five" keeps
    // the (-44, -57) set by "Two" and whitens no label. "Four" with a count of 2 still moves the
    // circle to the fourth place, but label 4 is hidden, so nothing is white.
    for (const Case& c : {Case{"3 (Better)", "Three", "1g2g3w", CCPoint(44, -173)},
                          Case{"2 (Good)", "Four", "1g2g", CCPoint(67, -231)},
                          Case{"4 (Best)", "One", "1w2g3g4g", CCPoint(0, -115)},
                          Case{"4 (Best)", "Two", "1g2w3g4g", CCPoint(-44, -57)},
                          Case{"4 (Best)", "five", "1g2g3g4g", CCPoint(-44, -57)}}) {
        map->onMeasurementCount(c.count);
        map->onMicPosition(c.position);
        EXPECT_EQ(c.labels, labelsShown(map)) << c.count << " " << c.position;
        EXPECT_TRUE(map->part(MicMap::kCircle)->isVisible());
        EXPECT_EQ(c.circle, map->part(MicMap::kCircle)->getPosition()) << c.count << " " << c.position;
        EXPECT_FALSE(map->part(MicMap::kMicrophone)->isVisible()); // the circle replaces it
    }

    // Without a known count: no labels, no circle, the microphone only at one.
    map->onMeasurementCount("6 (Too many)");
    map->onMicPosition("One");
    EXPECT_EQ("", labelsShown(map));
    EXPECT_FALSE(map->part(MicMap::kCircle)->isVisible());
    EXPECT_TRUE(map->part(MicMap::kMicrophone)->isVisible());
    // Still no known count, so moving off the first position hides the microphone and no circle
    // takes its place.
    map->onMicPosition("Two");
    EXPECT_FALSE(map->part(MicMap::kMicrophone)->isVisible());
}

} // namespace

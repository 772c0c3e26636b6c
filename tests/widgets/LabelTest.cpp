// Bound labels against an offline unit: the texts they show (a very long one
// bounded), their opposite looks while disabled, the caption of a
// feedback-suppression filter, their names, and factories that fail cleanly.

#include "tests/widgets/OfflineUnit.h"
#include "tests/widgets/WidgetStage.h"

#include "widgets/AC2HWLFilterModeBMFloat.h"
#include "widgets/AC2LabelBMString.h"
#include "widgets/AC2LabelString.h"
#include "widgets/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

USING_NS_CC;
using namespace kx9test;

namespace {

const char* const kFont = "Fonts/HelNeue22.fnt";

// Each test places labels on the stage, plays the unit by feeding protocol lines to the manager,
// and reads back what the labels show or what was queued for sending. The manager comes from the
// base class, so it outlives the stage and the resources declared here.
class LabelsOffline : public OfflineUnit {
protected:
    ~LabelsOffline() override
    {
        // A destructor body runs before members and base are destroyed, so the labels leave while
        // stage and manager still exist. The tick then drains the autorelease pool, which may hold
        // the last reference to a label.
        stage.scene()->removeAllChildren();
        HeadlessStage::tick();
    }
    template <class Label>
    Label* place(Label* label)
    {
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value. A null
        // label is recorded as a failure and still returned, so a caller that dereferences it must
        // check first.
        EXPECT_NE(nullptr, label);
        if (label != nullptr)
            stage.scene()->addChild(label);
        return label;
    }
    AC2LabelBMString* bitmapLabel(const char* text, const std::string& svPath)
    {
        return place(AC2LabelBMString::create(text, kFont, &manager, path(svPath), -1.f, kCCTextAlignmentLeft,
                                              CCPointZero));
    }
    AC2HWLFilterModeBMFloat* filterMode(int filterNumber)
    {
        AC2HWLFilterModeBMFloat* label = place(AC2HWLFilterModeBMFloat::create(
            "LIVE", kFont, &manager, path(kSoftlane), -1.f, kCCTextAlignmentLeft, CCPointZero));
        label->setFilterNum(filterNumber);
        return label;
    }
    // The line names the text aspect of one path, so a single call reaches every label bound to
    // kPresetName.
    void reportName(const char* name) { answer(protocolLine("subr", kPresetName + "\\$", {name})); }

    // Declared before the stage, so built before it and destroyed after it.
    ProgramResources resources;
    HeadlessStage stage;
};

TEST_F(LabelsOffline, FilterCaptionIsFixedFromItsFilterNumberOn)
{
    struct Case {
        int filterNumber;
        float value;
        const char* caption;
    };
    // The caption turns at the filter number itself: for 3, 2.9 is LIVE and 3 is FIXED. A negative
    // number switches this off, so 12 stays LIVE although it is above -1. 4.0e9 lies beyond a
    // 32-bit int, so the comparison has to hold for values no int can carry.
    for (const Case c : {Case{3, 2.9f, "LIVE"}, Case{3, 3.f, "FIXED"}, Case{3, 4.f, "FIXED"}, Case{0, 0.f, "FIXED"},
                         Case{0, -1.f, "LIVE"}, Case{-1, 12.f, "LIVE"}, Case{-1, 4.0e9f, "LIVE"}}) {
        AC2HWLFilterModeBMFloat* label = filterMode(c.filterNumber);
        label->setValue(c.value);
        EXPECT_STREQ(c.caption, label->getString()) << c.filterNumber << " " << c.value;
    }
    // Empties the queue of what the binds in the loop left there.
    sent();
    // Through the unit: the number of fixed filters.
    AC2HWLFilterModeBMFloat* third = filterMode(3);
    answerSubscribed(kSoftlane, "4 dB", "4", "33.333333");
    EXPECT_STREQ("FIXED", third->getString());
    answer(protocolLine("set", kSoftlane + "\\f", {"2"}));
    EXPECT_STREQ("LIVE", third->getString());
}

TEST_F(LabelsOffline, BitmapLabelShowsTheUnitsTextAndVanishesWhileDisabled)
{
    AC2LabelBMString* label = bitmapLabel("Preset", kPresetName);
    EXPECT_EQ(Lines{protocolLine("sub", kPresetName + "\\*")}, sent());
    EXPECT_STREQ("Preset", label->getString());
    EXPECT_EQ(255, label->getOpacity());
    reportName("Main Hall");
    EXPECT_STREQ("Main Hall", label->getString());

    answer(protocolLine("set", kPresetName + "\\Enabled", {"false"}));
    EXPECT_EQ(0, label->getOpacity());
    answer(protocolLine("set", kPresetName + "\\$", {"Rehearsal"}));
    EXPECT_STREQ("Main Hall", label->getString()); // no values while disabled
    // Enabling brings back the look only. The text refused above is not kept for later: the last
    // check of this test still reads the old one.
    answer(protocolLine("set", kPresetName + "\\Enabled", {"true"}));
    EXPECT_EQ(255, label->getOpacity());

    label->sendText("Front of House");
    EXPECT_EQ(Lines{protocolLine("set", kPresetName + "\\$", {"Front of House"})}, sent());
    EXPECT_STREQ("Main Hall", label->getString()); // the unit's answer decides
}

TEST_F(LabelsOffline, TrueTypeLabelIsInvisibleWhileEnabledAndShowsWhileDisabled)
{
    // No alignment is passed, so the next two checks pin the factory's defaults.
    AC2LabelString* label = place(AC2LabelString::create("Preset", "Arial", 16.f, &manager, path(kPresetName)));
    EXPECT_EQ(kCCTextAlignmentCenter, label->getHorizontalAlignment());
    EXPECT_EQ(kCCVerticalTextAlignmentTop, label->getVerticalAlignment());
    // The text is taken even at opacity 0, so it is already current when disabling reveals the
    // label.
    reportName("Main Hall");
    EXPECT_STREQ("Main Hall", label->getString());
    EXPECT_EQ(0, label->getOpacity());
    answer(protocolLine("set", kPresetName + "\\Enabled", {"false"}));
    EXPECT_EQ(255, label->getOpacity());
    answer(protocolLine("set", kPresetName + "\\Enabled", {"true"}));
    EXPECT_EQ(0, label->getOpacity());
}

// A text of 60,000 characters from the unit reaches either label kept to its
// first Utf8Text::kLongestShownText characters: no label lays out more.
TEST_F(LabelsOffline, ALabelTakesAVeryLongTextBoundedToItsFirstCharacters)
{
    // Every fifth character takes two bytes, giving 72,000 bytes for 60,000 characters. A bound
    // counted in bytes would therefore cut at a different place than one counted in characters.
    std::string text;
    for (int i = 0; i < 60000; ++i)
        text += i % 5 == 0 ? "\xC3\x98" : "o";
    const std::string bounded = Utf8Text::firstCharacters(text, Utf8Text::kLongestShownText);
    AC2LabelBMString* bitmap = bitmapLabel("Preset", kPresetName);
    AC2LabelString* trueType = place(AC2LabelString::create("Preset", "Arial", 16.f, &manager, path(kPresetName)));
    ASSERT_NE(nullptr, trueType);
    // Read before the report, so that laying out the creation text is not counted against the
    // limit.
    const CCLabelBMFont::TextCost before = bitmap->getTextCost();
    reportName(text.c_str());
    const CCLabelProtocol* const labels[] = {bitmap, trueType};
    for (const CCLabelProtocol* label : labels) {
        const std::string shown = label->getString();
        EXPECT_EQ(bounded.size(), shown.size());
        // Compared as a bool so that a failure does not print both long strings.
        EXPECT_TRUE(bounded == shown) << "not the text's first characters";
    }
    EXPECT_LE(bitmap->getTextCost().characters - before.characters, Utf8Text::kLongestShownText);
}

TEST_F(LabelsOffline, LabelOnATextTheUnitHasReportedShowsItAtOnce)
{
    // This label's bind and the report after it leave the text known to the manager, which the
    // second label then finds.
    bitmapLabel("first", kPresetName);
    reportName("Main Hall");
    sent();
    AC2LabelBMString* second = bitmapLabel("placeholder", kPresetName);
    // Shown inside the bind, before the unit answers anything new.
    EXPECT_STREQ("Main Hall", second->getString());
}

TEST_F(LabelsOffline, NamesAreTheTextAfterTheLastSeparator)
{
    // Both kinds of slash separate, and whichever comes last counts. A text ending in one has an
    // empty name.
    EXPECT_EQ("Bar.png", AC2LabelBM::nameOf("Common/Foo\\Bar.png"));
    EXPECT_EQ("Gain", AC2LabelBM::nameOf("Compressor\\Gain"));
    EXPECT_EQ("plain", AC2LabelBM::nameOf("plain"));
    EXPECT_EQ("", AC2LabelBM::nameOf("trailing/"));
    // The name comes from the creation text, not from the bound path.
    EXPECT_EQ("Level", bitmapLabel("Out/Level", kPresetName)->name());
    EXPECT_EQ("Name", place(AC2LabelString::create("Preset\\Name", "Arial", 16.f, &manager, path(kGain)))->name());
}

TEST_F(LabelsOffline, FactoriesWithoutTheirFontGiveNothingAndBindNothing)
{
    // Called without place(), which would record the expected null as a failure.
    EXPECT_EQ(nullptr, AC2LabelBMString::create("x", "Fonts/Missing.fnt", &manager, path(kPresetName), -1.f,
                                                kCCTextAlignmentLeft, CCPointZero));
    EXPECT_EQ(nullptr, AC2HWLFilterModeBMFloat::create("x", "Fonts/Missing.fnt", &manager, path(kSoftlane), -1.f,
                                                       kCCTextAlignmentLeft, CCPointZero));
    EXPECT_TRUE(sent().empty());
    // The registry is reached through the class rather than this fixture's manager, so the check
    // also relies on labels of earlier tests being gone, as the destructor above ensures.
    EXPECT_TRUE(AC2GuiControl::controlRegistry().empty());
}

} // namespace

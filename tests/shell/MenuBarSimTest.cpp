// The menu bar against the simulated unit: the mini meters, bound when the
// unit is subscribed, poll every meter with "asyncget" again and again, show
// what the unit reports and fall silent when the unit is left; a preset name
// too wide for the bar is cut by whole characters, and a very long one costs
// no more than a few measurements.

#include "tests/shell/UnitSimFixture.h"

#include "shell/MenuBarLayer.h"
#include "widgets/MiniMeters.h"
#include "widgets/Utf8Text.h"

#include "framework/CCLabelBMFont.h"

#include <gtest/gtest.h>

#include <map>

using namespace kx9test;

namespace {

const std::string kLeftInput = R"(\\Preset\InputMeters\SV\LeftInput)";

class MenuBarOnSim : public UnitOnSim {
protected:
    // How often each path was polled since `from`.
    std::map<std::string, int> polls(std::uint64_t from)
    {
        std::map<std::string, int> counts;
        for (const std::string& line : received(from)) {
            if (line.rfind("asyncget ", 0) == 0)
                ++counts[line.substr(9)];
        }
        return counts;
    }
};

TEST_F(MenuBarOnSim, TheMiniMetersPollTheUnitWhileItIsSubscribed)
{
    MiniMeters* meters = scene->menuBar()->miniMeters();
    ASSERT_NE(nullptr, meters);
    EXPECT_TRUE(meters->meterValues().empty());

    const std::uint64_t mark = sim.receivedCount();
    scene->subscribeDevice();
    EXPECT_EQ(16u, meters->meterValues().size());
    // Thirteen state variables (each limiter's two lights share one), every
    // one asked again and again.
    ASSERT_TRUE(framesUntil([&] {
        const std::map<std::string, int> counts = polls(mark);
        if (counts.size() != 13)
            return false;
        for (const auto& entry : counts) {
            if (entry.second < 3)
                return false;
        }
        return true;
    }, std::chrono::milliseconds(5000)));
    EXPECT_EQ(1u, polls(mark).count("\"" + kLeftInput + "\\f\""));

    ASSERT_TRUE(framesUntil([&] { return meters->levels()[0] == -18.f; }));
    sim.setValue(kLeftInput, "-6");
    EXPECT_TRUE(framesUntil([&] { return meters->levels()[0] == -6.f; }));

    // Leaving the unit releases them: no more polls.
    scene->unsubscribeDevice();
    EXPECT_TRUE(meters->meterValues().empty());
    framesFor(std::chrono::milliseconds(200));
    const std::uint64_t after = sim.receivedCount();
    framesFor(std::chrono::milliseconds(400));
    EXPECT_TRUE(polls(after).empty());
}

// A preset name from the unit too wide for the bar is shortened by whole
// UTF-8 characters: what is shown before "..." is the name's first characters,
// never part of one, and one character more would not fit.
TEST_F(MenuBarOnSim, ANameIsShortenedByWholeCharacters)
{
    // Two bytes a character: wide Latin-1 letters of the bar's font, wider
    // than the mark a broken character shows as; narrow letters before them
    // move where the name has to be cut.
    std::string wide;
    for (int i = 0; i < 40; ++i)
        wide += i % 2 == 0 ? "\xC3\x86" : "\xC3\x98"; // "\u00C6", "\u00D8"
    stage->show(MainScene::kHomeScreen);
    scene->subscribeDevice();
    MenuBarLayer* bar = scene->menuBar();
    for (const char* narrow : {"", "i", "ii", "iii", "iiii", "iiiii", "iiiiii", "iiiiiii"}) {
        const std::string name = narrow + wide;
        SCOPED_TRACE(narrow);
        sim.setValue(R"(\\Storage\Presets\SV\Name_1)", name);
        ASSERT_TRUE(framesUntil([&] { return scene->currentPresetName() == name; }));

        const std::string shown = bar->nameLabel()->getString();
        ASSERT_GT(shown.size(), 3u);
        ASSERT_EQ("...", shown.substr(shown.size() - 3));
        const std::string kept = shown.substr(0, shown.size() - 3);
        const std::size_t characters = Utf8Text::characterCount(kept);
        EXPECT_EQ(Utf8Text::firstCharacters(name, characters), kept);
        EXPECT_LE(bar->nameLabel()->getContentSize().width, bar->nameWidthLimit());
        cocos2d::CCLabelBMFont* longer = cocos2d::CCLabelBMFont::create(
            (Utf8Text::firstCharacters(name, characters + 1) + "...").c_str(), "Fonts/HelLight43pt.fnt");
        ASSERT_NE(nullptr, longer);
        EXPECT_GT(longer->getContentSize().width, bar->nameWidthLimit());
    }
}

// A preset name of 32,000 characters, about the longest the unit can send
// (its subscription line carries the text twice, and the link takes lines of
// up to 64 KiB), is kept to its first Utf8Text::kLongestShownText characters
// when it arrives, cut between characters, and shortening it for the bar
// costs the name label a few measurements and one layout, at the name's
// report and at a screen switch alike, not one layout per character cut.
TEST_F(MenuBarOnSim, AVeryLongNameIsBoundedOnArrivalAndFittedInAFewMeasurements)
{
    constexpr std::size_t kBound = Utf8Text::kLongestShownText;
    std::string name;
    for (std::size_t i = 0; i < 32000; ++i) {
        if (i + 3 >= kBound && i < kBound + 3)
            name += "\xC3\x86"; // two bytes across the bound
        else
            name += static_cast<char>('a' + i % 26);
    }
    // One measurement of the whole name, the halving search over its
    // characters (log2 of the bound, rounded up, plus one) and one layout.
    constexpr unsigned long long kFewPasses = 1 + 12 + 1;
    constexpr unsigned long long kFewCharacters = kFewPasses * (kBound + 3);

    stage->show(MainScene::kHomeScreen);
    scene->subscribeDevice();
    ASSERT_TRUE(framesUntil([&] { return scene->currentPresetNumber() == 1 && !scene->presetName().empty(); }));
    settle();
    MenuBarLayer* bar = scene->menuBar();
    cocos2d::CCLabelBMFont* label = bar->nameLabel();
    const auto expectFitted = [&] {
        const std::string shown = label->getString();
        ASSERT_GT(shown.size(), 3u);
        ASSERT_EQ("...", shown.substr(shown.size() - 3));
        const std::string kept = shown.substr(0, shown.size() - 3);
        EXPECT_EQ(Utf8Text::firstCharacters(name, Utf8Text::characterCount(kept)), kept);
        EXPECT_LE(label->getContentSize().width, bar->nameWidthLimit());
        EXPECT_GT(label->measureString(Utf8Text::firstCharacters(name, Utf8Text::characterCount(kept) + 1) + "..."),
                  bar->nameWidthLimit());
    };

    cocos2d::CCLabelBMFont::TextCost before = label->getTextCost();
    sim.setValue(R"(\\Storage\Presets\SV\Name_1)", name);
    ASSERT_TRUE(framesUntil([&] { return scene->presetName().size() > 100; }, kAnswerBound));
    EXPECT_EQ(kBound + 3, scene->presetName().size()); // three two-byte letters among them
    EXPECT_TRUE(Utf8Text::firstCharacters(name, kBound) == scene->presetName()) << "not the name's first characters";
    expectFitted();
    EXPECT_LE(label->getTextCost().passes - before.passes, kFewPasses) << "at the report";
    EXPECT_LE(label->getTextCost().characters - before.characters, kFewCharacters) << "at the report";

    for (const int screen : {MainScene::kHelpScreen, MainScene::kHomeScreen}) {
        SCOPED_TRACE(screen);
        before = label->getTextCost();
        stage->show(screen);
        ASSERT_EQ(screen, scene->menuState());
        expectFitted();
        EXPECT_LE(label->getTextCost().passes - before.passes, kFewPasses) << "at the switch";
        EXPECT_LE(label->getTextCost().characters - before.characters, kFewCharacters) << "at the switch";
    }
}

// A name longer than a line of the link can carry (its subscription line
// passes 64 KiB) is dropped with its line; the link stays logged in rather
// than dropping and meeting the same line at every new login, and what the
// unit sends after it arrives as usual.
TEST_F(MenuBarOnSim, ANameBeyondWhatALineCarriesIsDroppedAndTheLinkGoesOn)
{
    stage->show(MainScene::kHomeScreen);
    scene->subscribeDevice();
    ASSERT_TRUE(framesUntil([&] { return scene->currentPresetNumber() == 1 && !scene->presetName().empty(); }));
    settle();
    const std::string before = scene->presetName();
    MiniMeters* meters = scene->menuBar()->miniMeters();

    sim.setValue(R"(\\Storage\Presets\SV\Name_1)", std::string(40000, 'n'));
    sim.setValue(kLeftInput, "-7");
    ASSERT_TRUE(framesUntil([&] { return meters->levels()[0] == -7.f; }, kAnswerBound));
    EXPECT_EQ(before, scene->presetName());
    sim.setValue(R"(\\Storage\Presets\SV\Name_1)", "After");
    ASSERT_TRUE(framesUntil([&] { return scene->presetName() == "After"; }, kAnswerBound));
    EXPECT_EQ(1, sim.status()["logins_accepted"]);
}

} // namespace

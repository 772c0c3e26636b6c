// The bound kinds of the panel loader and its graphs against the simulated
// unit: sliders that send the percent of their state variable, meters that
// poll (or leave the asking to their screen), bound labels, the Howl Guard
// filter caption, the microphone map, and the seven graphs with the object
// each binds under, its axes and its size.

#include "tests/shell/UnitSimFixture.h"

#include "shell/PanelLoader.h"

#include "graphs/CompressorGraph.h"
#include "graphs/CrossoverGraph.h"
#include "graphs/GEQGraph.h"
#include "graphs/HWLGraph.h"
#include "graphs/LimiterGraph.h"
#include "graphs/PEQGraph.h"
#include "graphs/RTAGraph.h"
#include "widgets/AC2Button.h"
#include "widgets/AC2CompRatioSlider.h"
#include "widgets/AC2HWLFilterModeBMFloat.h"
#include "widgets/AC2LabelBMString.h"
#include "widgets/AC2LabelString.h"
#include "widgets/AC2Layer.h"
#include "widgets/AC2Meter.h"
#include "widgets/AC2Slider.h"
#include "widgets/ControlSV.h"
#include "widgets/KX9ComboBox.h"
#include "widgets/MicMap.h"
#include "widgets/PeakMeter.h"

#include "framework/CCLabelProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

using namespace kx9test;

namespace {

// Raw strings keep the backslashes as they stand, so each path starts with two of them and names
// no unit; onUnit() puts the address in. The same text serves for the simulator's values and for
// matching the command lines it received.
const std::string kThreshold = R"(\\Preset\Compressor\SV\Threshold)";
const std::string kRightInput = R"(\\Preset\InputMeters\SV\RightInput)";
const std::string kMaxInput = R"(\\Preset\Compressor\SV\MaxInputLevel)";
const std::string kSoftlane = R"(\\Preset\Compressor\SV\Softlane)";
const std::string kLeftInput = R"(\\Preset\InputMeters\SV\LeftInput)";

// Writes small panel files into the test's own directory, has the real loader build them and puts
// the pages on the stage of the simulated unit. The tests then look a control up by id and compare
// it with what the unit holds or has received.
class FactoriesOnSim : public UnitOnSim {
protected:
    // The loader must find the written panels and the real images under one root, so the source
    // tree's "medium" directory is linked in beside them. Creating the link throws if the name
    // already exists, so this needs a directory without one.
    FactoriesOnSim()
    {
        namespace fs = std::filesystem;
        fs::create_directories(dir.file("data/PanelXML/tablet"));
        fs::create_directory_symlink(fs::path(KX9_SOURCE_DIR) / "Resources" / "medium", dir.file("medium"));
        cocos2d::CCFileUtils::sharedFileUtils()->setResourceRoot(dir.file(""));
    }
    // The pages leave their parent here because a derived destructor runs before the base
    // fixture's, while the scene they hang on still exists.
    ~FactoriesOnSim() override
    {
        for (const PanelPage& page : pages)
            page.layer->removeFromParent();
    }

    // One page of these controls on a grid of 32-point cells, on the stage.
    const PanelPage& load(const std::string& controls, const std::string& objectName)
    {
        // The number of pages so far makes the name unique within a test, since pages only ever
        // grows: the first is Panel0, the next Panel1. No load can therefore meet another's file.
        const std::string name = "Panel" + std::to_string(pages.size());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the loader reads it. A grid of 32 by 24 cells gives 32-point cells on
        // the 1024 by 768 stage.
        std::ofstream(dir.file("data/PanelXML/tablet/" + name + ".xml"))
            << "<Settings gridX=\"32\" gridY=\"24\"/><Panel>" << controls << "</Panel>";
        std::vector<PanelPage> loaded;
        PanelLoader::instance()->loadPanel(name, &loaded, objectName);
        EXPECT_EQ(1u, loaded.size());
        // The returned reference points into the vector, which a further load may reallocate. Use
        // it only until the next load, or copy the page.
        pages.push_back(loaded.front());
        scene->addChild(pages.back().layer);
        return pages.back();
    }
    // Gives null both for an id the page lacks and for a node of another class, so a non-null
    // result also proves which class the loader chose.
    template <class Node>
    static Node* control(const PanelPage& page, const std::string& id)
    {
        const auto it = page.ids.find(id);
        return it == page.ids.end() ? nullptr : dynamic_cast<Node*>(it->second);
    }
    // Drops one of the path's two leading backslashes and puts two and the address before the
    // rest: \\Preset\X becomes \\address\Preset\X.
    std::string onUnit(const std::string& path) const { return "\\\\" + sim.address() + path.substr(1); }
    // The control must be non-null and already have its state variable, so the tests assert the
    // pointer first.
    static std::string pathOf(AC2GuiControl* control) { return control->getControlSV()->getPath().toString(false, true); }
    // Some line received since `from` begins with `start`.
    bool receivedLine(std::uint64_t from, const std::string& start)
    {
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test; a line that merely contains the text further on does not count.
        for (const std::string& line : received(from)) {
            if (line.rfind(start, 0) == 0)
                return true;
        }
        return false;
    }

    // Kept in order of loading: the destructor detaches each layer from here, and the graph test
    // finds its pages by index.
    std::vector<PanelPage> pages;
};

// Follows a value both ways: from the unit to the slider, then from the slider to the unit and
// back. A bare name such as "Threshold" is looked up under the object given to load(), here
// Compressor.
TEST_F(FactoriesOnSim, BoundSlidersSendThePercentOfTheirStateVariable)
{
    const PanelPage& page = load(R"(
        <Slider id="threshold" isAC2="true" sv="Threshold" min="-60" max="0" pos="16,10;10,1"/>
        <CompRatioSlider id="ratio" isAC2="true" sv="Ratio" pos="16,14;10,1"/>)",
                                 "Compressor");
    auto* threshold = control<AC2Slider>(page, "threshold");
    ASSERT_NE(nullptr, threshold);
    EXPECT_EQ(onUnit(kThreshold), pathOf(threshold));
    EXPECT_EQ(Crossroads::SV_ASPECT_PERCENT, threshold->getControlSV()->nativeAspect());
    // The unit's -20 dB on -60 .. 0 dB is two thirds of the way.
    ASSERT_TRUE(framesUntil([&] { return threshold->hasValue(); }));
    // -20 lies 40 above the bottom of a range of 60, and 40 / 60 is 66.667 percent.
    EXPECT_NEAR(66.667f, threshold->getValue(), 0.01f);

    // Taken before the move, so only lines caused by it can match below.
    const std::uint64_t mark = sim.receivedCount();
    static_cast<KX9Slider*>(threshold)->setValue(50.f); // the user's position
    ASSERT_TRUE(framesUntil([&] { return receivedLine(mark, "set \"" + kThreshold + "\\%\" "); }));
    // Half of -60 .. 0 is -30, so the unit must have turned the percent back into decibels on the
    // same range.
    ASSERT_TRUE(framesUntil([&] { return sim.value(kThreshold) == "-30.0 dB"; }));
    // The slider must still stand at 50 once the unit has the value; an answer read on the wrong
    // scale would move it away.
    EXPECT_TRUE(framesUntil([&] { return std::abs(threshold->getValue() - 50.f) < 0.01f; }));

    auto* ratio = control<AC2CompRatioSlider>(page, "ratio");
    ASSERT_NE(nullptr, ratio);
    EXPECT_EQ(onUnit(R"(\\Preset\Compressor\SV\Ratio)"), pathOf(ratio));
    EXPECT_EQ(Crossroads::SV_ASPECT_PERCENT, ratio->getControlSV()->nativeAspect());
}

TEST_F(FactoriesOnSim, BoundMetersPollUnlessTheScreenAsks)
{
    // Taken before the page is built, so that a request made during loading counts too, both for
    // the polled meter and against the manual one.
    const std::uint64_t mark = sim.receivedCount();
    const PanelPage& page = load(R"(
        <Meter id="polled" isAC2="true" sv="\\\Preset\InputMeters\SV\RightInput" min="-60" max="0" value="0" pos="4,10;1,8"/>
        <Meter id="manual" isAC2="true" sv="MaxInputLevel" manual="true" min="-60" max="0" pos="6,10;1,8"/>
        <PeakMeter id="peak" isAC2="true" sv="\\\Preset\InputMeters\SV\LeftInput" min="-60" max="0" value="-60"
                   ust="-59" lst="-60" pos="8,10;1,8"/>)",
                                 "Compressor");
    // Its sv is a full path with three leading backslashes, so it leads to InputMeters although
    // the screen's object is Compressor.
    auto* polled = control<AC2Meter>(page, "polled");
    ASSERT_NE(nullptr, polled);
    EXPECT_EQ(onUnit(kRightInput), pathOf(polled));
    EXPECT_EQ(Crossroads::SV_ASPECT_UNITS, polled->getControlSV()->nativeAspect());
    ASSERT_TRUE(framesUntil([&] { return receivedLine(mark, "asyncget \"" + kRightInput + "\\f\""); }));
    // The panel starts this meter at 0, so -18 can only have come from the unit. Whole numbers
    // like this are exact in a float, which makes == usable.
    ASSERT_TRUE(framesUntil([&] { return polled->getValue() == -18.f; }));
    sim.setValue(kRightInput, "-12");
    // A second value shows that the meter goes on reading after its first answer.
    EXPECT_TRUE(framesUntil([&] { return polled->getValue() == -12.f; }));

    auto* peak = control<PeakMeter>(page, "peak");
    ASSERT_NE(nullptr, peak);
    EXPECT_EQ(onUnit(kLeftInput), pathOf(peak));
    EXPECT_TRUE(framesUntil([&] { return peak->getValue() == -18.f; }));

    // Control type 3: the screen asks, the meter never does by itself.
    auto* manual = control<AC2Meter>(page, "manual");
    ASSERT_NE(nullptr, manual);
    EXPECT_EQ(onUnit(kMaxInput), pathOf(manual));
    // Frames keep running during the wait, so a meter that polled would have its chance to ask.
    framesFor(std::chrono::milliseconds(400));
    // The text stops before the aspect, so a request for any aspect of this variable would be
    // found.
    EXPECT_FALSE(receivedLine(mark, "asyncget \"" + kMaxInput));
    manual->getControlSV()->requestMeter(false);
    // The mark is the same as for the check above that found nothing, so a match now must come
    // from the explicit request.
    EXPECT_TRUE(framesUntil([&] { return receivedLine(mark, "asyncget \"" + kMaxInput + "\\f\""); }));
}

// The fontFile attribute decides the class: with it a label or caption becomes a bitmap font one,
// without it a plain text one. All the controls here read just two variables, Threshold and
// Softlane.
TEST_F(FactoriesOnSim, BoundLabelsShowTheUnitsTextAndTheFilterCaptionItsMode)
{
    const PanelPage& page = load(R"(
        <Label id="ttf" isAC2="true" sv="Threshold" text="?" pos="4,4;1,1"/>
        <Label id="bitmap" isAC2="true" sv="Threshold" fontFile="Fonts/HelMid15pt.fnt" text="?" pos="4,6;1,1"
               color="255,0,0"/>
        <HWLFilterMode id="fixed" isAC2="true" sv="Softlane" fontFile="Fonts/HelMid15pt.fnt" filterNum="3"
                       pos="4,8;1,1"/>
        <HWLFilterMode id="live" isAC2="true" sv="Softlane" fontFile="Fonts/HelMid15pt.fnt" filterNum="4"
                       pos="4,10;1,1"/>
        <HWLFilterMode id="text" isAC2="true" sv="Softlane" filterNum="3" pos="4,12;1,1"/>)",
                                 "Compressor");
    auto* ttf = control<AC2LabelString>(page, "ttf");
    ASSERT_NE(nullptr, ttf);
    EXPECT_EQ(onUnit(kThreshold), pathOf(ttf));
    EXPECT_TRUE(framesUntil([&] { return std::string(ttf->getString()) == "-20.0 dB"; }));
    auto* bitmap = control<AC2LabelBMString>(page, "bitmap");
    ASSERT_NE(nullptr, bitmap);
    EXPECT_TRUE(framesUntil([&] { return std::string(bitmap->getString()) == "-20.0 dB"; }));
    EXPECT_FLOAT_EQ(0.5f, bitmap->getAnchorPoint().x); // no "align": centred
    EXPECT_EQ(255, bitmap->getColor().r);
    EXPECT_EQ(0, bitmap->getColor().g);

    auto* fixed = control<AC2HWLFilterModeBMFloat>(page, "fixed");
    auto* live = control<AC2HWLFilterModeBMFloat>(page, "live");
    ASSERT_NE(nullptr, fixed);
    ASSERT_NE(nullptr, live);
    EXPECT_EQ(3, fixed->filterNumber());
    EXPECT_EQ(onUnit(kSoftlane), pathOf(fixed));
    // The unit holds 3 fixed filters: filter 3 is fixed, filter 4 live.
    EXPECT_TRUE(framesUntil([&] { return std::string(fixed->getString()) == "FIXED"; }));
    EXPECT_TRUE(framesUntil([&] { return std::string(live->getString()) == "LIVE"; }));
    // A filter is fixed when its number is not above the count the unit holds: with 3, filter 4 is
    // live as 4 > 3; with 4 it is fixed.
    sim.setValue(kSoftlane, "4");
    EXPECT_TRUE(framesUntil([&] { return std::string(live->getString()) == "FIXED"; }));
    // Without a bitmap font the caption is a plain bound text.
    auto* text = control<AC2LabelString>(page, "text");
    ASSERT_NE(nullptr, text);
    // The text is the variable's own value, not a caption, and filterNum plays no part. It reads 4
    // because of the change made above, so the order of these steps matters.
    EXPECT_TRUE(framesUntil([&] { return std::string(text->getString()) == "4 dB"; }));
}

// What each bound control of a page shows, by id: the meters' values and
// fills, the sliders' positions, the labels' texts, the buttons' lit looks
// and the combo boxes' texts.
std::string shownOn(const PanelPage& page)
{
    // Puts a whole page into one string, so that two pages compare in a single check and a failure
    // prints every difference. The first matching cast decides what is written; a node of none of
    // these kinds leaves only its id.
    std::ostringstream out;
    for (const auto& [id, node] : page.ids) {
        out << id << '=';
        // The fraction is written beside the value because two meters can hold the same value and
        // still be filled differently when their range or steps differ.
        if (auto* meter = dynamic_cast<AC2Meter*>(node))
            out << meter->getValue() << '/' << meter->getFraction();
        else if (auto* slider = dynamic_cast<KX9Slider*>(node))
            out << slider->getValue();
        else if (auto* label = dynamic_cast<cocos2d::CCLabelProtocol*>(node))
            out << '"' << label->getString() << '"';
        else if (auto* button = dynamic_cast<AC2Button*>(node))
            out << (button->isOn() ? "on" : "off") << (button->isHighlighted() ? " lit" : "");
        else if (auto* box = dynamic_cast<KX9ComboBox*>(node))
            out << '"' << box->getLabelText() << '"';
        out << ' ';
    }
    return out.str();
}

// A page built again while another page still follows the same state
// variables (as the menu bar follows the meters): their handles hold the
// unit's values already, and the unit's answers to the new page are no news.
// Every bound kind shows the held value from the moment it is made, on the
// scale, range, levels and filter number its panel gives it; no panel value
// covers it.
TEST_F(FactoriesOnSim, EveryBoundKindShowsTheHeldValueWhenItsPageIsBuiltAgain)
{
    const std::string leftInput = kLeftInput;
    const std::string lowLeftOutput = R"(\\Preset\OutputMeters\SV\LowLeftOutput)";
    const std::string polarity = R"(\\Preset\Crossover\SV\Band_1_Polarity)";
    const std::pair<std::string, std::string> values[] = {
        {leftInput, "-12"},      {kRightInput, "-20"},  {kMaxInput, "-45"},
        {lowLeftOutput, "-30"},  {kThreshold, "-35"},   {R"(\\Preset\Compressor\SV\Ratio)", "8"},
        {R"(\\Preset\Compressor\SV\Attack)", "25"}, {R"(\\Preset\Compressor\SV\Release)", "350"},
        {kSoftlane, "3"},        {polarity, "Inverted"},
    };
    // Set before the first page exists and chosen to differ from the panel's own values and texts,
    // so a control still showing its panel value would stand out.
    for (const auto& [path, text] : values)
        sim.setValue(path, text);
    const std::string controls = R"(
        <Meter id="percent" isAC2="true" sv="\\\Preset\InputMeters\SV\LeftInput" min="0" max="100" pos="2,10;1,8"/>
        <Meter id="segments" isAC2="true" sv="\\\Preset\InputMeters\SV\RightInput" min="-60" max="0" step="-50,-10"
               value="0" pos="3,10;1,8"/>
        <Meter id="manual" isAC2="true" sv="MaxInputLevel" manual="true" min="-60" max="0" pos="4,10;1,8"/>
        <PeakMeter id="peak" isAC2="true" sv="\\\Preset\OutputMeters\SV\LowLeftOutput" min="-60" max="0" value="0"
                   ust="-50" lst="-55" pos="5,10;1,8"/>
        <Slider id="threshold" isAC2="true" sv="Threshold" pos="16,10;10,1"/>
        <CompRatioSlider id="ratio" isAC2="true" sv="Ratio" pos="16,12;10,1"/>
        <Label id="attack" isAC2="true" sv="Attack" text="?" pos="4,4;1,1"/>
        <Label id="release" isAC2="true" sv="Release" fontFile="Fonts/HelMid15pt.fnt" text="?" pos="4,6;1,1"/>
        <HWLFilterMode id="caption" isAC2="true" sv="Softlane" fontFile="Fonts/HelMid15pt.fnt" filterNum="5" text="5"
                       pos="4,8;1,1"/>
        <Button id="toggle" isAC2="true" sv="Compressor" labelText="On" pos="20,4;2,1"/>
        <Button id="choice" isAC2="true" sv="Softlane" onValue="3" labelText="3" pos="23,4;2,1"/>
        <ComboBox id="polarity" isAC2="true" sv="\\\Preset\Crossover\SV\Band_1_Polarity"
                  options="Normal;N|Inverted;I" pos="20,8;4,1"/>)";

    // Copied, not held by reference: the second load below may reallocate pages.
    const PanelPage first = load(controls, "Compressor");
    // A manual meter never asks by itself, so without this request the wait for every value below
    // would time out.
    control<AC2Meter>(first, "manual")->requestMeter(false); // its screen asks
    auto* firstPeak = control<PeakMeter>(first, "peak");
    ASSERT_NE(nullptr, firstPeak);
    // Nodes that are not bound controls are passed over; the page counts as shown once each bound
    // one has a value.
    const auto allShown = [](const PanelPage& page) {
        for (const auto& entry : page.ids) {
            auto* bound = dynamic_cast<AC2GuiControl*>(entry.second);
            if (bound != nullptr && !bound->hasValue())
                return false;
        }
        return true;
    };
    // Every value has come, and the peak has fallen from the top to the level.
    ASSERT_TRUE(framesUntil([&] { return allShown(first) && firstPeak->getPeakValue() == -30.f; }))
        << shownOn(first);
    settle();
    // The reference the second page is held against, taken only after all values have arrived and
    // the peak has come to rest.
    const std::string shown = shownOn(first);
    // The unit's values, not the panel's.
    EXPECT_FLOAT_EQ(0.8f, control<AC2Meter>(first, "percent")->getFraction());
    // The steps -50 and -10 cut the meter into three equal parts. -20 fills the first and 30 of
    // the 40 dB of the second: (1 + 0.75) / 3, about 0.583. A plain linear scale would give 0.667.
    EXPECT_FLOAT_EQ((1.f + 30.f / 40.f) / 3.f, control<AC2Meter>(first, "segments")->getFraction());
    EXPECT_FLOAT_EQ(-30.f, firstPeak->getValue());
    // The caption is for filter 5 and the unit holds 3, so it must read LIVE and not the panel's
    // "5".
    EXPECT_STREQ("LIVE", control<AC2HWLFilterModeBMFloat>(first, "caption")->getString());
    // Each option pairs the unit's text with the one displayed, so "Inverted" appears as "I".
    EXPECT_EQ("I", control<KX9ComboBox>(first, "polarity")->getLabelText());

    const std::uint64_t mark = sim.receivedCount();
    const PanelPage second = load(controls, "Compressor");
    // No frames are run between building and comparing, so the values must come from the handles
    // the first page keeps alive. The second manual meter is not even asked for, yet must show
    // -45.
    EXPECT_EQ(shown, shownOn(second)) << "as made";
    auto* secondPeak = control<PeakMeter>(second, "peak");
    ASSERT_NE(nullptr, secondPeak);
    // shownOn() does not write the peak mark, so it is awaited separately.
    ASSERT_TRUE(framesUntil([&] { return secondPeak->getPeakValue() == -30.f; }));
    settle();
    EXPECT_EQ(shown, shownOn(second)) << "once the unit has answered";
    // Taking over a held value must not look like a user's change: the second page may not send a
    // single set command.
    EXPECT_TRUE(sets(mark).empty());
}

// The map needs neither an sv attribute nor an object name; it finds the wizard's variables
// itself.
TEST_F(FactoriesOnSim, TheMicrophoneMapFollowsTheWizardUnlessForced)
{
    const PanelPage& page = load(R"(<MicMap id="map" pos="10,10;8,8"/>)", "");
    auto* map = control<MicMap>(page, "map");
    ASSERT_NE(nullptr, map);
    ASSERT_NE(nullptr, map->micPositionControl());
    EXPECT_TRUE(framesUntil([&] { return map->micPosition() == 0 && map->measurementCount() == 3; }));
    sim.setValue(R"(\\Node\Wizard\SV\CurrentMicPosition)", "Three");
    // Positions count from zero, so "Three" is index 2.
    EXPECT_TRUE(framesUntil([&] { return map->micPosition() == 2; }));
}

TEST_F(FactoriesOnSim, GraphsBindUnderTheirObjectAndTakeTheAxesOfTheirName)
{
    // The equaliser and limiter graphs take the screen's object; the others none.
    struct Case {
        const char* element;
        const char* object;
        const char* expectedObject;
    };
    const Case cases[] = {
        {"GEQGraph", "StereoGEQ", "StereoGEQ"},
        {"PEQGraph", "RoomEQ", "RoomEQ"},
        {"LimiterGraph", "High Outputs Limiter", "High Outputs Limiter"},
        {"HWLGraph", "Hwl", ""},
        {"CrossoverGraph", "Crossover", ""},
        {"RTAGraph", "RTA", ""},
        {"CompressorGraph", "Compressor", ""},
    };
    // One page per case and nothing loaded before, so pages[i] belongs to cases[i]. The checks
    // after the loop rely on that order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        const PanelPage& page = load(std::string("<") + c.element + " id=\"graph\" pos=\"16,12;24,12\"/>", c.object);
        auto* graph = control<KX9Graph>(page, "graph");
        ASSERT_NE(nullptr, graph);
        EXPECT_EQ(c.expectedObject, graph->objectName());
        // 24 by 12 cells of 32 points make 768 by 384. The position is the centre: 16 * 32 = 512
        // across and 12 * 32 = 384 up, the middle of the stage.
        EXPECT_FLOAT_EQ(768.f, graph->getContentSize().width);
        EXPECT_FLOAT_EQ(384.f, graph->getContentSize().height);
        EXPECT_FLOAT_EQ(0.5f, graph->getAnchorPoint().x);
        EXPECT_FLOAT_EQ(512.f, graph->getPositionX());
        EXPECT_FLOAT_EQ(384.f, graph->getPositionY());
        EXPECT_FALSE(graph->axisLabels().empty()); // sized after the axes were set
    }
    // The loop only saw the common base class; these casts prove that each element name made its
    // own kind of graph.
    EXPECT_NE(nullptr, dynamic_cast<GEQGraph*>(pages[0].ids.at("graph")));
    EXPECT_NE(nullptr, dynamic_cast<PEQGraph*>(pages[1].ids.at("graph")));
    EXPECT_NE(nullptr, dynamic_cast<LimiterGraph*>(pages[2].ids.at("graph")));
    EXPECT_NE(nullptr, dynamic_cast<HWLGraph*>(pages[3].ids.at("graph")));
    EXPECT_NE(nullptr, dynamic_cast<CrossoverGraph*>(pages[4].ids.at("graph")));
    auto* rta = dynamic_cast<RTAGraph*>(pages[5].ids.at("graph"));
    ASSERT_NE(nullptr, rta);
    auto* compressor = dynamic_cast<CompressorGraph*>(pages[6].ids.at("graph"));
    ASSERT_NE(nullptr, compressor);

    // The analyser's last grid line is its right edge; the compressor's axes
    // are input and output level.
    EXPECT_EQ(22000.f, rta->xAxis.grid.back());
    EXPECT_EQ(1, rta->xAxis.isLog);
    EXPECT_EQ(0, compressor->xAxis.isLog);
    EXPECT_EQ(-60.f, compressor->yAxis.min);
    EXPECT_EQ(0.f, compressor->yAxis.max);
    EXPECT_EQ((std::vector<float>{-50.f, -30.f, -10.f}), compressor->xAxis.fineGrid);
    // The equaliser's grid ends at 20000 where the analyser's ends at 22000, so the two do not
    // share one axis setup.
    EXPECT_EQ(20000.f, dynamic_cast<KX9Graph*>(pages[1].ids.at("graph"))->xAxis.grid.back());

    // The room equaliser graph's bands are those of its object on the unit.
    EXPECT_TRUE(framesUntil([&] {
        // Fetched anew on each try, since the subscriptions may reach the unit some frames after
        // the graph was made. Any variable of the first band is enough.
        const std::vector<std::string> subscriptions = sim.subscriptions();
        return std::any_of(subscriptions.begin(), subscriptions.end(), [](const std::string& s) {
            return s.find(R"(\\Preset\RoomEQ\SV\Band_1_)") != std::string::npos;
        });
    }));

    // Names differing in case make nothing.
    const PanelPage& lower = load(R"(<peqGraph id="graph" pos="16,12;24,12"/>)", "RoomEQ");
    // The page itself is still made, as load() expects exactly one, but it holds no control.
    EXPECT_TRUE(lower.ids.empty());
}

} // namespace

// Bound controls made by the panel loader, against the simulated unit: paths
// under the screen's device object on the current unit, buttons that toggle
// or choose a value, and the bound combo box with its shown texts.

#include "tests/framework/HeadlessStage.h"
#include "tests/shell/UnitSimFixture.h"

#include "shell/PanelLoader.h"
#include "widgets/AC2Button.h"
#include "widgets/AC2ComboBox.h"
#include "widgets/AC2Layer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace kx9test;

namespace {

const std::string kSoftlane = R"(\\Preset\Compressor\SV\Softlane)";
const std::string kOnOff = R"(\\Preset\Compressor\SV\Compressor)";
const std::string kRunAll = R"(\\Node\Wizard\SV\WizardRunAll)";

class PanelOnSim : public UnitOnSim {
protected:
    PanelOnSim()
    {
        namespace fs = std::filesystem;
        fs::create_directories(dir.file("data/PanelXML/tablet"));
        fs::create_directory_symlink(fs::path(KX9_SOURCE_DIR) / "Resources" / "medium", dir.file("medium"));
        std::ofstream(dir.file("data/PanelXML/tablet/Compressor.xml")) << R"(<Settings gridX="32" gridY="24"/>
            <Panel>
              <Button id="threshold" isAC2="true" sv="Threshold" labelText="T" pos="4,4;3,2"/>
              <Button id="two" isAC2="true" sv="Softlane" onValue="2" labelText="2 dB" pos="10,4;3,2"/>
              <Button id="toggle" isAC2="true" sv="Compressor" labelText="On" pos="16,4;3,2"/>
              <ComboBox id="runAll" isAC2="true" sv="\\\Node\Wizard\SV\WizardRunAll" options="No;Single|Yes;All"
                        select="1" pos="20,10;6,1"/>
            </Panel>)";
        cocos2d::CCFileUtils::sharedFileUtils()->setResourceRoot(dir.file(""));
        std::vector<PanelPage> pages;
        PanelLoader::instance()->loadPanel("Compressor", &pages, "Compressor");
        EXPECT_EQ(1u, pages.size());
        page = pages.front();
        scene->addChild(page.layer);
    }
    ~PanelOnSim() override { page.layer->removeFromParent(); }

    // A tap in the middle of a control (window coordinates are y down).
    static void tap(cocos2d::CCNode* node)
    {
        const cocos2d::CCPoint centre = node->getParent()->convertToWorldSpace(node->getPosition());
        HeadlessStage::click(centre.x, 768.f - centre.y);
    }
    template <class Node>
    Node* control(const std::string& id) const
    {
        return dynamic_cast<Node*>(page.ids.at(id));
    }
    std::string unitsAtUnit(const std::string& path) { return sim.control({"value", path})[1]; }

    PanelPage page;
};

TEST_F(PanelOnSim, ARelativeStateVariableIsTheScreensObjectOnTheCurrentUnit)
{
    auto* button = control<AC2Button>("threshold");
    ASSERT_NE(nullptr, button);
    EXPECT_EQ("\\\\" + sim.address() + R"(\Preset\Compressor\SV\Threshold)",
              button->getControlSV()->getPath().toString(false, true));
}

TEST_F(PanelOnSim, AButtonWithAnOnValueAlwaysSendsItAndIsOnWhileTheUnitHoldsIt)
{
    auto* two = control<AC2Button>("two");
    ASSERT_NE(nullptr, two);
    ASSERT_TRUE(framesUntil([&] { return two->hasValue(); }));
    EXPECT_FALSE(two->isOn()); // the unit holds 3
    tap(two);
    ASSERT_TRUE(framesUntil([&] { return two->isOn(); }));
    EXPECT_EQ("2", unitsAtUnit(kSoftlane));
    tap(two); // on already: it sends 2 again, and stays on
    settle();
    EXPECT_TRUE(two->isOn());
    EXPECT_EQ("2", unitsAtUnit(kSoftlane));
    sim.setValue(kSoftlane, "5");
    ASSERT_TRUE(framesUntil([&] { return !two->isOn(); }));
}

TEST_F(PanelOnSim, AButtonWithoutAnOnValueTogglesBetweenOneAndZero)
{
    auto* toggle = control<AC2Button>("toggle");
    ASSERT_NE(nullptr, toggle);
    ASSERT_TRUE(framesUntil([&] { return toggle->isOn(); })); // the compressor is on
    tap(toggle);
    ASSERT_TRUE(framesUntil([&] { return !toggle->isOn(); }));
    EXPECT_EQ("Off", sim.value(kOnOff));
    tap(toggle);
    ASSERT_TRUE(framesUntil([&] { return toggle->isOn(); }));
    EXPECT_EQ("On", sim.value(kOnOff));
}

TEST_F(PanelOnSim, ABoundComboBoxExchangesKeysAndShowsTheirTexts)
{
    auto* box = control<AC2ComboBox>("runAll");
    ASSERT_NE(nullptr, box);
    // "select" chose the second entry; the unit's "No" shows as the first.
    ASSERT_TRUE(framesUntil([&] { return box->hasValue(); }));
    EXPECT_EQ("Single", box->getLabelText());
    static_cast<KX9ComboBox*>(box)->setValue("Yes"); // the user chooses "All"
    ASSERT_TRUE(framesUntil([&] { return sim.value(kRunAll) == "Yes"; }));
    // Shown once the unit reports it (a report of the old value may come first).
    EXPECT_TRUE(framesUntil([&] { return box->getLabelText() == "All"; }));
    sim.setValue(kRunAll, "Maybe"); // no key: the value shows itself
    ASSERT_TRUE(framesUntil([&] { return box->getLabelText() == "Maybe"; }));
}

} // namespace

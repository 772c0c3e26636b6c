// The equipment chooser fed as the wizard screen feeds it, from the
// simulated unit: the enumeration names of a choice value, read through a
// bound text control, become the rows, and the unit's current value selects
// its row, also after the unit's value changes.

#include "tests/device/FramePoll.h"
#include "tests/framework/HeadlessStage.h"
#include "tests/sim/SimUnit.h"
#include "tests/widgets/OfflineUnit.h"
#include "tests/widgets/TableTestKit.h"
#include "tests/widgets/TestControls.h"

#include "widgets/EquipmentChooser.h"

#include "device/ControllerManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace kx9test;

namespace {

const std::string kMainSpeaker = R"(\\Node\SetupWizardCurrentChoices\SV\MainSpeaker)";

TEST(ChooserOnSim, TheUnitsSpeakerChoicesBecomeRowsAndItsValueSelectsOne)
{
    SimOptions options;
    options.discoveryPort = -1;
    SimUnit sim(options);
    Crossroads::ControllerManager manager;
    manager.setChangeCallback([] {});
    CommittedResources resources;
    HeadlessStage stage;

    TestLabel* choice = TestLabel::create();
    stage.scene()->addChild(choice);
    choice->bindString(&manager, onNode(sim.address(), kMainSpeaker), 0);
    choice->requestEnumList();
    std::vector<std::string> names;
    ASSERT_TRUE(pollUntil(manager, [&] {
        choice->getEnumNames(names);
        return choice->hasValue() && !names.empty();
    }));
    ASSERT_EQ(5u, names.size());

    EquipmentChooser* chooser = EquipmentChooser::create(cocos2d::CCSize(800, 400));
    stage.scene()->addChild(chooser);
    chooser->setKind(EquipmentChooser::kSpeakers);
    for (const auto& name : names)
        chooser->addEquipmentFile(name);
    chooser->update(0);
    chooser->selectDefinition(EquipmentDefinitionBase("", "", "", choice->value()));
    EXPECT_EQ(choice->value(), chooser->selectedName());
    EXPECT_EQ("TX12", chooser->shownRows().selectedEquipmentDefinition().model);
    EXPECT_EQ("Not Listed???", chooser->shownRows().equipmentDefinitionAt(0).brand);
    EXPECT_EQ(std::set<std::string>({"Northfold", "Tessaline"}), chooser->brandNames());

    // The unit's value changes (another desk, or the unit itself): the page
    // selects the new value's row, in the brand the user narrowed to.
    chooser->applyBrandFilter("Northfold");
    chooser->update(0);
    ASSERT_EQ(2u, chooser->shownRows().size());
    sim.setValue(kMainSpeaker, names[3]);
    ASSERT_TRUE(pollUntil(manager, [&] { return choice->value() == names[3]; }));
    chooser->selectDefinition(EquipmentDefinitionBase("", "", "", choice->value()));
    EXPECT_EQ(1, chooser->shownRows().selectedIndex());
    EXPECT_EQ("NF210", chooser->shownRows().selectedEquipmentDefinition().model);
    EXPECT_EQ(names[3], chooser->selectedName());

    stage.scene()->removeAllChildren();
    HeadlessStage::tick();
    manager.stopAll();
}

} // namespace

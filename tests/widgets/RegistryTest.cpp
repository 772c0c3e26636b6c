// The control registry and the refresh that walks it, against an offline unit.

#include "tests/widgets/OfflineUnit.h"
#include "tests/widgets/TestControls.h"

#include "widgets/AC2GuiAttribute.h"
#include "widgets/MakeControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace kx9test;

namespace {

using Registry = OfflineUnit;

ControlRegistry& registry()
{
    return AC2GuiControl::controlRegistry();
}

void refreshAll()
{
    // The node it is called on does not matter.
    AC2GuiSVString().refreshControls();
}

TEST_F(Registry, RefreshReenablesAndResubscribesWhatTheStandardBindsRegistered)
{
    refreshAll(); // empty: nothing happens
    RecordingControl units;
    AC2GuiSVString text;
    AC2GuiAttribute attribute;
    RecordingControl unregistered;
    units.bindUnits(&manager, path(kThreshold), 0);
    text.bindString(&manager, path(kPresetName), 0);
    attribute.bindAttribute(&manager, path(kVersion));
    unregistered.bindUnits(&manager, path(kGain), 0);
    unregistered.unregisterControl();
    EXPECT_EQ(2u, registry().size());
    EXPECT_EQ(0u, registry().count(&attribute));
    answerThreshold();
    answer(protocolLine("subr", kPresetName + "\\*", {"Main Hall"}));
    answer(protocolLine("subr", kVersion + "\\*", {"2.1.4"}));
    answerSubscribed(kGain, "0.0 dB", "0", "0");
    for (const std::string& svPath : {kThreshold, kPresetName, kGain})
        answer(protocolLine("set", svPath + "\\Enabled", {"false"})); // the unit disables them
    answer(protocolLine("unsub", kVersion + "\\*"));                   // an attribute has no "\Enabled"
    EXPECT_FALSE(attribute.isEnabled());
    EXPECT_FALSE(units.isEnabled());
    sent();
    units.calls.clear();

    refreshAll();
    // The handle's flags are applied after the refresh enabled the control:
    // "enabled" says no, "available" (last) says yes.
    EXPECT_EQ((Lines{"enabled 0", "available 1", "value -20"}), units.calls);
    EXPECT_TRUE(units.isEnabled());
    EXPECT_TRUE(text.isEnabled());
    EXPECT_EQ("Main Hall", text.value());
    EXPECT_FALSE(attribute.isEnabled());
    EXPECT_FALSE(unregistered.isEnabled());
    EXPECT_EQ((Lines{protocolLine("unsub", kThreshold + "\\*"), protocolLine("sub", kThreshold + "\\*"),
                     protocolLine("sub", kPresetName + "\\$")}),
              sent());
}

TEST_F(Registry, RefreshAfterTheUnitDroppedThePathWaitsForItsAnswer)
{
    RecordingControl units;
    units.bindUnits(&manager, path(kThreshold), 0);
    answerThreshold();
    answer(protocolLine("unsub", kThreshold + "\\*")); // neither enabled nor available
    sent();
    units.calls.clear();

    refreshAll();
    EXPECT_EQ((Lines{"enabled 0", "available 0"}), units.calls);
    EXPECT_FALSE(units.isEnabled());
    EXPECT_EQ(Lines{protocolLine("sub", kThreshold + "\\*")}, sent());
    answerSubscribed(kThreshold, "-21.0 dB", "-21", "65");
    EXPECT_TRUE(units.isEnabled());
    EXPECT_EQ(-21.f, units.value());
}

TEST_F(Registry, ControlBoundTwiceLeavesItCompletelyAndItsFirstBindingGoesAtOnce)
{
    {
        RecordingControl control;
        control.bindUnits(&manager, path(kThreshold), 0);
        control.bindUnits(&manager, path(kThreshold), 0);
        EXPECT_EQ(2u, registry().count(&control));
        // The first binding was withdrawn when the second took its place.
        EXPECT_EQ((Lines{protocolLine("sub", kThreshold + "\\*"), protocolLine("unsub", kThreshold + "\\*"),
                         protocolLine("sub", kThreshold + "\\*")}),
                  sent());
        answerThreshold();
        EXPECT_EQ((Lines{"available 1", "enabled 1", "value -20"}), control.calls);
    }
    EXPECT_TRUE(registry().empty());
    EXPECT_EQ(Lines{protocolLine("unsub", kThreshold + "\\*")}, sent());
    answerSubscribed(kThreshold, "-22.0 dB", "-22", "63.333333"); // nobody listens any more
}

TEST_F(Registry, AControlDestroyedDuringTheWalkIsSkipped)
{
    // Walked in this order: the dropper, the victim, the last control.
    bool armed = false;
    std::unique_ptr<RecordingControl> victim;
    auto dropper = makeControl<AC2GuiSVUnits<float>>(
        &manager, path(kThreshold),
        [&](float) {
            if (armed)
                victim.reset(); // its owner lets it go on seeing the value
        },
        0);
    victim = std::make_unique<RecordingControl>();
    victim->bindUnits(&manager, path(kRatio), 0);
    RecordingControl last;
    last.bindUnits(&manager, path(kGain), 0);
    answerThreshold();
    answerSubscribed(kRatio, "4.0:1", "4", "15.789474");
    answerSubscribed(kGain, "0.0 dB", "0", "0");
    last.calls.clear();

    armed = true;
    refreshAll(); // the dropper's refresh delivers its stored value at once
    EXPECT_EQ(nullptr, victim);
    EXPECT_EQ((Lines{"enabled 1", "available 1", "value 0"}), last.calls);
    EXPECT_EQ(2u, registry().size());
}

} // namespace

// The unit record as a table row and the process-wide current unit.

#include "widgets/DeviceDefinition.h"
#include "widgets/ShellContext.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Pins down how a unit record behaves as a table row and as the process-wide current unit. The row
// tests check which fields count in a comparison and which flags survive an assignment. The
// current-unit and shell tests work on state shared by the whole process: a record once set stays
// for later tests, while the installed shell is taken out again at the end.
DeviceDefinition unit(const std::string& name, const std::string& address)
{
    return DeviceDefinition(DeviceDefinition::kDiscovered, name, address, DeviceDefinition::kNoMac, "1.2.3.4");
}

TEST(DeviceDefinition, EqualityIgnoresRowFlagsAndSameAddressIgnoresTexts)
{
    DeviceDefinition a = unit("Stage Left", "10.0.0.5");
    DeviceDefinition b = a;
    b.selected = true;
    b.redraw = true;
    EXPECT_EQ(a, b);

    const DeviceDefinition renamed = unit("Stage Right", "10.0.0.5");
    EXPECT_TRUE(a.sameAddress(renamed));
    EXPECT_NE(a, renamed);

    DeviceDefinition byHand = a;
    byHand.kind = DeviceDefinition::kEnteredByHand;
    EXPECT_NE(a, byHand);
}

TEST(DeviceDefinition, AssignmentQueuesRedrawAndKeepsSelectionAndMark)
{
    DeviceDefinition row = unit("Old", "10.0.0.1");
    row.selected = true;
    row.marked = true;
    // Assignment takes over the texts but leaves the row's own selection and mark, so refilling a
    // table row does not lose what the user picked.
    row = unit("New", "10.0.0.2");
    EXPECT_TRUE(row.redraw);
    EXPECT_TRUE(row.isSelected());
    EXPECT_TRUE(row.isMarked());
    EXPECT_EQ(row.instanceName, "New");
    EXPECT_EQ(row.address, "10.0.0.2");

    DeviceDefinition copy(row); // copy construction copies the flags
    EXPECT_TRUE(copy.isSelected());

    row.clear();
    EXPECT_EQ(row, DeviceDefinition());
    EXPECT_FALSE(row.isSelected() || row.isMarked() || row.redraw);
    EXPECT_EQ(row.kind, DeviceDefinition::kNone);
}

TEST(CurrentDevice, EmptyBeforeTheFirstLoginThenTheLoggedInUnit)
{
    // Holds only while nothing in this process has set a current unit, so this test must run
    // before the one below.
    EXPECT_EQ(currentNodePath(), "");
    setCurrentDevice(unit("FOH", "192.168.1.20"));
    EXPECT_EQ(currentNodePath(), "192.168.1.20");
    EXPECT_EQ(currentDeviceName(), "FOH");
    EXPECT_EQ(currentFirmwareVersionText(), "1.2.3.4");
    EXPECT_EQ(currentDevice().kind, DeviceDefinition::kDiscovered);
}

// A firmware worker reads the record while a login writes it: every read is
// one whole record, never half of each.
TEST(CurrentDevice, ReaderOnAnotherThreadSeesWholeRecords)
{
    // The two records differ in both name and address, so a mix of them would equal neither.
    const DeviceDefinition a = unit("Alpha unit with a long name", "10.0.0.1");
    const DeviceDefinition b = unit("B", "172.16.254.254");
    setCurrentDevice(a);
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i)
            setCurrentDevice(i % 2 ? a : b);
    });
    for (int i = 0; i < 20000; ++i) {
        const DeviceDefinition seen = currentDevice();
        ASSERT_TRUE(seen == a || seen == b);
    }
    writer.join();
}

TEST(ShellContext, DefaultsUntilTheShellInstallsItsOwn)
{
    EXPECT_EQ(shellContext().deviceKind(), 1);
    EXPECT_EQ(shellContext().outputConfig(), 0);

    struct Room : ShellContext {
        int menuState() const override { return 8; }
        int menuSubState() const override { return 4; }
    } room;
    setShellContext(&room);
    EXPECT_EQ(shellContext().menuState(), 8);
    EXPECT_EQ(shellContext().menuSubState(), 4);
    EXPECT_EQ(shellContext().deviceKind(), 1);
    // The room lives on this function's stack and must be uninstalled before it goes. With null,
    // the defaults answer again, so the menu state drops from 8 to 0.
    setShellContext(nullptr);
    EXPECT_EQ(shellContext().menuState(), 0);
}

} // namespace

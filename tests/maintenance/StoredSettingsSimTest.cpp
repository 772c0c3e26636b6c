// The utilities screen over a settings file that holds a 5 MB proxy address,
// as the program meets it at its start: the network settings are read once
// per process, so this program holds this test alone. The address is ignored
// with a diagnostic and the screen shows and keeps the default; a text longer
// than a setting may hold is not kept from the screen either.

#include "tests/shell/UnitSimFixture.h"

#include "maintenance/UtilitiesLayer.h"
#include "proj.linux/ProgramWiring.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9TextBox.h"
#include "wizard/NetworkSettings.h"

#include "framework/CCUserDefault.h"

#include <gtest/gtest.h>

#include <string>

using namespace kx9test;
using cocos2d::CCUserDefault;

namespace {

class StoredSettings : public UnitOnSim {
protected:
    StoredSettings() : UnitOnSim(services()) {}
    ~StoredSettings() override { stage->show(3); }

    static ShellServices services()
    {
        ShellServices s;
        s.createScreen = &createScreen;
        return s;
    }
    template <class Kind>
    static Kind* control(const char* id)
    {
        const auto& controls = ControlLayer::controlsByName();
        const auto it = controls.find(id);
        return it != controls.end() ? dynamic_cast<Kind*>(it->second) : nullptr;
    }
};

TEST_F(StoredSettings, AHugeProxyAddressInTheSettingsFileIsIgnored)
{
    // The settings file as an earlier run (or anything else) left it.
    const std::string huge(5 * 1024 * 1024, '1');
    CCUserDefault* store = CCUserDefault::sharedUserDefault();
    store->setStringForKey("ProxyIP", huge);
    store->setStringForKey("ProxyPort", "3128");
    store->setBoolForKey("ProxyEnable", true);
    CCUserDefault::purgeSharedUserDefault(); // read again, as at a start

    testing::internal::CaptureStderr();
    stage->show(5);
    const std::string diagnostic = testing::internal::GetCapturedStderr();
    ASSERT_NE(nullptr, dynamic_cast<UtilitiesLayer*>(scene->currentLayer()));
    EXPECT_NE(std::string::npos, diagnostic.find("\"ProxyIP\"")) << diagnostic;
    auto* address = control<KX9TextBox>("ProxyIP");
    auto* port = control<KX9TextBox>("ProxyPort");
    ASSERT_NE(nullptr, address);
    ASSERT_NE(nullptr, port);
    EXPECT_EQ("", address->getString());
    EXPECT_EQ("3128", port->getString());
    EXPECT_TRUE(control<KX9ControlButton>("ProxyEnable")->isSelected());
    EXPECT_EQ("", NetworkSettings::instance().values().ProxyIP);

    // A text too long for a setting, ended in its box: the box shows the
    // stored text again and nothing is written.
    ASSERT_TRUE(port->attachWithIME());
    const std::string typed(NetworkSettings::kMaxTextLength + 1, '9');
    port->setString(typed);
    port->insertText("\n", 1);
    EXPECT_EQ("3128", port->getString());
    EXPECT_EQ("3128", NetworkSettings::instance().values().ProxyPort);
    port->detachWithIME();

    // The next change writes the default over the huge address.
    address->attachWithIME();
    address->insertText("proxy.lan", 9);
    address->insertText("\n", 1);
    EXPECT_EQ("proxy.lan", CCUserDefault::sharedUserDefault()->getStringForKey("ProxyIP", ""));
    EXPECT_EQ("3128", CCUserDefault::sharedUserDefault()->getStringForKey("ProxyPort", ""));
}

} // namespace

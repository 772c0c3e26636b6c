#pragma once

// The module screens as the program shows them: the main scene, its screens
// made by the program's own table (createScreen) from the shipped panel
// files, the simulated unit on loopback as the connected unit. The test
// switches screens through the menu state and sub-state, sets the unit's
// output configuration through the scene's own configuration handler, and
// reads what the unit received.

#include "tests/shell/UnitSimFixture.h"
#include "tests/widgets/OfflineUnit.h"
#include "tests/widgets/WidgetStage.h"

#include "proj.linux/ProgramWiring.h"
#include "screens/ControlLayer.h"
#include "widgets/AC2GuiControl.h"

#include "device/ControllerManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx9test {

inline ShellServices moduleScreenServices()
{
    ShellServices services;
    services.createScreen = &createScreen;
    return services;
}

class ModuleScreenOnSim : public UnitOnSim {
protected:
    ModuleScreenOnSim() : UnitOnSim(moduleScreenServices()) {}
    ~ModuleScreenOnSim() override
    {
        stage->show(MainScene::kHomeScreen); // the screen lets go of its bindings while the unit is there
    }

    // Shows a screen (a wizard screen at its page) and lets the unit's first answers arrive.
    void open(int menuState, int subState = 0, int wizardPage = 0)
    {
        stage->show(menuState, subState, wizardPage);
        framesFor(std::chrono::milliseconds(150));
    }
    // The screen shown, as its class.
    template <class Screen>
    Screen* screen() const
    {
        return dynamic_cast<Screen*>(scene->currentLayer());
    }
    // A named control of the shown page, as its kind (null when missing or another kind).
    template <class Node>
    static Node* control(const std::string& id)
    {
        const auto it = ControlLayer::controlsByName().find(id);
        return it == ControlLayer::controlsByName().end() ? nullptr : dynamic_cast<Node*>(it->second);
    }
    // The state variable (path without node) a bound control follows.
    static std::string boundTo(const std::string& id)
    {
        auto* bound = control<AC2GuiControl>(id);
        if (bound == nullptr || bound->getControlSV() == nullptr)
            return "(unbound " + id + ")";
        return bound->getControlSV()->getPath().toString(false, false);
    }
    // A tap in the middle of a node.
    static void tap(cocos2d::CCNode* node)
    {
        ASSERT_NE(nullptr, node);
        const cocos2d::CCPoint centre = node->getParent()->convertToWorldSpace(node->getPosition());
        pressAt(centre.x, centre.y);
        releaseAt(centre.x, centre.y);
    }

    // The unit's configuration with the crossover's band count and mono sub
    // replaced, handed to the scene as if the unit had reported it.
    void loadOutputConfig(int bands, int monoSub)
    {
        std::string config = sim.value(R"(\\Node\Wizard\SV\LoadedConfigString)");
        const std::string shipped = "NumBands,3,MonoSub,0";
        const std::size_t at = config.find(shipped);
        ASSERT_NE(std::string::npos, at);
        config.replace(at, shipped.size(),
                       "NumBands," + std::to_string(bands) + ",MonoSub," + std::to_string(monoSub));
        scene->onLoadedConfig(config);
    }
    // The output configuration (1 to 5) from its band count and mono sub.
    void loadOutputConfig(int outputConfig)
    {
        static const int bands[] = {0, 1, 1, 2, 2, 3};
        static const int monoSub[] = {0, 0, 1, 0, 1, 0};
        loadOutputConfig(bands[outputConfig], monoSub[outputConfig]);
        ASSERT_EQ(outputConfig, scene->outputConfig());
    }

    // The protocol path of a module state variable, without node.
    static std::string svPath(const std::string& object, const std::string& stateVariable)
    {
        return "\\\\Preset\\" + object + "\\SV\\" + stateVariable;
    }
    // The lines the unit received since `from` that start with `word` and a blank.
    std::vector<std::string> receivedWith(const std::string& word, std::uint64_t from)
    {
        std::vector<std::string> out;
        for (const std::string& line : received(from)) {
            if (line.compare(0, word.size() + 1, word + " ") == 0)
                out.push_back(line);
        }
        return out;
    }
    bool unitReceived(const std::string& line, std::uint64_t from)
    {
        for (const std::string& got : received(from)) {
            if (got == line)
                return true;
        }
        return false;
    }
};

} // namespace kx9test

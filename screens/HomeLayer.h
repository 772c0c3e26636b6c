#pragma once

// Screen 3: the signal flow of the connected unit, one block per processing
// module from the inputs to the high, mid and low outputs. A touch on a block
// opens the module's screen (with the right variant); the picture follows the
// unit's topology, and each module block shows an "On" or "Off" node that
// follows the module's state on the unit. When the firmware check after a
// login finds a newer firmware, the screen offers the utilities screen.
//
// Panel "Home": the block nodes of blockNames, the module state nodes of
// HomeModule::table, and "Content" (everything that depends on the
// topology), "InputStereo", "InputMono", "HighGroup", "MidGroup",
// "LowGroup", "LowLinesStereo", "LowLinesMono", "LowLabelsStereo" and
// "LowLabelsMono".
//
// Threads: main thread only, except updateNeeded (the firmware service's
// worker), which only leaves the answer for the next update.

#include "screens/ControlLayer.h"
#include "shell/FirmwareOfferListener.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Crossroads {
class GuiSV;
class GuiSVCallback;
} // namespace Crossroads
class KX9Dialog;

class HomeLayer : public ControlLayer, public FirmwareOfferListener {
public:
    enum { kFirmwareOkTag = 10000, kFirmwareCancelTag = 10001 };

    // What a touch on block i opens: the sub-state to set first (kKeepSubState:
    // none) and the screen.
    struct Block {
        const char* node;
        int subState;
        int menuState;
    };
    static constexpr int kKeepSubState = -1;
    static const std::vector<Block>& blocks();

    static HomeLayer* create();
    HomeLayer();
    ~HomeLayer() override;

    const char* title() override;
    const char* panelName() override;
    void buildControls() override;
    void onExitScreen() override;
    // Topology, module states and a pending firmware offer.
    void update(float dt) override;

    // Binds every module state; a new configuration binds them afresh.
    void subscribeModuleStates();
    void resubscribeModuleStates() override;
    void refreshModuleNodes();
    // The configuration has given the GEQ, input and output topology.
    static bool topologyKnown();
    // A module state reported by the unit (any text but "Off" is on).
    static void onModuleStateChanged(const Crossroads::GuiSV& sv, int aspect);

    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

    // FirmwareOfferListener: from the worker thread.
    void updateNeeded(bool available, std::string imageUrl) override;
    // "OK" opens the utilities screen, where the update runs; both hide the dialog.
    void onFirmwareDialogButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);

    const std::vector<std::string>& blockNames() const { return blockNames_; }
    int touchedIndex() const { return touchedIndex_; }
    KX9Dialog* firmwareDialog() const { return firmwareDialog_; }
    std::size_t moduleSubscriptions() const { return moduleHandles_.size(); }

private:
    cocos2d::CCNode* named(const std::string& name) const;
    // The block under the touch: it and every ancestor visible, the touch
    // within its box. -1 for none.
    int blockAt(cocos2d::CCTouch* touch) const;
    bool touchInside(cocos2d::CCNode* node, cocos2d::CCTouch* touch) const;
    void applyTopology();

    std::vector<std::string> blockNames_;
    int touchedIndex_ = -1;
    // One subscription per module state; each keeps its handle alive and is
    // withdrawn when the screen goes.
    std::vector<std::unique_ptr<Crossroads::GuiSVCallback>> moduleHandles_;
    KX9Dialog* firmwareDialog_ = nullptr; // a child
    std::shared_ptr<void> firmwareWatch_;
    std::atomic<bool> offerPending_{false};
};

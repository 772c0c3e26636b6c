/*
 * Binds a text value to the unit's FilterMode variable, whose callback rewrites the title label,
 * and gives both clear buttons one handler that tells them apart by tag. All of this is set up in
 * buildControls.
 */
#include "screens/HWLLayer.h"

#include "shell/ValueWaiter.h"
#include "widgets/DeviceDefinition.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/MakeControl.h"

#include "device/ControllerManager.h"
#include "device/NetPath.h"
#include "framework/CCLabelBMFont.h"

HWLLayer::HWLLayer() = default;

HWLLayer::~HWLLayer() = default;

void HWLLayer::buildControls()
{
    setTouchEnabled(true);
    Crossroads::NetPath path;
    path.setNode(currentNodePath()).withVirtualDevice("Preset").withObject("Hwl").withStateVariable("FilterMode");
    // The callback captures this, so the binding must not outlive the screen; filterMode_ owns it
    // and is destroyed with the layer.
    filterMode_ = makeControl<AC2GuiSVString>(Crossroads::ControllerManager::instance(), path,
                                              [this](std::string mode) { onFilterMode(mode); }, 0);
    bindButton("ClearLiveButton", kClearLive, cccontrol_selector(HWLLayer::onClearButton));
    bindButton("ClearAllButton", kClearAll, cccontrol_selector(HWLLayer::onClearButton));
}

void HWLLayer::onFilterMode(const std::string& mode)
{
    const auto it = controlsByName().find("title");
    // The text is rebuilt from title() each time, so an earlier mode is replaced and not appended
    // to. A missing label skips the change.
    if (auto* label = it != controlsByName().end() ? dynamic_cast<cocos2d::CCLabelBMFont*>(it->second) : nullptr)
        label->setString((std::string(title()) + " (" + mode + " mode)").c_str());
}

void HWLLayer::onClearButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event)
{
    (void)event;
    auto* button = dynamic_cast<KX9ControlButton*>(sender);
    if (button == nullptr)
        return;
    if (button->getTag() == kClearLive)
        ValueWaiter::setAndWait("Preset;Hwl;ClearLive", "1", nullptr);
    else if (button->getTag() == kClearAll)
        ValueWaiter::setAndWait("Preset;Hwl;ClearAll", "1", nullptr);
}

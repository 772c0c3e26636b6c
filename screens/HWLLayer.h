#pragma once

// The Howl Guard screen (menu state 10): the unit's feedback suppression.
// The panel "HWL" binds its controls, the HWLGraph of the filters included,
// to the object "Hwl" itself; the screen adds the filter mode to the title
// and the two buttons that clear the live filters or all of them (each keeps
// writing "1" through the value waiter until the unit reports it).
//
// Threads: main thread only.

#include "screens/ControlLayer.h"

#include "widgets/AC2GuiSVString.h"

#include <memory>
#include <string>

class HWLLayer : public ControlLayer {
public:
    enum ButtonTag { kClearLive = 1, kClearAll = 2 };

    CREATE_FUNC(HWLLayer);
    HWLLayer();
    ~HWLLayer() override;

    const char* title() override { return "Howl Guard"; }
    const char* panelName() override { return "HWL"; }
    std::string objectName() override { return "Hwl"; }
    void buildControls() override;

    // The unit reported a filter mode: the "title" label reads
    // "Howl Guard (<mode> mode)".
    void onFilterMode(const std::string& mode);
    void onClearButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);

    const AC2GuiSVString* filterModeValue() const { return filterMode_.get(); }

private:
    // Bound from the build until the screen goes.
    std::unique_ptr<AC2GuiSVString> filterMode_;
};

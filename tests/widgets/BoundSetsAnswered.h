#pragma once

// Whether the unit has answered every "set" the bound controls sent, and
// every value held back behind an answer (it goes out once the answer is in).
// The simulated unit logs a line before it answers it: once this holds, each
// set a control made is in the unit's log and no later one is on its way.
//
// Threads: the main thread, which polls the controller manager.

#include "widgets/AC2GuiControl.h"
#include "widgets/ControlRegistry.h"
#include "widgets/ControlSV.h"

#include "device/ControllerManager.h"
#include "device/CrossroadsConsoleGuiSV.h"

#include <mutex>

namespace kx9test {

inline bool boundSetsAnswered(Crossroads::ControllerManager& manager)
{
    const std::lock_guard<std::recursive_mutex> lock(manager.mutex()); // the handles' records
    bool answered = true;
    AC2GuiControl::controlRegistry().forEach([&](AC2GuiControl* control) {
        ControlSV* binding = control->getControlSV();
        auto* handle =
            binding == nullptr ? nullptr : dynamic_cast<Crossroads::CrossroadsConsoleGuiSV*>(binding->getSV());
        if (handle == nullptr)
            return;
        for (int aspect = Crossroads::SV_ASPECT_STRING; aspect <= Crossroads::SV_ASPECT_RAW; ++aspect) {
            const Crossroads::AspectRecord& r = handle->record(aspect);
            answered = answered && !r.setInFlight && !r.hasParked;
        }
    });
    return answered;
}

} // namespace kx9test

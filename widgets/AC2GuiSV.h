#pragma once

// Marks the bound values that have no widget (AC2GuiSVT and its classes), so
// that code holding an AC2GuiControl can tell them from widgets.
class AC2GuiSV {
protected:
    // Not deleted through the marker.
    ~AC2GuiSV() = default;
};

#pragma once

// The control factories of the panel loader, one per element name, looked up
// in table order by exact (case-sensitive) name. A name that is not in the
// table makes nothing, like "Blank", which only takes space in a row or
// column.
//
// Kinds made so far: "Group", "Blank", "TextBox", "Button", "Image", the plain
// "Label" and "HWLFilterMode", "EquipmentChooser", "FilterTable",
// "TuningsTable" and "ComboBox". The kinds whose widgets or graphs are still
// to come join the table with them: "Meter", "PeakMeter", "Slider",
// "CompRatioSlider", "KnobAdjust", "MicMap", the bound forms of "Label" and
// "HWLFilterMode" ("isAC2"), and the graphs "GEQGraph", "PEQGraph",
// "HWLGraph", "CrossoverGraph", "RTAGraph", "LimiterGraph" and
// "CompressorGraph" with their axis presets. Until then such an element makes
// nothing and its id is not recorded (one line on standard error says so).
//
// Threads: main thread only.

#include <cstddef>

namespace cocos2d {
class CCNode;
}
class PanelElement;

class PanelFactories {
public:
    // Returns the new node (autoreleased), or null when nothing is made.
    using Make = cocos2d::CCNode* (*)(const PanelElement& element);
    struct Entry {
        const char* name;
        Make make;
    };

    // The entry of that element name, or null.
    static const Entry* find(const char* name);
    static const Entry* begin();
    static const Entry* end();

    static cocos2d::CCNode* makeGroup(const PanelElement& element);
    static cocos2d::CCNode* makeBlank(const PanelElement& element);
    static cocos2d::CCNode* makeImage(const PanelElement& element);
    static cocos2d::CCNode* makeLabel(const PanelElement& element);
    static cocos2d::CCNode* makeTextBox(const PanelElement& element);
    static cocos2d::CCNode* makeButton(const PanelElement& element);
    static cocos2d::CCNode* makeComboBox(const PanelElement& element);
    static cocos2d::CCNode* makeEquipmentChooser(const PanelElement& element);
    static cocos2d::CCNode* makeFilterTable(const PanelElement& element);
    static cocos2d::CCNode* makeTuningsTable(const PanelElement& element);
};

#pragma once

// The control factories of the panel loader, one per element name, looked up
// in table order by exact (case-sensitive) name. A name that is not in the
// table makes nothing, like "Blank", which only takes space in a row or
// column.
//
// Kinds: "Group", "Blank", "TextBox", "Button", "Image", "Label",
// "HWLFilterMode", "Meter", "PeakMeter", "Slider", "CompRatioSlider", the
// seven graphs ("GEQGraph", "PEQGraph", "HWLGraph", "CrossoverGraph",
// "RTAGraph", "LimiterGraph", "CompressorGraph", each with the axis preset of
// its name), "EquipmentChooser", "FilterTable", "TuningsTable", "KnobAdjust",
// "MicMap" and "ComboBox". With "isAC2" "true" the buttons, labels, meters,
// sliders and combo boxes are bound to the state variable of "sv"; a
// "PeakMeter" exists only in that form.
//
// A bound meter or peak meter refuses an impossible range (a minimum above
// its maximum) with AC2Exception, which leaves the panel's load.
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
    static cocos2d::CCNode* makeMeter(const PanelElement& element);
    static cocos2d::CCNode* makePeakMeter(const PanelElement& element);
    static cocos2d::CCNode* makeSlider(const PanelElement& element);
    static cocos2d::CCNode* makeGraph(const PanelElement& element);
    static cocos2d::CCNode* makeKnobAdjust(const PanelElement& element);
    static cocos2d::CCNode* makeMicMap(const PanelElement& element);
    static cocos2d::CCNode* makeEquipmentChooser(const PanelElement& element);
    static cocos2d::CCNode* makeFilterTable(const PanelElement& element);
    static cocos2d::CCNode* makeTuningsTable(const PanelElement& element);
};

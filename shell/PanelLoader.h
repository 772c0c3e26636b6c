#pragma once

// Builds a screen's pages from its panel-layout file and keeps the display
// facts the whole program shares: the layout kind, the design size, and the
// grid and named settings of the panel last loaded.
//
// Files: "PanelXML/tablet/<name>.xml" (layout kind 1) or
// "PanelXML/mobile/<name>.xml", found through the resource search paths.
// Top-level elements: "Settings" (the first one counts: "gridX", "gridY" and
// any named settings), "Panel" (one page each, in order) and "Include" (the
// top-level elements of another panel file, at any depth; expanded first).
// A file without "Settings" (a missing file too) gets the pages of the
// fallback panel "404" first, laid out on the fallback's grid.
//
// Positions, sizes and automatic rows and columns: resolveRect and
// autoLayout. Each control element is made by the factory of its name
// (PanelFactories); createControl reads what every control shares.
//
// An element that names a state variable ("sv") is bound to it, or the load
// says which element it leaves unbound and why (no isAC2 "true", a kind that
// never binds, an element that makes nothing, an "sv" that names no state
// variable on the screen): once per element on standard error, and in
// unboundElements for the panel last loaded.
//
// Threads: main thread only.

#include "shell/PanelPage.h"

#include "framework/CCGeometry.h"
#include "framework/ccTypes.h"

#include <map>
#include <string>
#include <vector>

namespace cocos2d {
class CCNode;
class CCSprite;
} // namespace cocos2d
namespace tinyxml2 {
class XMLDocument;
class XMLElement;
class XMLNode;
} // namespace tinyxml2
class AC2Layer;
class KX9Graph;

class PanelLoader {
public:
    static constexpr int kTablet = 1;
    static constexpr int kMobile = 0;
    static constexpr const char* kFallbackPanel = "404";

    // The one loader, made on first use and kept until the process ends.
    static PanelLoader* instance();

    PanelLoader(const PanelLoader&) = delete;
    PanelLoader& operator=(const PanelLoader&) = delete;

    void setDeviceKind(int kind) { deviceKind_ = kind; }
    // 1 tablet, 0 mobile.
    int deviceKind() const { return deviceKind_; }
    void setDesignSize(const cocos2d::CCSize& size) { designSize_ = size; }
    const cocos2d::CCSize& designSize() const { return designSize_; }

    // Appends one page per "Panel" of the named panel file to `pages`, in
    // document order. Relative "sv" attributes resolve under the device object
    // `objectName` of the virtual device "Preset". Exceptions of a control's
    // widget (a bound meter given an impossible range) leave it.
    void loadPanel(std::string name, std::vector<PanelPage>* pages, const std::string& objectName);

    // The elements of the panel last loaded (its fallback included) that name
    // an "sv" and are left unbound, one line each: the panel, the element's
    // kind and id, its "sv" and why.
    const std::vector<std::string>& unboundElements() const { return unboundElements_; }

    // Every attribute of the last "Settings" element read, by name.
    const std::map<std::string, std::string>& settings() const { return settings_; }
    // One of them; the empty text when the last "Settings" did not have it.
    const std::string& setting(const std::string& name) const;

    const cocos2d::CCRect& frameRect() const { return frameRect_; }
    int gridX() const { return gridX_; }
    int gridY() const { return gridY_; }
    float cellWidth() const { return cellWidth_; }
    float cellHeight() const { return cellHeight_; }
    float labelFontSize() const { return labelFontSize_; }
    // The page whose controls are being made (and, between loads, the last one).
    AC2Layer* currentPageLayer() const { return currentPageLayer_; }

    // The file name of a panel for the current layout kind.
    std::string panelFileName(const std::string& name) const;
    // The whole file through the resource search paths; empty when missing.
    static std::string readFile(const char* fileName);
    // The node itself when it is an "Include", else the first "Include" below
    // it, depth first in document order; null when there is none.
    static tinyxml2::XMLElement* findInclude(tinyxml2::XMLNode* node);

    // The rectangle of a control in a parent of the given size (see the
    // position rules in PanelLoader.cpp).
    cocos2d::CCRect resolveRect(const tinyxml2::XMLElement* element, float parentWidth, float parentHeight) const;
    // Places the container's "$" children in evenly spaced rows and columns,
    // writing their rectangles into "_layout" (and "_absX"/"_absY" for "!").
    void autoLayout(tinyxml2::XMLElement* container, const cocos2d::CCRect& rect) const;

    // r,g,b (each modulo 256) or RRGGBB; white otherwise and for null.
    static cocos2d::ccColor3B parseColor3(const char* text);
    // r,g,b,a (alpha from the last piece), RRGGBB (alpha 255) or RRGGBBAA;
    // opaque white otherwise and for null.
    static cocos2d::ccColor4B parseColor4(const char* text);
    // A white rectangle of that size (one white texel stretched), autoreleased.
    static cocos2d::CCSprite* makeColorSprite(const cocos2d::CCSize& size);

    // Both axes of a new graph by its element name, before it is sized.
    static void configureGraphAxes(KX9Graph& graph, const std::string& elementName);

    // Makes the control of one element, places it, records its id in the page,
    // registers it with the page layer and adds it to `parent`. Null when the
    // element makes nothing.
    cocos2d::CCNode* createControl(tinyxml2::XMLElement* element, PanelPage* page, cocos2d::CCNode* parent,
                                   const std::string& objectName);

private:
    PanelLoader() = default;

    void load(const std::string& name, std::vector<PanelPage>* pages, const std::string& objectName,
              bool mayFallBack);
    void expandIncludes(tinyxml2::XMLDocument& document, const std::string& name) const;
    void readSettings(const tinyxml2::XMLElement* settings, const std::string& name);
    // The frame from the view's design resolution, the cells from the grid.
    void setFrame(int gridX, int gridY, const std::string& name);
    void buildPage(tinyxml2::XMLElement* panel, std::vector<PanelPage>* pages, const std::string& objectName);
    // Notes the element when it names an "sv" that `node` is not bound to.
    void noteIfUnbound(const tinyxml2::XMLElement* element, const cocos2d::CCNode* node, bool isBound,
                       bool pathIsEmpty);

    std::map<std::string, std::string> settings_;
    cocos2d::CCSize designSize_;
    cocos2d::CCRect frameRect_;
    int gridX_ = 0;
    int gridY_ = 0;
    float cellWidth_ = 0.f;
    float cellHeight_ = 0.f;
    const float labelFontSize_ = 16.f;
    int deviceKind_ = kTablet;
    AC2Layer* currentPageLayer_ = nullptr;
    std::string loadingPanel_; // the panel whose controls are being made
    std::vector<std::string> unboundElements_;
};

#pragma once

// One control element of a panel file as its factory sees it: the attributes,
// read leniently, the rectangle the loader resolved and the state-variable
// path of "sv" on the current unit.
//
// Attribute rules: an absent attribute takes the default the caller gives;
// integers are the leading decimal integer of the text (0 when there is
// none); numbers the leading decimal number; a flag is on only for the exact
// text "true".
//
// Threads: main thread only.

#include "device/NetPath.h"
#include "framework/CCGeometry.h"

#include <string>

namespace tinyxml2 {
class XMLElement;
}
class PanelLoader;

class PanelElement {
public:
    PanelElement(const tinyxml2::XMLElement* element, const cocos2d::CCRect& rect, const std::string& objectName,
                 const PanelLoader& loader);

    // The path of an "sv" text: relative names go under "\\\Preset\<object>\SV\"
    // (when there is an object name), texts starting with three backslashes
    // are taken as they stand; the node is the current unit's. Empty "sv":
    // an empty path, which a binding never subscribes.
    static Crossroads::NetPath statePath(const std::string& sv, const std::string& objectName);
    // No component is set.
    static bool isEmpty(const Crossroads::NetPath& path);

    const char* name() const;
    bool has(const char* attribute) const;
    // Null when absent.
    const char* attribute(const char* attribute) const;
    std::string text(const char* attribute, const char* fallback = "") const;
    int integer(const char* attribute, int fallback = 0) const;
    double number(const char* attribute, double fallback) const;
    bool flag(const char* attribute) const;

    // "isAC2": the bound form of the kind.
    bool isBound() const { return flag("isAC2"); }
    bool isTablet() const;
    // The image of the layout kind: the tablet name, or the same with
    // "_mobile" before ".png" on the mobile layout.
    std::string layoutImage(const std::string& tabletName) const;
    // The attribute's image when given, else the layout's default image.
    std::string image(const char* attribute, const std::string& tabletDefault) const;

    const tinyxml2::XMLElement* element() const { return element_; }
    const cocos2d::CCRect& rect() const { return rect_; }
    cocos2d::CCSize size() const { return rect_.size; }
    const Crossroads::NetPath& path() const { return path_; }
    const std::string& objectName() const { return objectName_; }
    const PanelLoader& loader() const { return loader_; }

private:
    const tinyxml2::XMLElement* element_;
    cocos2d::CCRect rect_;
    std::string objectName_;
    const PanelLoader& loader_;
    Crossroads::NetPath path_;
};

#pragma once

// One built page of a screen: its layer and its controls by id. The page does
// not own the layer; the screen that adds it as a child does, through the
// framework's reference counting.

#include <map>
#include <string>

namespace cocos2d {
class CCNode;
}
class AC2Layer;

struct PanelPage {
    AC2Layer* layer = nullptr;
    // A later control with the same id replaces the earlier one.
    std::map<std::string, cocos2d::CCNode*> ids;
};

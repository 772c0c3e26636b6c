#pragma once

// The text of the shown page's "title" label, where the screens put their
// title (and the Howl Guard screen its filter mode).

#include "screens/ControlLayer.h"

#include "framework/CCLabelBMFont.h"

#include <string>

namespace kx9test {

inline std::string shownTitle()
{
    const auto it = ControlLayer::controlsByName().find("title");
    auto* title = it != ControlLayer::controlsByName().end() ? dynamic_cast<cocos2d::CCLabelBMFont*>(it->second) : nullptr;
    return title != nullptr ? title->getString() : "(no title)";
}

} // namespace kx9test

#pragma once

// Button factories for screens built in code (the dialog, the discovery and
// the preset screens). Every button gets a title in "Fonts/HelMid24pt.fnt"
// coloured kButtonLabelColor, "Common/ButtonOn.png" as the background that
// every state falls back on and "Common/Button.png" for the disabled state
// (both nine-slice), height 40, the position (x, y), and the zoom on
// touch-down as asked. A title too wide to keep 8 points clear of the
// button's sides is drawn smaller to fit. Each is added to the parent with
// the z-order and tag.
//
// Threads: main thread only.

#include "framework/CCControlButton.h"

namespace Crossroads {
class ControllerManager;
class NetPath;
} // namespace Crossroads

class AC2Button;
class KX9ControlButton;

// A plain button `width` wide whose target gets `action` on touch-up-inside (32).
KX9ControlButton* makeControlButton(cocos2d::CCNode* parent, const char* title, float x, float y,
                                    cocos2d::extension::SEL_CCControlHandler action, cocos2d::CCObject* target,
                                    int tag, float width, int zOrder, bool zoom);

// An AC2Button of 106 by 40 toggling the state variable between 0 and 1
// (`width` is not used). It acts on touch-down through its binding.
AC2Button* makeBoundButton(cocos2d::CCNode* parent, const char* title, float x, float y,
                           const Crossroads::NetPath& path, Crossroads::ControllerManager* manager, int tag,
                           float width, int zOrder, bool zoom);

// makeBoundButton, and the target gets `action` on touch-up-inside (32), so
// the screen hears of the touch after the binding has acted on it.
AC2Button* makeButtonWithTarget(cocos2d::CCNode* parent, const char* title, float x, float y,
                                const Crossroads::NetPath& path, Crossroads::ControllerManager* manager,
                                cocos2d::extension::SEL_CCControlHandler action, cocos2d::CCObject* target, int tag,
                                float width, int zOrder, bool zoom);

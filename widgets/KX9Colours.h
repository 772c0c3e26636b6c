#pragma once

// The colours that the controls, tables and dialogs share, so that every
// screen draws rows, headers and button titles alike.
//
// Constants: safe from any thread.

#include "framework/ccTypes.h"

// The selected row of every table (its owner sets it).
inline constexpr cocos2d::ccColor3B kSelectedRowColor = {166, 13, 13};
// The preset screen's marked row, the slot the unit runs: unlike the
// selection, so that the slot Store would overwrite is never mistaken for it.
inline constexpr cocos2d::ccColor3B kRunningRowColor = {30, 100, 50};
// The titles of the buttons the button factories make.
inline constexpr cocos2d::ccColor3B kButtonLabelColor = {200, 200, 200};
// Odd and even table rows (row 0 counts as even); also the dialog's box and
// its text box.
inline constexpr cocos2d::ccColor3B kRowColorOdd = {90, 90, 90};
inline constexpr cocos2d::ccColor3B kRowColorEven = {63, 63, 63};
// The header rows of every table: text and background; the background is
// also the dialog's dimming layer.
inline constexpr cocos2d::ccColor3B kTableHeaderTextColor = {128, 128, 128};
inline constexpr cocos2d::ccColor3B kTableHeaderColor = {50, 50, 50};
// Column separators, and a colour of the dialog's text box.
inline constexpr cocos2d::ccColor3B kSeparatorColor = {111, 111, 111};

// The header-row height of the preset screen's two tables (36 × 1.5).
inline constexpr float kPresetHeaderHeight = 54.f;

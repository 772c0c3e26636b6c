#pragma once

// The colours every table, dialog and button of the program shares, so that
// all screens look alike.

#include "framework/ccTypes.h"

// The selected row of every table, and the preset screen's marked row.
constexpr cocos2d::ccColor3B kSelectedRowColor = {166, 13, 13};
// The titles of the button factories.
constexpr cocos2d::ccColor3B kButtonLabelColor = {200, 200, 200};
// Alternating table rows (row 0 is even); also the dialog's box and text box.
constexpr cocos2d::ccColor3B kRowColorOdd = {90, 90, 90};
constexpr cocos2d::ccColor3B kRowColorEven = {63, 63, 63};
// Table header rows; the header colour also dims the screen behind a dialog.
constexpr cocos2d::ccColor3B kTableHeaderTextColor = {128, 128, 128};
constexpr cocos2d::ccColor3B kTableHeaderColor = {50, 50, 50};
// Column separators, and a colour of the dialog's text box.
constexpr cocos2d::ccColor3B kSeparatorColor = {111, 111, 111};

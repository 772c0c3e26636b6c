#pragma once

// A text shown on a bitmap-font label no wider than a limit: when the whole
// text is too wide, its longest run of first characters (whole UTF-8
// characters, see Utf8Text) that fits with "..." after it; "..." alone when
// not even one character does.
//
// The label does not wrap (its width is kCCLabelAutomaticWidth, lines break
// only at '\n'): a wrapped text can be narrower for being longer.
//
// The candidates are measured through the label's font (measureString) and
// searched by halving, so a text of n characters costs about log2(n)
// measurements and one layout, not one layout per character cut. The result
// is the one that cutting a character at a time would reach, as the width of
// "first k characters + ..." grows with k.
//
// Threads: main thread only (the label's).

#include <string>

namespace cocos2d {
class CCLabelBMFont;
}

namespace FitText {

// The text the label shows for `text` within `maxWidth`.
std::string fitted(const cocos2d::CCLabelBMFont& label, const std::string& text, float maxWidth);

// The label shows fitted(label, text, maxWidth).
void show(cocos2d::CCLabelBMFont& label, const std::string& text, float maxWidth);

} // namespace FitText

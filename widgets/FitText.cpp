#include "widgets/FitText.h"

#include "widgets/Utf8Text.h"

#include "framework/CCLabelBMFont.h"

namespace FitText {

std::string fitted(const cocos2d::CCLabelBMFont& label, const std::string& text, float maxWidth)
{
    // An empty text has no character to cut: it stays as it is.
    if (text.empty() || label.measureString(text) <= maxWidth)
        return text;
    const auto candidate = [&text](std::size_t characters) {
        return Utf8Text::firstCharacters(text, characters) + "...";
    };
    // The longest k below the text's length whose candidate fits: `fits` is
    // one that fits (or, while -1, none yet), `tooWide` one that does not (or
    // the whole text's length).
    long long fits = -1;
    auto tooWide = static_cast<long long>(Utf8Text::characterCount(text));
    while (tooWide - fits > 1) {
        const long long middle = fits + (tooWide - fits) / 2;
        if (label.measureString(candidate(static_cast<std::size_t>(middle))) <= maxWidth)
            fits = middle;
        else
            tooWide = middle;
    }
    return candidate(fits < 0 ? 0 : static_cast<std::size_t>(fits));
}

void show(cocos2d::CCLabelBMFont& label, const std::string& text, float maxWidth)
{
    label.setString(fitted(label, text, maxWidth).c_str());
}

} // namespace FitText

#include "wizard/WizardPages.h"

#include "widgets/FitText.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/UnitValue.h"
#include "widgets/Utf8Text.h"

#include "framework/CCDirector.h"
#include "framework/CCEGLView.h"
#include "framework/CCLabelBMFont.h"
#include "framework/CCLabelProtocol.h"
#include "framework/CCString.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace WizardPages {

namespace {

constexpr int kLastEqState = 46;
constexpr int kLastSetupState = 88;
constexpr int kLastHwlState = 101;

std::string format(const char* pattern, const char* word)
{
    char text[kMaxPromptLength + 1];
    std::snprintf(text, sizeof text, pattern, word);
    return text;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The first line of `text` (one paragraph, no line break) that fits
// `maxWidth`, and the rest after it without the blanks at the break.
std::pair<std::string, std::string> firstLine(const cocos2d::CCLabelBMFont& label, const std::string& text,
                                              float maxWidth)
{
    if (label.measureString(text) <= maxWidth)
        return {text, std::string()};
    // The most characters that fit, at least one: `fits` fits (or is the
    // one character a line always takes), `tooWide` does not.
    std::size_t fits = 1;
    std::size_t tooWide = Utf8Text::characterCount(text);
    while (tooWide - fits > 1) {
        const std::size_t middle = fits + (tooWide - fits) / 2;
        if (label.measureString(Utf8Text::firstCharacters(text, middle)) <= maxWidth)
            fits = middle;
        else
            tooWide = middle;
    }
    std::size_t end = Utf8Text::firstCharacters(text, fits).size();
    // Back to the last blank when the break falls inside a word (a blank is
    // one byte, never part of a UTF-8 character).
    if (!isBlank(text[end])) {
        std::size_t blank = end;
        while (blank > 0 && !isBlank(text[blank - 1]))
            --blank;
        while (blank > 0 && isBlank(text[blank - 1]))
            --blank;
        if (blank > 0)
            end = blank;
    }
    std::size_t next = end;
    while (next < text.size() && isBlank(text[next]))
        ++next;
    return {text.substr(0, end), text.substr(next)};
}

} // namespace

std::string panelName(int page, const std::map<std::string, int>& stateIds)
{
    switch (page) {
    case kManageTunings:
        return "Wizard/ManageTunings";
    case kMainMenu:
        return "Wizard/MenuMain";
    case kSetupMenu:
        return "Wizard/MenuSetup";
    case kOptionsMenu:
        return "Wizard/MenuOptions";
    default:
        break;
    }
    if (page < 1 || page > kLastHwlState)
        return std::string();
    const char* folder = page <= kLastEqState ? "Wizard/EQ/" : page <= kLastSetupState ? "Wizard/Setup/" : "Wizard/HWL/";
    for (const auto& entry : stateIds) {
        if (entry.second == page)
            return folder + entry.first;
    }
    return std::string();
}

const char* outputPositionWord(const std::string& outputName)
{
    static const std::map<std::string, const char*> words = {
        {"MidLeft", "left mid"}, {"MidRight", "right mid"}, {"HighLeft", "left high"}, {"HighRight", "right high"},
        {"LowLeft", "left low"}, {"LowRight", "right low"}, {"LowSub", "sub"}};
    const auto it = words.find(outputName);
    return it != words.end() ? it->second : "unknown";
}

const char* autoLevelsImageName(int high, int mid, int low)
{
    static const char* const pictures[] = {
        "Wizard/Auto-Levels_2spk_Off.png",     "Wizard/Auto-Levels_2spk_LowON.png",
        "Wizard/Auto-Levels_2spk_MidON.png",   "Wizard/Auto-Levels_2spk_MidLowON.png",
        "Wizard/Auto-Levels_2spk_HighON.png",  "Wizard/Auto-Levels_2spk_HighLowON.png",
        "Wizard/Auto-Levels_2spk_HighMidON.png", "Wizard/Auto-Levels_2spk_AllON.png"};
    const int bits = (high > 0 ? 4 : 0) | (mid > 0 ? 2 : 0) | (low > 0 ? 1 : 0);
    return pictures[bits];
}

std::string micPositionDigit(const std::string& position)
{
    if (position == "One")
        return "1";
    if (position == "Two")
        return "2";
    if (position == "Three")
        return "3";
    if (position == "Four")
        return "4";
    return position;
}

std::string levelCheckPrompt(const std::string& outputName)
{
    return format("Checking %s level...", outputPositionWord(outputName));
}

std::string amplifierAdjustPrompt(const std::string& outputName)
{
    return format("Adjust your %s amp level.", outputPositionWord(outputName));
}

std::optional<std::string> turnPrompt(const std::string& amountText)
{
    // The decimal number at the start of the text (blanks before it
    // allowed), read once: its sign gives the direction and its magnitude, in
    // single precision as the unit's meters are, the amount. Read as decimal
    // digits only, so that "0x10" is no turn of 16 dB and "inf" no number.
    std::string_view text(amountText);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
        return std::nullopt; // no number: nothing to ask for
    double magnitude = 0.0;
    if (std::from_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::general).ec !=
        std::errc())
        return std::nullopt;
    const std::optional<float> amount = UnitValue::limited(magnitude, 0.f, kLargestTurn);
    if (!amount)
        return std::nullopt;
    const std::optional<int> n = UnitValue::toInt(*amount + 0.5f, 0);
    if (!n)
        return std::nullopt;
    if (*n == 0)
        return std::string(); // a turn of 0 dB is no turn: the prompt shows nothing
    return (negative ? "Turn down " : "Turn up ") + std::to_string(*n) + " dB.";
}

std::string micPositionPrompt(const std::string& position)
{
    return format("Start measurement for mic position %s.", micPositionDigit(position).c_str());
}

ActionOffers actionOffers(int rowState, int rowAction)
{
    const ActionOffer update{2, "Update"};
    const ActionOffer remove{1, "Remove"};
    const ActionOffer keep{0, "Don't Change"};
    const ActionOffer load{2, "Load"};
    const ActionOffer removeBroken{1, "Remove Broken"};
    const ActionOffer none;
    if (rowAction < 0 || rowAction > 2)
        return {none, none};
    switch (rowState) {
    case 1: // has an update
        return rowAction == 0 ? ActionOffers{update, remove}
                              : rowAction == 1 ? ActionOffers{update, keep} : ActionOffers{keep, remove};
    case 2: // loaded
        return {rowAction == 1 ? keep : remove, none};
    case 3: // not loaded
        return {rowAction == 2 ? keep : load, none};
    case 4: // broken on the unit: an older whole copy, or only the broken one gone
        return rowAction == 0 ? ActionOffers{update, removeBroken}
                              : rowAction == 1 ? ActionOffers{update, keep} : ActionOffers{keep, removeBroken};
    default:
        return {none, none};
    }
}

std::vector<std::string> brandFilterRows(const std::set<std::string>& brands)
{
    std::vector<std::string> rows{kShowAll};
    for (const char* first : {"Veyra", "Torva"}) {
        if (brands.count(first) != 0)
            rows.emplace_back(first);
    }
    for (const std::string& brand : brands) {
        if (brand != "Veyra" && brand != "Torva")
            rows.push_back(brand);
    }
    return rows;
}

std::string wrappedWithin(const cocos2d::CCLabelBMFont& label, const std::string& text, float maxWidth, int maxLines)
{
    std::vector<std::string> lines;
    std::string rest = text;
    while (!rest.empty() && static_cast<int>(lines.size()) < maxLines) {
        const std::size_t breakAt = rest.find('\n');
        std::string paragraph = rest.substr(0, breakAt);
        rest = breakAt == std::string::npos ? std::string() : rest.substr(breakAt + 1);
        while (static_cast<int>(lines.size()) < maxLines) {
            auto [line, after] = firstLine(label, paragraph, maxWidth);
            lines.push_back(std::move(line));
            paragraph = std::move(after);
            if (paragraph.empty())
                break;
        }
        if (!paragraph.empty())
            rest = rest.empty() ? paragraph : paragraph + " " + rest;
    }
    if (!rest.empty() && !lines.empty()) {
        // More than the lines hold: the last one ends in "...", cut to fit.
        std::string last = lines.back() + " " + rest;
        std::replace(last.begin(), last.end(), '\n', ' ');
        lines.back() = FitText::fitted(label, last, maxWidth);
    }
    std::string out;
    for (const std::string& line : lines)
        out += (out.empty() ? "" : "\n") + line;
    return out;
}

cocos2d::CCPoint screenCentre()
{
    const cocos2d::CCEGLView* view = cocos2d::CCDirector::sharedDirector()->getOpenGLView();
    if (view == nullptr)
        return cocos2d::CCPoint(0.f, 0.f);
    const cocos2d::CCSize frame = view->getFrameSize();
    return cocos2d::CCPoint(frame.width / 2.f, frame.height / 2.f);
}

void setButtonTitleAllStates(KX9ControlButton* button, const std::string& title)
{
    using namespace cocos2d::extension;
    for (const CCControlState state :
         {CCControlStateNormal, CCControlStateHighlighted, CCControlStateDisabled, CCControlStateSelected}) {
        // The label of a state not shown now keeps its text until it is shown.
        if (auto* label = dynamic_cast<cocos2d::CCLabelProtocol*>(button->getTitleLabelForState(state)))
            label->setString(title.c_str());
        button->setTitleForState(cocos2d::CCString::create(title), state);
    }
}

} // namespace WizardPages

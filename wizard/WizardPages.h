#pragma once

// The wizard screen's fixed rules: which panel shows which wizard page, the
// prompts of the level-assist and measurement pages, the activity pictures,
// the actions a library row offers, and the order of the brand filter.
//
// Wizard pages: 1 to 101 are the unit's wizard states, named by the main
// scene's table (MainScene::wizardStateIds); 102 to 105 are the program's own.
//
// Threads: main thread only (screenCentre and setButtonTitleAllStates touch
// the framework); the rest are plain functions.

#include "framework/CCGeometry.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cocos2d {
class CCLabelBMFont;
}
class KX9ControlButton;

namespace WizardPages {

// The program's own pages.
constexpr int kManageTunings = 102;
constexpr int kMainMenu = 103;
constexpr int kSetupMenu = 104;
constexpr int kOptionsMenu = 105;

// The panel of a wizard page: "Wizard/EQ/<state>" for 1 to 46,
// "Wizard/Setup/<state>" for 47 to 88, "Wizard/HWL/<state>" for 89 to 101,
// the program's pages by name; empty for any other number, and for a state
// number the table does not name.
std::string panelName(int page, const std::map<std::string, int>& stateIds);

// The prompt word of an output name ("HighRight" -> "right high"), "unknown"
// for a name outside the table.
const char* outputPositionWord(const std::string& outputName);
// The picture of one side's activity; a counter counts while above 0.
const char* autoLevelsImageName(int high, int mid, int low);
// "One" to "Four" as digits; any other text unchanged.
std::string micPositionDigit(const std::string& position);

// "Checking <word> level..."
std::string levelCheckPrompt(const std::string& outputName);
// "Adjust your <word> amp level."
std::string amplifierAdjustPrompt(const std::string& outputName);
// No amplifier is turned by more than the whole range the level-assist
// pages read (a meter without a reading counts as -120 dB): a larger amount
// is held to it.
constexpr float kLargestTurn = 120.0f;
// "Turn down <n> dB." when the decimal number at the start of the amount's
// text (blanks before it allowed) is negative, else "Turn up <n> dB.", with n
// its magnitude, held to kLargestTurn, rounded half up; an empty prompt when
// n is 0 (there is nothing to turn); nothing when the text starts with no
// decimal number or with one a prompt cannot show (the page keeps its
// prompt). Only decimal digits count: "0x10" is 0, not 16.
std::optional<std::string> turnPrompt(const std::string& amountText);
// "Start measurement for mic position <digit>.", at most 259 characters.
std::string micPositionPrompt(const std::string& position);
constexpr std::size_t kMaxPromptLength = 259;

// What the two action buttons of the library page offer for a row: a new
// action code and its title, or -1 (hidden) with an empty title.
struct ActionOffer {
    int code = -1;
    std::string title;
};
struct ActionOffers {
    ActionOffer first;
    ActionOffer second;
};
ActionOffers actionOffers(int rowState, int rowAction);

// The rows of a brand filter: "Show All", then "Veyra" and "Torva" when among
// the brands, then the others in ascending byte order.
std::vector<std::string> brandFilterRows(const std::set<std::string>& brands);
constexpr const char* kShowAll = "Show All";

// A text laid out for a label that must stay inside a box (the set-up error):
// lines no wider than `maxWidth` on the label's font, broken at blanks where
// a line has one and inside a word wider than a line, and the unit's own line
// breaks kept; at most `maxLines` of them, the last of a text that needs more
// ending in "..." (whole UTF-8 characters kept). The label must not wrap by
// itself (automatic width): the result carries its line breaks. Each line
// costs a few measurements of the font (halving), not one per character.
std::string wrappedWithin(const cocos2d::CCLabelBMFont& label, const std::string& text, float maxWidth,
                          int maxLines);

// The centre of the window's frame, where the wizard's status box stands.
cocos2d::CCPoint screenCentre();
// One title for the normal, highlighted, disabled and selected states.
void setButtonTitleAllStates(KX9ControlButton* button, const std::string& title);

} // namespace WizardPages

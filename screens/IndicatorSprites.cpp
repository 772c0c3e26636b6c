/*
 * Turns a reading into an index within the row and makes that lamp visible while hiding the
 * others.
 */
#include "screens/IndicatorSprites.h"

#include "screens/NamedControl.h"

#include "framework/CCScale9Sprite.h"

#include <algorithm>

IndicatorSprites::IndicatorSprites(const std::vector<std::string>& ids)
{
    for (const std::string& id : ids)
        lamps_.push_back(namedControl<cocos2d::extension::CCScale9Sprite>(id));
}

int IndicatorSprites::clamped(int level) const
{
    if (lamps_.empty())
        return 0;
    // With four lamps, 7 becomes 3 and -2 becomes 0; an empty row would have an upper end of -1.
    return std::min(std::max(level, 0), static_cast<int>(lamps_.size()) - 1);
}

void IndicatorSprites::show(int level) const
{
    const int lit = clamped(level);
    for (std::size_t i = 0; i < lamps_.size(); ++i) {
        if (lamps_[i] != nullptr)
            lamps_[i]->setVisible(static_cast<int>(i) == lit);
    }
}

#pragma once

// A row of lamps of which exactly one is lit: the four threshold LEDs (green,
// yellow, red, off) of a limiter or the compressor, or the two clip lamps
// (off, on) of an input. Lamp i stands for level i; a level outside the row
// is held to its ends, so a reading the unit should never send still lights
// one lamp.
//
// The lamps are the panel's nine-slice images, found by id among the named
// controls of the screen. An id that is missing, or names another kind of
// control, leaves a null entry in its place: that lamp is skipped, the others
// keep their levels.
//
// Threads: main thread only.

#include <cstddef>
#include <string>
#include <vector>

namespace cocos2d {
namespace extension {
class CCScale9Sprite;
}
} // namespace cocos2d

class IndicatorSprites {
public:
    IndicatorSprites() = default;
    // Looks the ids up in ControlLayer::controlsByName, in order.
    explicit IndicatorSprites(const std::vector<std::string>& ids);

    // Lamp i is visible exactly when i equals the level held to 0..size()-1.
    void show(int level) const;
    // The level that show() lights for a reading.
    int clamped(int level) const;

    std::size_t size() const { return lamps_.size(); }
    // Null where the panel has no such lamp.
    cocos2d::extension::CCScale9Sprite* at(std::size_t index) const { return lamps_.at(index); }

private:
    // Children of the screen's pages; not retained.
    std::vector<cocos2d::extension::CCScale9Sprite*> lamps_;
};

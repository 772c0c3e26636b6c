#pragma once

// The program's bar meter: a nine-slice background with a nine-slice fill
// that grows with the value, vertical or horizontal, optionally inverted
// (the background turned by 180 degrees, so the fill grows from the top or
// the right), with a linear scale or equal-length segments between
// breakpoints. Meters take no touches.
//
// Value: below the minimum shows the minimum; above the maximum is ignored
// (the bar keeps its fill). setPercent sets the fill directly (p / 100, not
// clamped) and keeps the value. The ends never cross: a minimum at or above
// the maximum moves the maximum to minimum + 1, and the reverse.
//
// Breakpoints lie strictly between minimum and maximum, in ascending order;
// others are ignored. With k of them each of the k + 1 segments takes an
// equal share of the bar.
//
// A fill shorter than the fill image's 27 points is drawn at that image length
// and scaled down along the bar, since a nine-slice cannot shrink below its
// caps.
//
// Threads: main thread only.

#include "framework/CCControl.h"

#include <vector>

namespace cocos2d {
namespace extension {
class CCScale9Sprite;
}
} // namespace cocos2d

class KX9Meter : public cocos2d::extension::CCControl {
public:
    // Vertical, not inverted, range 0 to 1, value 0.
    static KX9Meter* create(const char* backgroundFile, const char* fillFile);

    KX9Meter(bool horizontal, bool inverted) : horizontal_(horizontal), inverted_(inverted) {}
    ~KX9Meter() override;

    // Sizes the fill for the fraction.
    void needsLayout() override;

    virtual float getValue() const { return value_; }
    virtual void setValue(float value);
    virtual float getFraction() const { return fraction_; }
    virtual void setPercent(float percent);
    virtual float getMinimumValue() const { return minimumValue_; }
    virtual void setMinimumValue(float value);
    virtual float getMaximumValue() const { return maximumValue_; }
    virtual void setMaximumValue(float value);
    virtual void addBreakpoint(float value);
    virtual cocos2d::extension::CCScale9Sprite* getBackgroundSprite() const { return backgroundSprite_; }
    virtual void setBackgroundSprite(cocos2d::extension::CCScale9Sprite* sprite);
    virtual cocos2d::extension::CCScale9Sprite* getFillSprite() const { return fillSprite_; }
    virtual void setFillSprite(cocos2d::extension::CCScale9Sprite* sprite);
    // The meter's size; background and fill take it.
    virtual void setMeterSize(float width, float height);
    virtual bool initWithSprites(cocos2d::extension::CCScale9Sprite* background,
                                 cocos2d::extension::CCScale9Sprite* fill);

    // The names the screens use.
    void setMinimum(float value) { setMinimumValue(value); }
    void setMaximum(float value) { setMaximumValue(value); }
    void setSize(const cocos2d::CCSize& size) { setMeterSize(size.width, size.height); }

    bool isHorizontal() const { return horizontal_; }
    bool isInverted() const { return inverted_; }
    const std::vector<float>& breakpoints() const { return breakpoints_; }

    bool drawsThroughBackendOnly() const override { return true; }

    // The fill image's length, below which a fill is scaled instead.
    static constexpr float kFillCapLength = 27.f;

protected:
    // The ends alone, for meters whose bounds refuse to cross.
    void storeMinimum(float value) { minimumValue_ = value; }
    void storeMaximum(float value) { maximumValue_ = value; }

private:
    float value_ = 0.f;
    float fraction_ = 0.f;
    float minimumValue_ = 0.f;
    float maximumValue_ = 1.f;
    std::vector<float> breakpoints_;
    cocos2d::extension::CCScale9Sprite* backgroundSprite_ = nullptr; // retained
    cocos2d::extension::CCScale9Sprite* fillSprite_ = nullptr;       // retained
    const bool horizontal_;
    const bool inverted_;
};

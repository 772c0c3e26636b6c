#pragma once

// A bound vertical meter with a peak-hold marker. The peak jumps up with the
// value and, while it is above the value, falls by a fixed step at every value
// and every 0.02 s until it reaches the value, when the timer stops. The step
// is maximum - minimum / 100 (the maximum less a hundredth of the minimum:
// 0.6 for -60 to 0, 20.4 for -40 to 20).
//
// The bar hides quiet readings: a value at or below the floor level shows the
// minimum, one between the floor level and the minimum visible level shows
// the minimum visible level. The marker stands at the peak on a linear scale
// (breakpoints and inversion do not apply to it).
//
// Bound to the units representation with control type 2 (it polls by itself).
//
// Threads: main thread only.

#include "widgets/AC2Meter.h"

class PeakMeter : public AC2Meter {
public:
    // The last two numbers are not used. Null when the framework's initialiser
    // fails; binding errors leave as AC2Exception.
    static PeakMeter* create(const char* backgroundFile, const char* fillFile, const char* peakFile,
                             Crossroads::ControllerManager* manager, const Crossroads::NetPath& path,
                             float unused1 = 0.f, float unused2 = 0.f);

    PeakMeter() : AC2Meter(false, false) {}
    ~PeakMeter() override;

    // The marker follows the peak.
    void needsLayout() override;
    // Shows the value (floor and minimum visible level applied), starts the
    // 0.02 s timer and takes one peak step.
    void setValue(float value) override;
    void setMeterSize(float width, float height) override;
    // The timer's peak step.
    void update(float dt) override;
    // The unit's value: setValue(float).
    void setValue(const float& value) override;

    virtual bool initWithSprites(cocos2d::extension::CCScale9Sprite* background,
                                 cocos2d::extension::CCScale9Sprite* fill, cocos2d::extension::CCScale9Sprite* peak);
    virtual float getPeakValue() const { return peak_; }
    // Never below the shown value (reaching it stops the timer), never above
    // the maximum.
    virtual void setPeakValue(float peak);
    // Each level shows the unit's value that the binding holds again.
    virtual float getFloorLevel() const { return floorLevel_; }
    virtual void setFloorLevel(float level);
    virtual float getMinimumVisibleLevel() const { return minimumVisibleLevel_; }
    virtual void setMinimumVisibleLevel(float level);
    virtual cocos2d::extension::CCScale9Sprite* getPeakSprite() const { return peakSprite_; }
    virtual void setPeakSprite(cocos2d::extension::CCScale9Sprite* sprite);

    // The names the screens use: the peak, the minimum visible level ("ust")
    // and the floor level ("lst").
    void setPeak(float peak) { setPeakValue(peak); }
    void setUpperThreshold(float level) { setMinimumVisibleLevel(level); }
    void setLowerThreshold(float level) { setFloorLevel(level); }

    using KX9Meter::initWithSprites;

private:
    void peakStep(bool fromValue);
    void startFalling();
    void stopFalling();

    float peak_ = 0.f;
    float floorLevel_ = 0.f;
    float minimumVisibleLevel_ = 0.f;
    cocos2d::extension::CCScale9Sprite* peakSprite_ = nullptr; // retained
};

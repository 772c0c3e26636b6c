/*
 * Adds a falling peak marker to a bound meter. Each reading passes through setValue(float), which
 * adjusts it for the bar, starts the timer and takes a peak step; the timer then repeats the step
 * through update(). Both ways end in setPeakValue(), which limits the peak, stops the timer when
 * the value has caught up, and moves the marker through needsLayout().
 */
#include "widgets/PeakMeter.h"

#include "widgets/CreateBound.h"
#include "widgets/RetainedPart.h"
#include "widgets/UnitValue.h"

#include "framework/CCScale9Sprite.h"

#include <algorithm>

USING_NS_CC;
USING_NS_CC_EXT;

namespace {

constexpr float kFallInterval = 0.02f;
constexpr int kPeakZOrder = 5;

} // namespace

PeakMeter* PeakMeter::create(const char* backgroundFile, const char* fillFile, const char* peakFile,
                             Crossroads::ControllerManager* manager, const Crossroads::NetPath& path, float, float)
{
    CCScale9Sprite* background = CCScale9Sprite::create(backgroundFile);
    CCScale9Sprite* fill = CCScale9Sprite::create(fillFile);
    CCScale9Sprite* peak = CCScale9Sprite::create(peakFile);
    return createBound(
        new PeakMeter(), [&](PeakMeter* meter) { return meter->initWithSprites(background, fill, peak); },
        [&](PeakMeter* meter) { meter->bindUnits(manager, path, 2); });
}

PeakMeter::~PeakMeter()
{
    CC_SAFE_RELEASE(peakSprite_);
}

bool PeakMeter::initWithSprites(CCScale9Sprite* background, CCScale9Sprite* fill, CCScale9Sprite* peak)
{
    if (!CCControl::init() || !KX9Meter::initWithSprites(background, fill))
        return false;
    if (peak != nullptr) {
        setPeakSprite(peak);
        addChild(peak, kPeakZOrder);
        // Anchored at the middle of its lower edge, so the height set in needsLayout() is where
        // the marker's bottom stands.
        peak->setAnchorPoint(CCPoint(0.5f, 0.f));
        peak->setPosition(CCPointZero);
    }
    return true;
}

void PeakMeter::setPeakSprite(CCScale9Sprite* sprite)
{
    // Only the retained reference changes hands here; initWithSprites() is what adds the marker as
    // a child.
    replaceRetained(peakSprite_, sprite);
}

void PeakMeter::setMeterSize(float width, float height)
{
    KX9Meter::setMeterSize(width, height);
    if (peakSprite_ == nullptr)
        return;
    peakSprite_->setPosition(CCPoint(width / 2.f, 0.f));
    peakSprite_->setPreferredSize(CCSize(width, peakSprite_->getContentSize().height));
    // The marker back at the peak's height.
    needsLayout();
}

void PeakMeter::needsLayout()
{
    KX9Meter::needsLayout();
    if (peakSprite_ == nullptr)
        return;
    const float span = getMaximumValue() - getMinimumValue();
    // For a range of -60 to 0 a peak of -15 gives 0.75, so 150 on a meter 200 high. An empty range
    // puts the marker at the bottom instead of dividing by zero.
    const float fraction = span > 0.f ? (peak_ - getMinimumValue()) / span : 0.f;
    peakSprite_->setPositionY(getContentSize().height * fraction);
}

void PeakMeter::setValue(float value)
{
    // A reading that is not a number changes neither the bar nor the peak.
    if (!UnitValue::toFloat(value))
        return;
    // With a minimum of -60, a floor of -50 and a minimum visible level of -40, a reading of -55
    // shows -60, -45 shows -40 and -30 stays.
    float shown = value;
    if (value <= floorLevel_)
        shown = getMinimumValue();
    else if (value < minimumVisibleLevel_)
        shown = minimumVisibleLevel_;
    KX9Meter::setValue(shown);
    // The timer starts before the step because the step may stop it; the other way round it would
    // be started again at once.
    startFalling();
    peakStep(true);
}

void PeakMeter::setFloorLevel(float level)
{
    floorLevel_ = level;
    showHeldValue();
}

void PeakMeter::setMinimumVisibleLevel(float level)
{
    minimumVisibleLevel_ = level;
    showHeldValue();
}

void PeakMeter::setValue(const float& value)
{
    // Through the base reference only the overload taking a plain float is considered; called
    // directly, the two overloads here would be ambiguous. The virtual call still reaches
    // setValue(float) above.
    KX9Meter& meter = *this;
    meter.setValue(value);
}

void PeakMeter::update(float dt)
{
    (void)dt;
    peakStep(false);
}

void PeakMeter::peakStep(bool fromValue)
{
    float next = getMinimumValue();
    if (fromValue && peak_ < getValue())
        next = getValue();
    else if (peak_ > getMinimumValue() && peak_ > getValue())
        next = peak_ - (getMaximumValue() - getMinimumValue() / 100.f);
    setPeakValue(next);
}

void PeakMeter::setPeakValue(float peak)
{
    // The value is the lower limit of the peak: at a value of -40 a peak falling to -40.1 is set
    // to -40 and the timer ends.
    if (getValue() > peak) {
        peak = getValue();
        stopFalling();
    }
    peak = std::min(peak, getMaximumValue());
    if (peak != peak_) {
        peak_ = peak;
        needsLayout();
    }
}

void PeakMeter::startFalling()
{
    schedule(schedule_selector(PeakMeter::update), kFallInterval);
}

void PeakMeter::stopFalling()
{
    unschedule(schedule_selector(PeakMeter::update));
}

/*
 * Turns a reading into the length of a nine-slice fill on a nine-slice background. setValue and
 * the setters of the two ends reduce the value to a fraction of the bar, and needsLayout turns
 * that fraction into the fill's size and scale; setPercent writes the fraction directly. The fill
 * is a child of the background, so the background's position and rotation carry it along. Without
 * both sprites the numbers are still kept, but the fill is not sized.
 */
#include "widgets/KX9Meter.h"

#include "widgets/RetainedPart.h"
#include "widgets/ScreenReach.h"
#include "widgets/UnitValue.h"

#include "framework/CCScale9Sprite.h"

#include <algorithm>

USING_NS_CC;
USING_NS_CC_EXT;

KX9Meter* KX9Meter::create(const char* backgroundFile, const char* fillFile)
{
    KX9Meter* meter = new KX9Meter(false, false);
    // On failure the object still has the single reference from new, so release destroys it;
    // autorelease is reached only by a finished meter.
    if (!meter->initWithSprites(CCScale9Sprite::create(backgroundFile), CCScale9Sprite::create(fillFile))) {
        meter->release();
        return nullptr;
    }
    meter->autorelease();
    meter->setMinimumValue(0.f);
    meter->setMaximumValue(1.f);
    meter->value_ = 0.f;
    meter->setValue(0.f);
    return meter;
}

KX9Meter::~KX9Meter()
{
    CC_SAFE_RELEASE(backgroundSprite_);
    CC_SAFE_RELEASE(fillSprite_);
}

// The size comes from the background alone. Without one the meter is 0 by 0, and the fill is held
// but gets no parent.
bool KX9Meter::initWithSprites(CCScale9Sprite* background, CCScale9Sprite* fill)
{
    if (!CCControl::init())
        return false;
    // A layer ignores its anchor point when positioned unless told otherwise.
    ignoreAnchorPointForPosition(false);
    setTouchEnabled(false);
    setBackgroundSprite(background);
    setFillSprite(fill);
    const CCSize size = background != nullptr ? background->getContentSize() : CCSizeZero;
    setContentSize(size);
    if (background != nullptr) {
        addChild(background);
        if (fill != nullptr)
            background->addChild(fill, 1);
    }
    setMeterSize(size.width, size.height);
    return true;
}

// Swaps the held reference only. Parenting happens in initWithSprites and placing in setMeterSize,
// so a sprite set later needs both from the caller.
void KX9Meter::setBackgroundSprite(CCScale9Sprite* sprite)
{
    replaceRetained(backgroundSprite_, sprite);
}

void KX9Meter::setFillSprite(CCScale9Sprite* sprite)
{
    replaceRetained(fillSprite_, sprite);
}

void KX9Meter::setMeterSize(float width, float height)
{
    setContentSize(CCSize(width, height));
    if (backgroundSprite_ != nullptr) {
        if (horizontal_) {
            // The half turn goes round the anchor. With the top right corner pinned at the origin,
            // the turned sprite covers 0 to width and 0 to height again, and its own origin, where
            // the fill starts, lies at the meter's top right.
            backgroundSprite_->setAnchorPoint(inverted_ ? CCPoint(1.f, 1.f) : CCPoint(0.f, 0.f));
            backgroundSprite_->setPosition(CCPointZero);
        } else {
            backgroundSprite_->setAnchorPoint(CCPoint(0.5f, 0.f));
            // Turned about its bottom centre, the sprite hangs down from the position, which
            // therefore has to be the meter's top edge.
            backgroundSprite_->setPosition(CCPoint(width / 2.f, inverted_ ? height : 0.f));
        }
        backgroundSprite_->setRotation(inverted_ ? 180.f : 0.f);
        backgroundSprite_->setPreferredSize(CCSize(width, height));
    }
    if (fillSprite_ != nullptr) {
        fillSprite_->setAnchorPoint(CCPointZero);
        fillSprite_->setPosition(CCPointZero);
        fillSprite_->setPreferredSize(CCSize(width, height));
    }
    needsLayout();
}

void KX9Meter::setValue(float value)
{
    // A reading that is not a number leaves the bar as it is.
    if (!UnitValue::toFloat(value))
        return;
    if (value < minimumValue_)
        value_ = minimumValue_;
    else if (value <= maximumValue_)
        value_ = value;
    // Above the maximum: the reading is ignored and the bar keeps its fill.

    // A value kept from before the maximum was lowered below it fills the bar, no more.
    const float shown = std::min(value_, maximumValue_);
    const float span = maximumValue_ - minimumValue_;
    if (breakpoints_.empty()) {
        // A range without width (allowed by the bound meters) shows an empty bar.
        fraction_ = span > 0.f ? (shown - minimumValue_) / span : 0.f;
    } else {
        // Example: range 0 to 10, breakpoints 2 and 5, value 3.5. One breakpoint lies at or below
        // it, so the segment is 2 to 5, within is 0.5 and the fraction is (1 + 0.5) / 3 = 0.5. The
        // search relies on ascending breakpoints.
        const auto above = std::upper_bound(breakpoints_.begin(), breakpoints_.end(), shown);
        const auto below = static_cast<std::size_t>(above - breakpoints_.begin());
        const float low = below == 0 ? minimumValue_ : breakpoints_[below - 1];
        const float high = above == breakpoints_.end() ? maximumValue_ : *above;
        // A maximum lowered onto the last breakpoint leaves a segment without width; the test
        // avoids dividing by zero.
        const float within = high > low ? (shown - low) / (high - low) : 0.f;
        fraction_ = (static_cast<float>(below) + within) / static_cast<float>(breakpoints_.size() + 1);
    }
    needsLayout();
}

void KX9Meter::setPercent(float percent)
{
    if (!UnitValue::toFloat(percent))
        return;
    // 150 gives 1.5, an overfilled bar. The fraction lasts until the next accepted setValue or
    // change of an end computes it anew from the kept value.
    fraction_ = percent / 100.f;
    needsLayout();
}

void KX9Meter::setMinimumValue(float value)
{
    minimumValue_ = value;
    if (value >= maximumValue_)
        maximumValue_ = value + 1.f;
    // The qualified call keeps a subclass's setValue out of a range change. A value below the new
    // minimum is raised to it for good: lowering the minimum again does not bring the old value
    // back.
    KX9Meter::setValue(value_);
}

// Unlike a raised minimum, a lowered maximum keeps the value: with 8 held, a maximum of 5 shows a
// full bar, and a later maximum of 10 shows 0.8.
void KX9Meter::setMaximumValue(float value)
{
    maximumValue_ = value;
    if (value <= minimumValue_)
        minimumValue_ = value - 1.f;
    KX9Meter::setValue(value_);
}

// The ends must be set first: against the default range 0 to 1 a breakpoint of 20 is dropped.
// Values are appended unsorted, and the bar shows the new scale only after the next setValue.
void KX9Meter::addBreakpoint(float value)
{
    if (value > minimumValue_ && value < maximumValue_)
        breakpoints_.push_back(value);
}

void KX9Meter::needsLayout()
{
    if (backgroundSprite_ == nullptr || fillSprite_ == nullptr)
        return;
    // An inverted meter draws the remainder: fraction 0.25 on a bar of 200 gives a fill of 150,
    // measured from the turned end.
    const float f = inverted_ ? 1.f - fraction_ : fraction_;
    const CCSize size = getContentSize();
    const float barLength = horizontal_ ? size.width : size.height;
    // Overfilled as the reading says, but never beyond the screen's edge (the
    // fill grows along its parent's axis from that parent's origin).
    const cocos2d::CCRect screen = ScreenReach::visibleArea(*backgroundSprite_);
    const float screenEdge = horizontal_ ? screen.getMaxX() : screen.getMaxY();
    // The upper limit is the larger of bar and screen edge, so a bar reaching past the screen can
    // still be full.
    const float filled =
        UnitValue::toCoordinate(static_cast<double>(barLength) * f, 0.f, std::max(barLength, screenEdge)).value_or(0.f);
    // Short fills keep the image's length and are scaled to the filled length.
    const float drawnLength = filled >= kFillCapLength ? filled : kFillCapLength;
    // A filled length of 9 is drawn 27 long at scale 1/3; from 27 up the scale is 1.
    const float scale = filled >= kFillCapLength ? 1.f : filled / kFillCapLength;
    if (horizontal_) {
        fillSprite_->setContentSize(CCSize(drawnLength, size.height));
        fillSprite_->setScaleX(scale);
        fillSprite_->setScaleY(1.f);
    } else {
        fillSprite_->setContentSize(CCSize(size.width, drawnLength));
        fillSprite_->setScaleX(1.f);
        fillSprite_->setScaleY(scale);
    }
}

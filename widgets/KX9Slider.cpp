/*
 * Maps a value to a thumb position along a track, and a touch on the thumb back to a value. Touch
 * handlers convert the touch to a point held to the track and pass it to sliderBegan, sliderMoved
 * and sliderEnded, which go through valueForLocation to setValue. setValue stores the clamped
 * value, has needsLayout move the thumb and stretch the progress bar, then notifies the control's
 * targets. The selected state marks a slider being held and lasts from sliderBegan to sliderEnded.
 */
#include "widgets/KX9Slider.h"

#include "widgets/RetainedPart.h"
#include "widgets/UnitValue.h"

#include "framework/CCScale9Sprite.h"
#include "framework/CCSprite.h"
#include "framework/CCTouch.h"

#include <algorithm>

USING_NS_CC;
USING_NS_CC_EXT;

namespace {

constexpr GLubyte kEnabledThumbOpacity = 255;
constexpr GLubyte kDisabledThumbOpacity = 128;
// The colour multiplies the thumb's image, so 166 of 255 darkens it to about 65 percent.
constexpr ccColor3B kHeldThumbColor = {166, 166, 166};

} // namespace

KX9Slider* KX9Slider::create(const char* backgroundFile, const char* progressFile, const char* thumbFile)
{
    KX9Slider* slider = ccCreate<KX9Slider>([&](KX9Slider* s) {
        return s->initWithSprites(CCScale9Sprite::create(backgroundFile), CCScale9Sprite::create(progressFile),
                                  CCSprite::create(thumbFile));
    });
    if (slider != nullptr) {
        // The members start with the empty range 0 to 0, so a minimum of 0 pushes the maximum to
        // 1; setMaximumValue then stores 1 as the allowed maximum too.
        slider->setMinimumValue(0.f);
        slider->setMaximumValue(1.f);
        slider->setValue(0.f);
    }
    return slider;
}

KX9Slider::~KX9Slider()
{
    CC_SAFE_RELEASE(thumbSprite_);
    CC_SAFE_RELEASE(progressSprite_);
    CC_SAFE_RELEASE(backgroundSprite_);
}

bool KX9Slider::initWithSprites(CCScale9Sprite* background, CCScale9Sprite* progress, CCSprite* thumb)
{
    if (!CCControl::init())
        return false;
    ignoreAnchorPointForPosition(false);
    setTouchEnabled(true);
    setBackgroundSprite(background);
    setProgressSprite(progress);
    setThumbSprite(thumb);
    // Measured before the parts are placed, while track and thumb still sit at their initial
    // positions.
    const CCSize size = partsSize();
    setContentSize(size);
    if (backgroundSprite_ != nullptr) {
        backgroundSprite_->setAnchorPoint(CCPoint(0.5f, 0.5f));
        backgroundSprite_->setPosition(CCPoint(size.width / 2.f, size.height / 2.f));
        // Children of equal z-order draw in the order they are added: track, then progress bar,
        // then thumb on top.
        addChild(backgroundSprite_);
    }
    if (progressSprite_ != nullptr) {
        progressSprite_->setAnchorPoint(CCPoint(0.f, 0.5f));
        progressSprite_->setPosition(CCPoint(0.f, size.height / 2.f));
        addChild(progressSprite_);
    }
    if (thumbSprite_ != nullptr) {
        thumbSprite_->setPosition(CCPoint(0.f, size.height / 2.f));
        addChild(thumbSprite_);
    }
    return true;
}

// Unites the two boxes. A track spanning x 0 to 200, y 10 to 20 and a thumb spanning x -15 to 15,
// y 0 to 30 give 215 by 30. The progress bar is left out because it runs along the track; with
// neither part the size is that of a default rectangle.
CCSize KX9Slider::partsSize()
{
    CCRect box;
    bool any = false;
    // The flag is needed because starting from the default rectangle would pull its origin into
    // the union.
    for (CCNode* part : {static_cast<CCNode*>(backgroundSprite_), static_cast<CCNode*>(thumbSprite_)}) {
        if (part == nullptr)
            continue;
        const CCRect b = part->boundingBox();
        if (!any) {
            box = b;
            any = true;
            continue;
        }
        const float minX = std::min(box.getMinX(), b.getMinX());
        const float minY = std::min(box.getMinY(), b.getMinY());
        const float maxX = std::max(box.getMaxX(), b.getMaxX());
        const float maxY = std::max(box.getMaxY(), b.getMaxY());
        box = CCRect(minX, minY, maxX - minX, maxY - minY);
    }
    return box.size;
}

void KX9Slider::setThumbSprite(CCSprite* sprite)
{
    replaceRetained(thumbSprite_, sprite);
}

void KX9Slider::setProgressSprite(CCScale9Sprite* sprite)
{
    replaceRetained(progressSprite_, sprite);
}

void KX9Slider::setBackgroundSprite(CCScale9Sprite* sprite)
{
    replaceRetained(backgroundSprite_, sprite);
}

void KX9Slider::setSliderSize(const CCSize& size)
{
    // The track must have its new size before partsSize measures it.
    if (backgroundSprite_ != nullptr)
        backgroundSprite_->setPreferredSize(size);
    setContentSize(size);
    // Keeps the size asked for, which can be smaller than the content size once the thumb is taken
    // in.
    sliderSize_ = size;
    const CCSize content = partsSize();
    setContentSize(content);
    if (backgroundSprite_ != nullptr) {
        backgroundSprite_->setPosition(CCPoint(content.width / 2.f, content.height / 2.f));
        backgroundSprite_->setPreferredSize(size);
    }
    needsLayout();
}

void KX9Slider::setValue(float value)
{
    // A value that is not a number leaves the knob where it is.
    const std::optional<float> held = UnitValue::limited(value, minimumValue_, maximumValue_);
    if (!held)
        return;
    value_ = *held;
    needsLayout();
    // Sent after the layout, so a target that reads the slider finds value and thumb in agreement.
    // It is also sent when the value is unchanged.
    sendActionsForControlEvents(CCControlEventValueChanged);
}

void KX9Slider::setMinimumValue(float value)
{
    storeMinimum(value);
    if (value >= maximumValue_)
        maximumValue_ = value + 1.f;
    // The qualified call skips a subclass's setValue, so a range change moves this slider without
    // triggering what the override does for a touch. Targets are still notified.
    KX9Slider::setValue(value_);
}

void KX9Slider::setMaximumValue(float value)
{
    storeMaximum(value);
    if (value <= minimumValue_)
        minimumValue_ = value - 1.f;
    KX9Slider::setValue(value_);
}

// With range 0 to 10, value 2.5 and a track of 200, the thumb goes to x = 50 and the progress bar
// becomes 50 wide. valueForLocation is the inverse and must change together with this.
void KX9Slider::needsLayout()
{
    if (thumbSprite_ == nullptr || progressSprite_ == nullptr || backgroundSprite_ == nullptr)
        return;
    const float span = maximumValue_ - minimumValue_;
    // A bound slider's range starts out empty: its thumb then rests at the start.
    const float fraction = span > 0.f ? (value_ - minimumValue_) / span : 0.f;
    const float x = fraction * backgroundWidth();
    thumbSprite_->setPosition(CCPoint(x, thumbSprite_->getPositionY()));
    progressSprite_->setPreferredSize(CCSize(x, progressSprite_->getContentSize().height));
}

void KX9Slider::setEnabled(bool enabled)
{
    CCControl::setEnabled(enabled);
    if (thumbSprite_ != nullptr)
        thumbSprite_->setOpacity(enabled ? kEnabledThumbOpacity : kDisabledThumbOpacity);
}

float KX9Slider::backgroundWidth() const
{
    return backgroundSprite_ != nullptr ? backgroundSprite_->getContentSize().width : 0.f;
}

// A thumb of 40 by 40 accepts touches in an area of 60 by 60. The margin comes from the width for
// both directions.
bool KX9Slider::isTouchInside(CCTouch* touch)
{
    if (thumbSprite_ == nullptr)
        return false;
    const CCPoint location = getTouchLocation(touch);
    CCRect area = thumbSprite_->boundingBox();
    const float grow = area.size.width / 4.f;
    area.origin.x -= grow;
    area.origin.y -= grow;
    area.size.width += 2.f * grow;
    area.size.height += 2.f * grow;
    return area.containsPoint(location);
}

CCPoint KX9Slider::locationFromTouch(CCTouch* touch)
{
    CCPoint location = getTouchLocation(touch);
    // A finger dragged past either end of the track counts as being at that end.
    location.x = std::min(std::max(location.x, 0.f), backgroundWidth());
    return location;
}

float KX9Slider::valueForLocation(CCPoint location) const
{
    // Example: range 0 to 10 with an allowed maximum of 6 on a track of 200. A touch at 160 means
    // 8 and is cut to 6, so the thumb stops at 120. A track without width yields the minimum
    // instead of dividing by zero.
    const float width = backgroundWidth();
    const float value = width > 0.f ? minimumValue_ + (maximumValue_ - minimumValue_) * location.x / width
                                    : minimumValue_;
    return std::min(std::max(value, minimumAllowedValue_), maximumAllowedValue_);
}

void KX9Slider::tintThumb(bool held)
{
    // White leaves the image's own colours unchanged.
    if (thumbSprite_ != nullptr)
        thumbSprite_->setColor(held ? kHeldThumbColor : ccWHITE);
}

bool KX9Slider::ccTouchBegan(CCTouch* touch, CCEvent*)
{
    // Returning false gives the touch up, so its later moves and its end do not arrive here.
    if (!isTouchInside(touch) || !isEnabled() || !isVisible())
        return false;
    sliderBegan(locationFromTouch(touch));
    return true;
}

void KX9Slider::ccTouchMoved(CCTouch* touch, CCEvent*)
{
    sliderMoved(locationFromTouch(touch));
}

void KX9Slider::ccTouchEnded(CCTouch*, CCEvent*)
{
    // The end position is not used: sliderEnded reads the thumb instead, and an override receives
    // only the zero point.
    sliderEnded(CCPointZero);
}

void KX9Slider::sliderBegan(CCPoint location)
{
    // Selected before setValue, so targets notified of the first value already see the slider as
    // held.
    setSelected(true);
    tintThumb(true);
    setValue(valueForLocation(location));
}

void KX9Slider::sliderMoved(CCPoint location)
{
    setValue(valueForLocation(location));
}

void KX9Slider::sliderEnded(CCPoint)
{
    // Reads the value back from where the thumb rests and sends a last notification while the
    // slider is still selected. Without a preceding press no value is set.
    if (isSelected() && thumbSprite_ != nullptr)
        setValue(valueForLocation(thumbSprite_->getPosition()));
    tintThumb(false);
    setSelected(false);
}

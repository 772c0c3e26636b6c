#pragma once

// The program's horizontal slider: a nine-slice track, a nine-slice progress
// bar from the track's left end to the thumb, and a thumb sprite, so a slider
// of any size is drawn from small images.
//
// Range: setMinimumValue and setMaximumValue never let the ends cross (the
// other end moves to one beyond) and also set the allowed range; a touch
// gives values within the allowed range only. setValue clamps to the range,
// lays out and fires value-changed (256) every time.
//
// Touch (the control's priority 1, swallowing): only a touch on the thumb,
// in its bounding box grown by a quarter of the thumb's width on every side,
// is taken (a touch on the bare track is not); the slider must be enabled and
// visible. Pressing selects the slider and greys the thumb (166,166,166) and
// sets the value under the touch; moving sets it again; lifting sets the
// value under the thumb and unselects. A cancelled touch is not handled: the
// slider stays selected until a later touch ends. The begin, move and end
// steps and setValue are virtual, so a bound slider sends instead of moving.
//
// Disabled, the thumb is shown at opacity 128. Missing images are tolerated:
// a slider without all three parts does not lay out.
//
// Threads: main thread only.

#include "framework/CCControl.h"

namespace cocos2d {
class CCSprite;
namespace extension {
class CCScale9Sprite;
}
} // namespace cocos2d

class KX9Slider : public cocos2d::extension::CCControl {
public:
    // Nine-slices of the track and progress images, a sprite of the thumb;
    // range 0 to 1, value 0.
    static KX9Slider* create(const char* backgroundFile, const char* progressFile, const char* thumbFile);

    KX9Slider() = default;
    ~KX9Slider() override;

    void setEnabled(bool enabled) override;
    // Places the thumb at the value's fraction of the track and stretches the
    // progress bar to it.
    void needsLayout() override;
    bool isTouchInside(cocos2d::CCTouch* touch) override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

    virtual float getValue() const { return value_; }
    virtual void setValue(float value);
    virtual float getMinimumValue() const { return minimumValue_; }
    virtual void setMinimumValue(float value);
    virtual float getMaximumValue() const { return maximumValue_; }
    virtual void setMaximumValue(float value);
    virtual float getMinimumAllowedValue() const { return minimumAllowedValue_; }
    virtual void setMinimumAllowedValue(float value) { minimumAllowedValue_ = value; }
    virtual float getMaximumAllowedValue() const { return maximumAllowedValue_; }
    virtual void setMaximumAllowedValue(float value) { maximumAllowedValue_ = value; }
    virtual cocos2d::CCSprite* getThumbSprite() const { return thumbSprite_; }
    virtual void setThumbSprite(cocos2d::CCSprite* sprite);
    virtual cocos2d::extension::CCScale9Sprite* getProgressSprite() const { return progressSprite_; }
    virtual void setProgressSprite(cocos2d::extension::CCScale9Sprite* sprite);
    virtual cocos2d::extension::CCScale9Sprite* getBackgroundSprite() const { return backgroundSprite_; }
    virtual void setBackgroundSprite(cocos2d::extension::CCScale9Sprite* sprite);
    virtual const cocos2d::CCSize& getSliderSize() const { return sliderSize_; }
    // The track takes the size; the content grows to take in the thumb.
    virtual void setSliderSize(const cocos2d::CCSize& size);
    virtual bool initWithSprites(cocos2d::extension::CCScale9Sprite* background,
                                 cocos2d::extension::CCScale9Sprite* progress, cocos2d::CCSprite* thumb);
    virtual void sliderBegan(cocos2d::CCPoint location);
    virtual void sliderMoved(cocos2d::CCPoint location);
    virtual void sliderEnded(cocos2d::CCPoint location);

    // The names the screens use.
    void setMinimum(float value) { setMinimumValue(value); }
    void setMaximum(float value) { setMaximumValue(value); }
    void setSize(const cocos2d::CCSize& size) { setSliderSize(size); }
    cocos2d::extension::CCScale9Sprite* progressSprite() const { return getProgressSprite(); }

    bool drawsThroughBackendOnly() const override { return true; }

protected:
    // The touch in node space, x held to the track.
    cocos2d::CCPoint locationFromTouch(cocos2d::CCTouch* touch);
    // The value at x along the track, within the allowed range.
    float valueForLocation(cocos2d::CCPoint location) const;
    float backgroundWidth() const;
    // The greyed thumb of a held slider, or its own colour.
    void tintThumb(bool held);
    // An end and its allowed end, nothing else.
    void storeMinimum(float value) { minimumValue_ = minimumAllowedValue_ = value; }
    void storeMaximum(float value) { maximumValue_ = maximumAllowedValue_ = value; }

private:
    // The size of the union of the thumb's and the track's bounding boxes.
    cocos2d::CCSize partsSize();

    float value_ = 0.f;
    float minimumValue_ = 0.f;
    float maximumValue_ = 0.f;
    float minimumAllowedValue_ = 0.f;
    float maximumAllowedValue_ = 0.f;
    cocos2d::CCSprite* thumbSprite_ = nullptr;                      // retained
    cocos2d::extension::CCScale9Sprite* progressSprite_ = nullptr;   // retained
    cocos2d::extension::CCScale9Sprite* backgroundSprite_ = nullptr; // retained
    cocos2d::CCSize sliderSize_;
};

/*
 * Runs a two-way slider in which dragging and display are separate paths. The user's value goes
 * through the float overload to the binding, and the unit's value comes back through the const
 * reference overload to move the knob. Enabling, holding and releasing alter only what is shown
 * and whether touches are taken.
 */
#include "widgets/AC2Slider.h"

#include "widgets/BoundRange.h"

#include "framework/CCScale9Sprite.h"
#include "framework/CCSprite.h"
#include "framework/CCTextureCache.h"

USING_NS_CC;
USING_NS_CC_EXT;

namespace {

constexpr GLubyte kEnabledOpacity = 255;
constexpr GLubyte kDisabledThumbOpacity = 100;
constexpr GLubyte kHiddenOpacity = 0;

} // namespace

AC2Slider* AC2Slider::create(const char* backgroundFile, const char* progressFile, const char* thumbFile,
                             const char* selectedThumbFile, Crossroads::ControllerManager* manager,
                             const Crossroads::NetPath& path, float minimum, float maximum)
{
    return createSlider(new AC2Slider(), backgroundFile, progressFile, thumbFile, selectedThumbFile, manager, path,
                        minimum, maximum);
}

bool AC2Slider::initWithFiles(const char* backgroundFile, const char* progressFile, const char* thumbFile,
                              const char* selectedThumbFile)
{
    thumbFile_ = thumbFile != nullptr ? thumbFile : "";
    selectedThumbFile_ = selectedThumbFile != nullptr ? selectedThumbFile : "";
    return initWithSprites(CCScale9Sprite::create(backgroundFile), CCScale9Sprite::create(progressFile),
                           CCSprite::create(thumbFile));
}

void AC2Slider::bindRange(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path, float minimum,
                          float maximum)
{
    // Both bounds are stored before the representation is chosen and bound. The minimum is checked
    // against the initial maximum 0, so -20 to -5 passes: -20 is not above 0, and then -5 is not
    // below -20.
    setMinimumValue(minimum);
    setMaximumValue(maximum);
    if (minimum == 0.f && maximum == 100.f)
        bindPercent(manager, path, 0);
    else
        bindUnits(manager, path, 0);
}

void AC2Slider::setValue(float value)
{
    AC2GuiControlT<float>::sendValue(value);
}

void AC2Slider::setValue(const float& value)
{
    // Shown through the base class, since the float overload of this class would send the unit's
    // own value back to it.
    KX9Slider::setValue(value);
}

void AC2Slider::setMinimumValue(float value)
{
    BoundRange::checkMinimum(value, getMaximumValue());
    storeMinimum(value);
}

void AC2Slider::setMaximumValue(float value)
{
    BoundRange::checkMaximum(value, getMinimumValue());
    storeMaximum(value);
}

void AC2Slider::sliderEnded(CCPoint)
{
    tintThumb(false);
    setSelected(false);
}

void AC2Slider::setSelected(bool selected)
{
    CCControl::setSelected(selected);
    // Until the unit has given a value the thumb keeps its image, though the framework has already
    // been told of the selection.
    if (!hasValue() || getThumbSprite() == nullptr)
        return;
    const std::string& file = selected && !selectedThumbFile_.empty() ? selectedThumbFile_ : thumbFile_;
    if (file.empty())
        return;
    // A file that yields no texture leaves the current image in place.
    if (CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(file.c_str()))
        getThumbSprite()->setTexture(texture);
}

void AC2Slider::showEnabled(bool on)
{
    KX9Slider::setEnabled(on);
    setTouchEnabled(on);
    // The knob rests at the start while disabled and goes back to the
    // unit's value when enabled again: the unit does not report an unchanged
    // value anew.
    if (!on)
        KX9Slider::setValue(0.f);
    else
        showHeldValue();
    if (CCSprite* thumb = getThumbSprite())
        thumb->setOpacity(on ? kEnabledOpacity : kDisabledThumbOpacity);
    if (CCScale9Sprite* progress = getProgressSprite())
        progress->setOpacity(on ? kEnabledOpacity : kHiddenOpacity);
}

void AC2Slider::update(float dt)
{
    (void)dt;
}

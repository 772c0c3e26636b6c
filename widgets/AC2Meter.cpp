/*
 * Draws a unit's number as a bar and keeps its scale in step with the binding. create fixes the
 * bounds before it binds, because they choose the representation. Afterwards incoming values go to
 * the bar as a percentage or on the scale, and a change of scale shows the held value again.
 */
#include "widgets/AC2Meter.h"

#include "widgets/BoundRange.h"
#include "widgets/CreateBound.h"

#include "framework/CCScale9Sprite.h"

USING_NS_CC_EXT;

AC2Meter* AC2Meter::create(const char* backgroundFile, const char* fillFile, Crossroads::ControllerManager* manager,
                           const Crossroads::NetPath& path, int controlType, bool horizontal, bool inverted,
                           float minimum, float maximum)
{
    CCScale9Sprite* background = CCScale9Sprite::create(backgroundFile);
    CCScale9Sprite* fill = CCScale9Sprite::create(fillFile);
    return createBound(
        new AC2Meter(horizontal, inverted), [&](AC2Meter* meter) { return meter->initWithSprites(background, fill); },
        [&](AC2Meter* meter) {
            // The maximum goes first: for 20 to 80, 80 passes against the initial minimum 0 and
            // then 20 against 80, whereas 20 first would exceed the initial maximum 1 and throw.
            meter->setMaximumValue(maximum);
            meter->setMinimumValue(minimum);
            if (meter->showsPercent())
                meter->bindPercent(manager, path, controlType);
            else
                meter->bindUnits(manager, path, controlType);
        });
}

void AC2Meter::setValue(float value)
{
    AC2GuiControlT<float>::sendValue(value);
}

void AC2Meter::setValue(const float& value)
{
    if (showsPercent())
        setPercent(value);
    else
        KX9Meter::setValue(value);
}

void AC2Meter::setMinimumValue(float value)
{
    BoundRange::checkMinimum(value, getMaximumValue());
    storeMinimum(value);
    showHeldValue();
}

void AC2Meter::setMaximumValue(float value)
{
    BoundRange::checkMaximum(value, getMinimumValue());
    storeMaximum(value);
    showHeldValue();
}

void AC2Meter::addBreakpoint(float value)
{
    KX9Meter::addBreakpoint(value);
    showHeldValue();
}

void AC2Meter::update(float dt)
{
    (void)dt;
}

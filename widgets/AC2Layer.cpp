/*
 * Creates layers through the framework's factory and ignores the tick.
 */
#include "widgets/AC2Layer.h"

AC2Layer* AC2Layer::create()
{
    return cocos2d::ccCreate<AC2Layer>([](AC2Layer* layer) { return layer->init(); });
}

void AC2Layer::update(float dt)
{
    (void)dt;
}

/*
 * Joins layer behaviour with colour state; creation runs the init inherited from CCLayer.
 */
#include "framework/CCLayerRGBA.h"

#include <typeinfo>

NS_CC_BEGIN

CCLayerRGBA* CCLayerRGBA::create()
{
    return ccCreate<CCLayerRGBA>([](CCLayerRGBA* object) { return object->init(); });
}

bool CCLayerRGBA::drawsThroughBackendOnly() const
{
    return typeid(*this) == typeid(CCLayerRGBA);
}

NS_CC_END

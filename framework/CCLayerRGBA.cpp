#include "framework/CCLayerRGBA.h"

#include <typeinfo>

NS_CC_BEGIN

CCLayerRGBA* CCLayerRGBA::create()
{
    auto* layer = new CCLayerRGBA();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CCLayerRGBA::drawsThroughBackendOnly() const
{
    return typeid(*this) == typeid(CCLayerRGBA);
}

NS_CC_END

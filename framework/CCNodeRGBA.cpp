#include "framework/CCNodeRGBA.h"

#include <typeinfo>

NS_CC_BEGIN

CCNodeRGBA* CCNodeRGBA::create()
{
    auto* node = new CCNodeRGBA();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool CCNodeRGBA::drawsThroughBackendOnly() const
{
    return typeid(*this) == typeid(CCNodeRGBA);
}

NS_CC_END

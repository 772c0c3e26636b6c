/*
 * Creates plain colour nodes, and exempts exactly that class, not its subclasses, from the
 * custom-draw bracket.
 */
#include "framework/CCNodeRGBA.h"

#include <typeinfo>

NS_CC_BEGIN

CCNodeRGBA* CCNodeRGBA::create()
{
    return ccCreate<CCNodeRGBA>([](CCNodeRGBA* object) { return object->init(); });
}

bool CCNodeRGBA::drawsThroughBackendOnly() const
{
    return typeid(*this) == typeid(CCNodeRGBA);
}

NS_CC_END

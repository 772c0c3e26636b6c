/*
 * Creates initialised cells; the drawing check is true for this exact class only, so a subclass
 * must override it to answer otherwise.
 */
#include "framework/CCTableViewCell.h"

#include <typeinfo>

NS_CC_EXT_BEGIN

CCTableViewCell* CCTableViewCell::create()
{
    return cocos2d::ccCreate<CCTableViewCell>([](CCTableViewCell* cell) { return cell->init(); });
}

bool CCTableViewCell::drawsThroughBackendOnly() const
{
    return typeid(*this) == typeid(CCTableViewCell);
}

NS_CC_EXT_END

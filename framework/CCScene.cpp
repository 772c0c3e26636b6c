/*
 * Sets up a root node as large as the director's window size, with its centre anchor left out of
 * positioning.
 */
#include "framework/CCScene.h"

#include "framework/CCDirector.h"

#include <typeinfo>

NS_CC_BEGIN

CCScene* CCScene::create()
{
    return ccCreate<CCScene>([](CCScene* object) { return object->init(); });
}

CCScene::CCScene()
{
    m_bIgnoreAnchorPointForPosition = true;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

bool CCScene::init()
{
    setContentSize(CCDirector::sharedDirector()->getWinSize());
    return true;
}

bool CCScene::drawsThroughBackendOnly() const
{
    // Subclasses get false, since they may draw by other means.
    return typeid(*this) == typeid(CCScene);
}

NS_CC_END

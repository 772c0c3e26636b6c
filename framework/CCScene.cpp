#include "framework/CCScene.h"

#include "framework/CCDirector.h"

#include <typeinfo>

NS_CC_BEGIN

CCScene* CCScene::create()
{
    auto* scene = new CCScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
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
    return typeid(*this) == typeid(CCScene);
}

NS_CC_END

/*
 * Builds the scroll view through ccCreate, passing size and container to initWithViewSize.
 */
#include "widgets/KX9ScrollView.h"

KX9ScrollView* KX9ScrollView::create(cocos2d::CCSize viewSize, cocos2d::CCNode* container)
{
    return cocos2d::ccCreate<KX9ScrollView>(
        [&](KX9ScrollView* view) { return view->initWithViewSize(viewSize, container); });
}

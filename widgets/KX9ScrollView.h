#pragma once

// The scroll view that holds the text of a text box or combo box: the
// framework's scroll view as it is, under the toolkit's own name so that the
// two widgets can be told apart from the framework's views in a scene.
//
// Threads: main thread only.

#include "framework/CCScrollView.h"

class KX9ScrollView : public cocos2d::extension::CCScrollView {
public:
    // Autoreleased; null when the initialisation fails. A null container
    // gives the view an empty one.
    static KX9ScrollView* create(cocos2d::CCSize viewSize, cocos2d::CCNode* container);
};

#pragma once

// Everything of the framework in namespace cocos2d::extension.

#include "cocos2d.h"

#include "framework/CCInvocation.h"
#include "framework/CCScale9Sprite.h"
#include "framework/CCControl.h"
#include "framework/CCControlButton.h"
#include "framework/CCScrollViewDelegate.h"
#include "framework/CCScrollView.h"
#include "framework/CCTableViewCell.h"
#include "framework/CCTableViewDataSource.h"
#include "framework/CCTableViewDelegate.h"
#include "framework/CCTableView.h"

#pragma once

// Everything of the framework in namespace cocos2d.
//
// Threads: CCFileUtils and CCUserDefault may be used from any thread;
// everything else is main-thread only (the frame loop's thread).

#include "framework/CCPlatformMacros.h"
#include "framework/CCGL.h"
#include "framework/ccTypes.h"
#include "framework/CCGeometry.h"
#include "framework/CCAffineTransform.h"
#include "framework/kmVec3.h"

#include "framework/CCObject.h"
#include "framework/CCAutoreleasePool.h"
#include "framework/CCPoolManager.h"
#include "framework/CCArray.h"
#include "framework/CCDictionary.h"
#include "framework/CCString.h"

#include "framework/CCNode.h"
#include "framework/CCRGBAProtocol.h"
#include "framework/CCNodeRGBA.h"
#include "framework/CCLayer.h"
#include "framework/CCLayerRGBA.h"
#include "framework/CCLayerColor.h"
#include "framework/CCScene.h"

#include "framework/CCImage.h"
#include "framework/CCTexture2D.h"
#include "framework/CCTextureCache.h"
#include "framework/CCSpriteFrame.h"
#include "framework/CCAnimation.h"
#include "framework/CCSprite.h"

#include "framework/CCAction.h"
#include "framework/CCFiniteTimeAction.h"
#include "framework/CCActionInterval.h"
#include "framework/CCActionInstant.h"
#include "framework/CCActionManager.h"
#include "framework/CCAnimate.h"
#include "framework/CCCallFunc.h"
#include "framework/CCDelayTime.h"
#include "framework/CCFadeIn.h"
#include "framework/CCFadeOut.h"
#include "framework/CCFadeTo.h"
#include "framework/CCMoveBy.h"
#include "framework/CCMoveTo.h"
#include "framework/CCRepeatForever.h"
#include "framework/CCScaleTo.h"
#include "framework/CCSequence.h"
#include "framework/CCScheduler.h"

#include "framework/CCTouch.h"
#include "framework/CCEvent.h"
#include "framework/CCTouchDelegate.h"
#include "framework/CCTouchDispatcher.h"
#include "framework/CCKeypadDelegate.h"
#include "framework/CCKeypadDispatcher.h"
#include "framework/CCIMEDelegate.h"
#include "framework/CCIMEDispatcher.h"

#include "framework/CCApplicationProtocol.h"
#include "framework/CCApplication.h"
#include "framework/CCDirector.h"
#include "framework/CCEGLView.h"

#include "framework/CCFileUtils.h"
#include "framework/CCUserDefault.h"

#include "framework/CCRenderBackend.h"
#include "framework/CCRecordingBackend.h"
#include "framework/CCGLProgram.h"
#include "framework/CCShaderCache.h"
#include "framework/ccGLStateCache.h"
#include "framework/CCDrawingPrimitives.h"

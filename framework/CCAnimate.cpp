/*
 * Plays an animation on a sprite by turning the action's progress, from 0 to 1, into a frame
 * index. The duration is read from the animation once, in create, so later changes to its delay,
 * loops or frames do not alter the length of an existing action. A sprite's earlier frame is saved
 * at the start and put back by stop, if the animation asks for it.
 */
#include "framework/CCAnimate.h"

#include "framework/CCAnimation.h"
#include "framework/CCArray.h"
#include "framework/CCSprite.h"
#include "framework/CCSpriteFrame.h"

#include <algorithm>
#include <cmath>

NS_CC_BEGIN

CCAnimate* CCAnimate::create(CCAnimation* animation)
{
    if (!animation)
        return nullptr;
    auto* action = new CCAnimate();
    action->initWithDuration(animation->getDuration());
    action->m_pAnimation = animation;
    animation->retain();
    action->autorelease();
    return action;
}

CCAnimate::~CCAnimate()
{
    CC_SAFE_RELEASE(m_pAnimation);
    CC_SAFE_RELEASE(m_pOrigFrame);
}

void CCAnimate::startWithTarget(CCNode* target)
{
    CCActionInterval::startWithTarget(target);
    CC_SAFE_RELEASE_NULL(m_pOrigFrame);
    auto* sprite = dynamic_cast<CCSprite*>(target);
    if (sprite && m_pAnimation->getRestoreOriginalFrame()) {
        m_pOrigFrame = sprite->displayFrame();
        m_pOrigFrame->retain();
    }
}

void CCAnimate::stop()
{
    auto* sprite = dynamic_cast<CCSprite*>(m_pTarget);
    if (sprite && m_pOrigFrame)
        sprite->setDisplayFrame(m_pOrigFrame);
    CC_SAFE_RELEASE_NULL(m_pOrigFrame);
    CCActionInterval::stop();
}

void CCAnimate::update(float time)
{
    auto* sprite = dynamic_cast<CCSprite*>(m_pTarget);
    CCArray* frames = m_pAnimation->getFrames();
    const unsigned int count = frames->count();
    if (!sprite || count == 0)
        return;
    const unsigned int loops = std::max(1u, m_pAnimation->getLoops());
    float within = time * static_cast<float>(loops);
    // Only the fraction within the current loop counts. With 4 frames and 2 loops, time 0.625
    // gives 1.25, then 0.25, then index 1. At the end the fraction would fall back to 0 and show
    // the first frame, so 1 is forced.
    within = time >= 1.f ? 1.f : within - std::floor(within);
    // A fraction of 1 gives count itself, which the clamp turns into the last frame.
    const auto index = std::min(count - 1, static_cast<unsigned int>(within * static_cast<float>(count)));
    auto* frame = static_cast<CCSpriteFrame*>(frames->objectAtIndex(index));
    if (!sprite->isFrameDisplayed(frame))
        sprite->setDisplayFrame(frame);
}

NS_CC_END

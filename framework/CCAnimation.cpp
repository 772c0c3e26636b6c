/*
 * Collects the frames of an animation, from sprite frames or whole images, and derives the playing
 * time from their number. The frames live in an array that the animation creates and owns for its
 * whole life.
 */
#include "framework/CCAnimation.h"

#include "framework/CCArray.h"
#include "framework/CCSpriteFrame.h"
#include "framework/CCTexture2D.h"
#include "framework/CCTextureCache.h"

NS_CC_BEGIN

CCAnimation* CCAnimation::create()
{
    auto* animation = new CCAnimation();
    animation->autorelease();
    return animation;
}

CCAnimation* CCAnimation::createWithSpriteFrames(CCArray* frames, float delay)
{
    CCAnimation* animation = create();
    CCObject* object = nullptr;
    CCARRAY_FOREACH(frames, object)
    {
        // Objects of another type are left out, and a null array gives an animation with no
        // frames.
        if (auto* frame = dynamic_cast<CCSpriteFrame*>(object))
            animation->addSpriteFrame(frame);
    }
    animation->setDelayPerUnit(delay);
    return animation;
}

CCAnimation::CCAnimation() : m_pFrames(new CCArray()) {}

CCAnimation::~CCAnimation()
{
    // Gives back the reference from new in the constructor; the array was not autoreleased.
    m_pFrames->release();
}

void CCAnimation::addSpriteFrame(CCSpriteFrame* frame)
{
    m_pFrames->addObject(frame);
}

void CCAnimation::addSpriteFrameWithFileName(const char* filename)
{
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(filename);
    if (!texture)
        return;
    const CCSize size = texture->getContentSize();
    addSpriteFrame(CCSpriteFrame::createWithTexture(texture, CCRect(0.f, 0.f, size.width, size.height)));
}

float CCAnimation::getDuration() const
{
    // 5 frames at 0.1 seconds with 2 loops last 1 second. The delay starts at 0, and so does the
    // duration until a delay is set.
    return static_cast<float>(m_pFrames->count()) * m_fDelayPerUnit * static_cast<float>(m_uLoops);
}

NS_CC_END

#pragma once

// A list of sprite frames shown one after the other by CCAnimate.
//
// Threads: main thread only.

#include "framework/CCObject.h"

NS_CC_BEGIN

class CCArray;
class CCSpriteFrame;

class CCAnimation : public CCObject {
public:
    static CCAnimation* create();
    // frames: an array of CCSpriteFrame; delay: seconds per frame.
    static CCAnimation* createWithSpriteFrames(CCArray* frames, float delay = 0.f);
    CCAnimation();
    ~CCAnimation() override;

    void addSpriteFrame(CCSpriteFrame* frame);
    // The whole image as one frame; nothing when it cannot be loaded.
    void addSpriteFrameWithFileName(const char* filename);

    CCArray* getFrames() const { return m_pFrames; }
    float getDelayPerUnit() const { return m_fDelayPerUnit; }
    void setDelayPerUnit(float delay) { m_fDelayPerUnit = delay; }
    // Frames × delay × loops.
    float getDuration() const;
    unsigned int getLoops() const { return m_uLoops; }
    void setLoops(unsigned int loops) { m_uLoops = loops; }
    bool getRestoreOriginalFrame() const { return m_bRestoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { m_bRestoreOriginalFrame = restore; }

private:
    CCArray* m_pFrames;
    float m_fDelayPerUnit = 0.f;
    unsigned int m_uLoops = 1;
    bool m_bRestoreOriginalFrame = false;
};

NS_CC_END

#pragma once

// An action with a known duration (instant actions have 0).
//
// Threads: main thread only.

#include "framework/CCAction.h"

NS_CC_BEGIN

class CCFiniteTimeAction : public CCAction {
public:
    float getDuration() const { return m_fDuration; }
    void setDuration(float duration) { m_fDuration = duration; }

protected:
    float m_fDuration = 0.f;
};

NS_CC_END

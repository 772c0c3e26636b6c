#pragma once

// Runs actions one after the other, back to back: when one ends inside a
// frame the next starts in the same frame, so instant actions (CCCallFunc)
// at the end run in the step that completes the action before them.
//
// Threads: main thread only.

#include "framework/CCActionInterval.h"

#include <vector>

NS_CC_BEGIN

class CCArray;

class CCSequence : public CCActionInterval {
public:
    // A null-terminated list of actions.
    static CCSequence* create(CCFiniteTimeAction* action1, ...);
    static CCSequence* createWithTwoActions(CCFiniteTimeAction* one, CCFiniteTimeAction* two);
    static CCSequence* create(CCArray* actions);
    ~CCSequence() override;

    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(float time) override;

private:
    bool initWithActions(const std::vector<CCFiniteTimeAction*>& actions);

    std::vector<CCFiniteTimeAction*> m_actions;
    std::vector<float> m_starts;
    std::size_t m_current = 0;
    bool m_currentStarted = false;
};

NS_CC_END

/*
 * Spreads its own progress from 0 to 1 over a list of child actions. Initialisation retains the
 * children and records when each one starts, as a running sum of durations. After startWithTarget
 * rewinds, update walks forward through the list, starting, advancing and stopping children, and
 * may finish several in one call. It never goes back to an earlier child.
 */
#include "framework/CCSequence.h"

#include "framework/CCArray.h"

#include <cstdarg>

NS_CC_BEGIN

CCSequence* CCSequence::create(CCFiniteTimeAction* action1, ...)
{
    std::vector<CCFiniteTimeAction*> actions;
    va_list args;
    va_start(args, action1);
    // The list must end with a null pointer, since nothing else marks its end; a null first
    // argument gives an empty sequence.
    for (CCFiniteTimeAction* next = action1; next != nullptr; next = va_arg(args, CCFiniteTimeAction*))
        actions.push_back(next);
    va_end(args);
    auto* sequence = new CCSequence();
    sequence->initWithActions(actions);
    sequence->autorelease();
    return sequence;
}

CCSequence* CCSequence::createWithTwoActions(CCFiniteTimeAction* one, CCFiniteTimeAction* two)
{
    return create(one, two, nullptr);
}

CCSequence* CCSequence::create(CCArray* actions)
{
    std::vector<CCFiniteTimeAction*> list;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(actions, object)
    {
        // Objects that are not finite-time actions are left out silently.
        if (auto* action = dynamic_cast<CCFiniteTimeAction*>(object))
            list.push_back(action);
    }
    auto* sequence = new CCSequence();
    sequence->initWithActions(list);
    sequence->autorelease();
    return sequence;
}

bool CCSequence::initWithActions(const std::vector<CCFiniteTimeAction*>& actions)
{
    float total = 0.f;
    for (CCFiniteTimeAction* action : actions) {
        if (!action)
            continue;
        action->retain();
        m_actions.push_back(action);
        // Durations of 1, 0 and 2 give starts of 0, 1 and 1, and a total of 3.
        m_starts.push_back(total);
        total += action->getDuration();
    }
    return CCActionInterval::initWithDuration(total);
}

CCSequence::~CCSequence()
{
    for (CCFiniteTimeAction* action : m_actions)
        action->release();
}

void CCSequence::startWithTarget(CCNode* target)
{
    CCActionInterval::startWithTarget(target);
    // No child is started here: update does so when its turn comes, so a child begins from the
    // state its predecessor left the target in.
    m_current = 0;
    m_currentStarted = false;
}

void CCSequence::stop()
{
    if (m_currentStarted && m_current < m_actions.size())
        m_actions[m_current]->stop();
    m_currentStarted = false;
    CCActionInterval::stop();
}

void CCSequence::update(float time)
{
    const float now = time * m_fDuration;
    // Keeps this sequence alive if an instant action releases it (a call
    // that stops the node's actions).
    retain();
    while (m_current < m_actions.size() && m_pTarget) {
        CCFiniteTimeAction* action = m_actions[m_current];
        if (!m_currentStarted) {
            action->startWithTarget(m_pTarget);
            m_currentStarted = true;
        }
        const float start = m_starts[m_current];
        const float duration = action->getDuration();
        // With durations 1, 0 and 2, a time of 0.5 makes now 1.5: the first two children finish
        // and the third gets (1.5 - 1) / 2 = 0.25. Testing time itself lets the last step finish
        // every child even if rounding leaves now just short.
        if (time >= 1.f || now >= start + duration) {
            action->update(1.f);
            if (!m_currentStarted)
                break;  // stopped from inside the action
            action->stop();
            m_currentStarted = false;
            ++m_current;
            continue;
        }
        action->update(duration > 0.f ? (now - start) / duration : 1.f);
        break;
    }
    release();
}

NS_CC_END

/*
 * Default action behaviour: starting records the node, stopping clears only the current target,
 * and stepping does nothing.
 */
#include "framework/CCAction.h"

NS_CC_BEGIN

CCAction::~CCAction() = default;

void CCAction::startWithTarget(CCNode* target)
{
    m_pOriginalTarget = target;
    m_pTarget = target;
}

void CCAction::stop()
{
    m_pTarget = nullptr;
}

void CCAction::step(float dt)
{
    (void)dt;
}

void CCAction::update(float time)
{
    (void)time;
}

NS_CC_END

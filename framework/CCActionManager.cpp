/*
 * Keeps one entry per target with its list of retained actions, and steps them all in update. The
 * map finds an entry by target, while the vector owns the entries and fixes their order. During an
 * update removals only blank slots and mark entries dead, so indices and entry pointers in the
 * running loops stay valid; purgeRemoved compacts afterwards. An action that finishes is stopped
 * before it is removed, while the remove methods release it without calling stop.
 */
#include "framework/CCActionManager.h"

#include "framework/CCAction.h"
#include "framework/CCNode.h"

#include <algorithm>

NS_CC_BEGIN

CCActionManager::CCActionManager() = default;

CCActionManager::~CCActionManager()
{
    removeAllActions();
}

CCActionManager::Entry* CCActionManager::findEntry(const CCObject* target) const
{
    const auto it = m_byTarget.find(target);
    return it == m_byTarget.end() ? nullptr : it->second;
}

void CCActionManager::addAction(CCAction* action, CCNode* target, bool paused)
{
    if (!action || !target)
        return;
    Entry* entry = findEntry(target);
    if (!entry) {
        auto fresh = std::make_unique<Entry>();
        fresh->target = target;
        // Applies to a new entry only; a target that already has one keeps its paused state.
        fresh->paused = paused;
        entry = fresh.get();
        m_entries.push_back(std::move(fresh));
        m_byTarget[target] = entry;
    }
    // Adding an action twice to the same target does nothing: no second retain and no restart.
    if (std::find(entry->actions.begin(), entry->actions.end(), action) != entry->actions.end())
        return;
    // Retained and listed before it starts, so code run from startWithTarget already finds the
    // action here.
    action->retain();
    entry->actions.push_back(action);
    action->startWithTarget(target);
}

void CCActionManager::removeAt(Entry* entry, std::size_t index)
{
    CCAction* action = entry->actions[index];
    if (!action)
        return;
    // Erasing during an update would shift later actions under the loop's index, so the slot is
    // blanked instead.
    if (m_updating)
        entry->actions[index] = nullptr;
    else
        entry->actions.erase(entry->actions.begin() + static_cast<std::ptrdiff_t>(index));
    // Comes after the slot is cleared: this may destroy the action, and code run by that no longer
    // finds it in the list.
    action->release();
}

void CCActionManager::dropIfEmpty(Entry* entry)
{
    const bool any = std::any_of(entry->actions.begin(), entry->actions.end(), [](CCAction* a) { return a; });
    if (any)
        return;
    // Leaves the map at once, so an action added to the same target later in this update gets a
    // fresh entry while the dead one waits for the purge.
    entry->dead = true;
    m_byTarget.erase(entry->target);
    if (!m_updating)
        purgeRemoved();
}

void CCActionManager::purgeRemoved()
{
    for (auto& entry : m_entries) {
        auto& actions = entry->actions;
        actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    }
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const std::unique_ptr<Entry>& e) { return e->dead; }),
                    m_entries.end());
}

void CCActionManager::removeAllActions()
{
    std::vector<Entry*> all;
    for (auto& entry : m_entries)
        if (!entry->dead)
            all.push_back(entry.get());
    for (Entry* entry : all)
        removeAllActionsFromTarget(entry->target);
}

void CCActionManager::removeAllActionsFromTarget(const CCObject* target)
{
    Entry* entry = findEntry(target);
    if (!entry)
        return;
    // Mark first, release after: releasing may destroy objects that call back.
    std::vector<CCAction*> released;
    for (auto& action : entry->actions) {
        if (action)
            released.push_back(action);
        action = nullptr;
    }
    // All slots are null by now, so this always retires the entry.
    dropIfEmpty(entry);
    for (CCAction* action : released)
        action->release();
}

void CCActionManager::removeAction(CCAction* action)
{
    if (!action)
        return;
    // Searches every live entry, as the action is not asked for its target, and stops at the first
    // match.
    for (auto& entry : m_entries) {
        if (entry->dead)
            continue;
        auto& actions = entry->actions;
        const auto it = std::find(actions.begin(), actions.end(), action);
        if (it == actions.end())
            continue;
        Entry* raw = entry.get();
        removeAt(raw, static_cast<std::size_t>(it - actions.begin()));
        dropIfEmpty(raw);
        return;
    }
}

void CCActionManager::removeActionByTag(int tag, const CCObject* target)
{
    Entry* entry = findEntry(target);
    if (!entry)
        return;
    // Removes only the first action with the tag; others with the same tag keep running.
    for (std::size_t i = 0; i < entry->actions.size(); ++i) {
        CCAction* action = entry->actions[i];
        if (action && action->getTag() == tag) {
            removeAt(entry, i);
            dropIfEmpty(entry);
            return;
        }
    }
}

CCAction* CCActionManager::getActionByTag(int tag, const CCObject* target) const
{
    const Entry* entry = findEntry(target);
    if (!entry)
        return nullptr;
    // Slots blanked during an update are skipped. The returned pointer is not retained for the
    // caller.
    for (CCAction* action : entry->actions)
        if (action && action->getTag() == tag)
            return action;
    return nullptr;
}

unsigned int CCActionManager::numberOfRunningActionsInTarget(const CCObject* target) const
{
    const Entry* entry = findEntry(target);
    if (!entry)
        return 0;
    return static_cast<unsigned int>(
        std::count_if(entry->actions.begin(), entry->actions.end(), [](CCAction* a) { return a; }));
}

void CCActionManager::pauseTarget(const CCObject* target)
{
    // A target without an entry is ignored and the pause is not remembered for actions added
    // later.
    if (Entry* entry = findEntry(target))
        entry->paused = true;
}

void CCActionManager::resumeTarget(const CCObject* target)
{
    if (Entry* entry = findEntry(target))
        entry->paused = false;
}

bool CCActionManager::isTargetPaused(const CCObject* target) const
{
    const Entry* entry = findEntry(target);
    return entry && entry->paused;
}

void CCActionManager::update(float dt)
{
    // A nested call from a running action would clear the flag and purge under the outer loop.
    if (m_updating)
        return;
    m_updating = true;
    // Taken once, so targets first added during this update wait for the next one.
    const std::size_t entryCount = m_entries.size();
    for (std::size_t i = 0; i < entryCount; ++i) {
        // The entry sits on the heap, so this pointer survives m_entries growing during a step.
        Entry* entry = m_entries[i].get();
        const std::size_t actionCount = entry->actions.size();
        // Dead and paused are tested again before each action, so pausing the target from one
        // action holds back the rest in the same frame.
        for (std::size_t j = 0; j < actionCount && !entry->dead && !entry->paused; ++j) {
            CCAction* action = entry->actions[j];
            if (!action)
                continue;
            // Keeps the action alive through its own step, even if that step removes it and drops
            // the manager's reference.
            action->retain();
            action->step(dt);
            // The step may have removed this action, all of the target's
            // actions, or destroyed the target itself.
            if (!entry->dead && entry->actions[j] == action && action->isDone()) {
                action->stop();
                // stop may itself have removed the action, so the slot is checked again to avoid a
                // second release.
                if (!entry->dead && entry->actions[j] == action) {
                    removeAt(entry, j);
                    dropIfEmpty(entry);
                }
            }
            action->release();
        }
    }
    m_updating = false;
    purgeRemoved();
}

NS_CC_END

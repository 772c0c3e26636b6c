/*
 * Drives per-frame updates and interval timers. Each target has one Entry, owned by m_entries and
 * found through m_byTarget, while m_updates lists the entries with a per-frame update in priority
 * order. update() runs those first, then the timers. During a tick removals only set marks and
 * additions are marked fresh; purgeRemoved does the erasing and clears the fresh marks when the
 * tick ends. Nothing here retains a target, so it must be unscheduled before it is destroyed.
 */
#include "framework/CCScheduler.h"

#include <algorithm>

NS_CC_BEGIN

namespace {
// Timers fire this much early so that a frame of slightly less than the
// interval still counts.
constexpr float kFireTolerance = 0.001f;
}

CCScheduler::CCScheduler() = default;
CCScheduler::~CCScheduler() = default;

CCScheduler::Entry* CCScheduler::findEntry(const CCObject* target) const
{
    const auto it = m_byTarget.find(target);
    return it == m_byTarget.end() ? nullptr : it->second;
}

CCScheduler::Entry* CCScheduler::entryFor(CCObject* target, bool paused)
{
    // A known target keeps its present pause state; the paused argument counts only for a new
    // entry.
    if (Entry* entry = findEntry(target))
        return entry;
    auto entry = std::make_unique<Entry>();
    entry->target = target;
    entry->paused = paused;
    // The entry lives on the heap, so this pointer stays good when m_entries moves its storage.
    Entry* raw = entry.get();
    m_entries.push_back(std::move(entry));
    m_byTarget[target] = raw;
    return raw;
}

// May return a timer already marked removed, so callers have to look at that flag.
CCScheduler::Timer* CCScheduler::findTimer(Entry* entry, SEL_SCHEDULE selector) const
{
    if (!entry)
        return nullptr;
    for (auto& timer : entry->timers)
        if (timer.selector == selector)
            return &timer;
    return nullptr;
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, bool paused)
{
    if (!selector || !target)
        return;
    Entry* entry = entryFor(target, paused);
    if (Timer* timer = findTimer(entry, selector)) {
        // A timer removed earlier in this tick is revived from zero. A live one keeps its elapsed
        // time: 0.4 s into a 1 s interval, a change to 0.5 s makes it fire about 0.1 s later.
        if (timer->removed) {
            *timer = Timer{selector, interval, 0.f, false, m_updating};
        } else {
            timer->interval = interval;
        }
        return;
    }
    // Fresh during a tick, so the time of the current frame isn't counted for a timer that didn't
    // exist when it began.
    entry->timers.push_back(Timer{selector, interval, 0.f, false, m_updating});
}

void CCScheduler::unscheduleSelector(SEL_SCHEDULE selector, CCObject* target)
{
    Entry* entry = findEntry(target);
    if (!entry)
        return;
    auto& timers = entry->timers;
    for (std::size_t i = 0; i < timers.size(); ++i) {
        if (timers[i].selector != selector || timers[i].removed)
            continue;
        // update() walks this vector by index, and erasing now would shift the timers under it.
        if (m_updating)
            timers[i].removed = true;
        else
            timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    // Outside a tick this may free the entry, so it must not be used afterwards.
    dropIfEmpty(entry);
}

void CCScheduler::scheduleUpdateForTarget(CCObject* target, int priority, bool paused)
{
    if (!target)
        return;
    Entry* entry = entryFor(target, paused);
    // A second call doesn't change the priority; the update has to be unscheduled first.
    if (entry->hasUpdate)
        return;
    entry->hasUpdate = true;
    entry->updateFresh = m_updating;
    entry->priority = priority;
    // An update unscheduled earlier in this tick is still listed if timers kept its entry alive.
    // Without this it would be listed twice.
    m_updates.erase(std::remove(m_updates.begin(), m_updates.end(), entry), m_updates.end());
    // Equal priorities run in the order they were scheduled: adding 0 to 0, 0, 5 inserts at index
    // 2.
    const auto at = std::upper_bound(m_updates.begin(), m_updates.end(), priority,
                                     [](int p, const Entry* e) { return p < e->priority; });
    m_updates.insert(at, entry);
}

void CCScheduler::unscheduleUpdateForTarget(const CCObject* target)
{
    Entry* entry = findEntry(target);
    if (!entry || !entry->hasUpdate)
        return;
    entry->hasUpdate = false;
    if (!m_updating)
        m_updates.erase(std::remove(m_updates.begin(), m_updates.end(), entry), m_updates.end());
    dropIfEmpty(entry);
}

void CCScheduler::unscheduleAllForTarget(const CCObject* target)
{
    Entry* entry = findEntry(target);
    if (!entry)
        return;
    for (auto& timer : entry->timers)
        timer.removed = true;
    entry->hasUpdate = false;
    dropIfEmpty(entry);
}

void CCScheduler::unscheduleAll()
{
    // Collected first, because each call below may erase from m_entries and would upset a loop
    // over it.
    std::vector<Entry*> all;
    for (auto& entry : m_entries)
        if (!entry->dead)
            all.push_back(entry.get());
    for (Entry* entry : all)
        unscheduleAllForTarget(entry->target);
}

// An entry with nothing left goes; its target may be destroyed right after,
// so it leaves the lookup at once even while the frame still iterates.
void CCScheduler::dropIfEmpty(Entry* entry)
{
    const bool anyTimer = std::any_of(entry->timers.begin(), entry->timers.end(),
                                      [](const Timer& t) { return !t.removed; });
    if (anyTimer || entry->hasUpdate)
        return;
    // During a tick the dead entry stays allocated for the loops in update(). Scheduling the same
    // address again makes a new entry.
    entry->dead = true;
    m_byTarget.erase(entry->target);
    if (!m_updating)
        purgeRemoved();
}

void CCScheduler::purgeRemoved()
{
    for (auto& entry : m_entries) {
        auto& timers = entry->timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(), [](const Timer& t) { return t.removed; }),
                     timers.end());
        for (auto& timer : timers)
            timer.fresh = false;
        entry->updateFresh = false;
    }
    // Must come before m_entries is purged: the test reads through raw pointers to entries that
    // are freed there.
    m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(),
                                   [](const Entry* e) { return e->dead || !e->hasUpdate; }),
                    m_updates.end());
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const std::unique_ptr<Entry>& e) { return e->dead; }),
                    m_entries.end());
}

void CCScheduler::pauseTarget(CCObject* target)
{
    if (Entry* entry = findEntry(target))
        entry->paused = true;
}

void CCScheduler::resumeTarget(CCObject* target)
{
    if (Entry* entry = findEntry(target))
        entry->paused = false;
}

bool CCScheduler::isTargetPaused(const CCObject* target) const
{
    const Entry* entry = findEntry(target);
    return entry && entry->paused;
}

bool CCScheduler::isScheduled(SEL_SCHEDULE selector, const CCObject* target) const
{
    // intervalOf gives -1 for a missing or removed timer, so an interval of 0 still counts as
    // scheduled.
    return intervalOf(selector, target) >= 0.f;
}

float CCScheduler::intervalOf(SEL_SCHEDULE selector, const CCObject* target) const
{
    const Timer* timer = findTimer(findEntry(target), selector);
    return timer && !timer->removed ? timer->interval : -1.f;
}

void CCScheduler::update(float dt)
{
    if (m_updating)
        return;  // a nested tick from inside a callback would corrupt the iteration
    m_updating = true;

    // A copy, since callbacks may insert into m_updates. Its pointers hold for the whole loop
    // because entries are freed only in purgeRemoved, which waits for the end of the tick.
    const std::vector<Entry*> updates = m_updates;
    for (Entry* entry : updates) {
        // Checked just before each call, as an earlier callback may have paused or unscheduled
        // this target.
        if (entry->dead || entry->paused || !entry->hasUpdate || entry->updateFresh)
            continue;
        entry->target->update(dt);
    }

    // Entries added by callbacks lie beyond this count and wait for the next tick. Access goes by
    // index because adding may move the vector.
    const std::size_t entryCount = m_entries.size();
    for (std::size_t i = 0; i < entryCount; ++i) {
        Entry* entry = m_entries[i].get();
        const std::size_t timerCount = entry->timers.size();
        for (std::size_t j = 0; j < timerCount && !entry->dead && !entry->paused; ++j) {
            Timer& timer = entry->timers[j];
            if (timer.removed || timer.fresh)
                continue;
            timer.elapsed += dt;
            if (timer.elapsed < timer.interval - kFireTolerance)
                continue;
            // The callback receives the time really passed, and the surplus is dropped. With
            // interval 0.5 and ticks of 0.2 it fires on the third with 0.6, then counts from 0
            // again. A timer fires at most once per tick.
            const float elapsed = timer.elapsed;
            timer.elapsed = 0.f;
            // The callback may add timers (reallocating the vector) or
            // destroy the target: nothing of them is touched afterwards.
            const SEL_SCHEDULE selector = timer.selector;
            (entry->target->*selector)(elapsed);
        }
    }

    m_updating = false;
    purgeRemoved();
}

NS_CC_END

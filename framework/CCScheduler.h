#pragma once

// Calls member selectors of targets at intervals, and update(dt) of targets
// that asked for it every frame.
//
// Timing: each timer adds the frame's dt to its own accumulator and fires at
// most once per frame, as soon as the accumulator reaches the interval less
// 1 ms; the callback receives the accumulated time and the accumulator starts
// again from 0. Long frames therefore never cause catch-up calls, and a
// 1/30-s timer fires on every frame of a 1/30-s loop despite jitter.
// Scheduling a selector that is already scheduled only changes its interval.
// Per-frame updates run first (lower priority first), then timers in the
// order in which their targets were first scheduled. Callbacks may schedule
// and unschedule anything, including themselves; what is added during a
// frame first runs in the next frame.
//
// Targets are not retained: a node unschedules itself when destroyed.
//
// Threads: main thread only.

#include "framework/CCObject.h"

#include <memory>
#include <unordered_map>
#include <vector>

NS_CC_BEGIN

class CCScheduler : public CCObject {
public:
    CCScheduler();
    ~CCScheduler() override;

    void update(float dt) override;

    // A new target starts paused when paused is true; an already scheduled
    // target keeps its pause state.
    void scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, bool paused);
    void unscheduleSelector(SEL_SCHEDULE selector, CCObject* target);
    void scheduleUpdateForTarget(CCObject* target, int priority, bool paused);
    void unscheduleUpdateForTarget(const CCObject* target);
    void unscheduleAllForTarget(const CCObject* target);
    void unscheduleAll();

    void pauseTarget(CCObject* target);
    void resumeTarget(CCObject* target);
    bool isTargetPaused(const CCObject* target) const;

    bool isScheduled(SEL_SCHEDULE selector, const CCObject* target) const;
    // The interval of a scheduled selector, negative when not scheduled.
    float intervalOf(SEL_SCHEDULE selector, const CCObject* target) const;

private:
    struct Timer {
        SEL_SCHEDULE selector;
        float interval;
        float elapsed;
        bool removed;
        bool fresh;  // added during the current frame
    };
    struct Entry {
        CCObject* target = nullptr;
        bool paused = false;
        bool dead = false;
        std::vector<Timer> timers;
        bool hasUpdate = false;
        bool updateFresh = false;
        int priority = 0;
    };

    Entry* entryFor(CCObject* target, bool paused);
    Entry* findEntry(const CCObject* target) const;
    Timer* findTimer(Entry* entry, SEL_SCHEDULE selector) const;
    void dropIfEmpty(Entry* entry);
    void purgeRemoved();

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::unordered_map<const CCObject*, Entry*> m_byTarget;
    std::vector<Entry*> m_updates;  // entries with an update, by priority
    bool m_updating = false;
};

NS_CC_END

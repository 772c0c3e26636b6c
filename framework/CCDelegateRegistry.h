#pragma once

// The registered delegates of a dispatcher, safe to change while the
// dispatcher is calling them: between lock() and unlock() additions and
// removals wait (a removed delegate is marked at once, so the running
// dispatch skips it) and are applied in order by unlock(). Delegates that
// are CCObjects are retained while registered or waiting to be. A duplicate
// registration is ignored.
//
// Threads: main thread only.

#include "framework/CCObject.h"

#include <algorithm>
#include <functional>
#include <vector>

NS_CC_BEGIN

template <typename Delegate, typename Extra>
class CCDelegateRegistry {
public:
    struct Entry {
        Delegate* delegate = nullptr;
        CCObject* object = nullptr;  // retained
        bool removed = false;
        Extra extra{};
    };
    // Where a new entry goes among the current ones (default: last).
    using Placement = std::function<std::size_t(const std::vector<Entry>&, const Entry&)>;

    explicit CCDelegateRegistry(Placement placement = {}) : m_placement(std::move(placement)) {}
    CCDelegateRegistry(const CCDelegateRegistry&) = delete;
    CCDelegateRegistry& operator=(const CCDelegateRegistry&) = delete;
    ~CCDelegateRegistry()
    {
        for (auto& change : m_pending)
            CC_SAFE_RELEASE(change.entry.object);
        m_pending.clear();
        m_locked = false;
        removeAll();
    }

    void add(Delegate* delegate, const Extra& extra)
    {
        if (!delegate)
            return;
        Change change;
        change.add = true;
        change.entry.delegate = delegate;
        change.entry.object = dynamic_cast<CCObject*>(delegate);
        change.entry.extra = extra;
        CC_SAFE_RETAIN(change.entry.object);
        m_pending.push_back(change);
        if (!m_locked)
            applyPending();
    }

    void remove(Delegate* delegate)
    {
        if (!delegate)
            return;
        for (auto& entry : m_entries)
            if (entry.delegate == delegate)
                entry.removed = true;
        Change change;
        change.entry.delegate = delegate;
        m_pending.push_back(change);
        if (!m_locked)
            applyPending();
    }

    void removeAll()
    {
        std::vector<Delegate*> all;
        for (const auto& entry : m_entries)
            all.push_back(entry.delegate);
        for (Delegate* delegate : all)
            remove(delegate);
    }

    // From a delegate's destructor: dropped without a release (its count is
    // already gone), pending changes included.
    void forgetDestroyed(const Delegate* delegate)
    {
        for (auto& entry : m_entries) {
            if (entry.delegate == delegate) {
                entry.removed = true;
                entry.object = nullptr;
            }
        }
        if (!m_locked)
            m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                           [delegate](const Entry& e) { return e.delegate == delegate; }),
                            m_entries.end());
        m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                       [delegate](const Change& c) { return c.entry.delegate == delegate; }),
                        m_pending.end());
    }

    Entry* find(const Delegate* delegate)
    {
        for (auto& entry : m_entries)
            if (entry.delegate == delegate && !entry.removed)
                return &entry;
        return nullptr;
    }
    bool isRegistered(const Delegate* delegate) const
    {
        return std::any_of(m_entries.begin(), m_entries.end(),
                           [delegate](const Entry& e) { return e.delegate == delegate && !e.removed; });
    }
    std::size_t liveCount() const
    {
        return static_cast<std::size_t>(
            std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.removed; }));
    }

    // While locked the entry vector keeps its size and place in memory, so a
    // dispatch may walk it by index.
    std::vector<Entry>& entries() { return m_entries; }
    bool isLocked() const { return m_locked; }
    void lock() { m_locked = true; }
    void unlock()
    {
        m_locked = false;
        applyPending();
    }

private:
    struct Change {
        bool add = false;
        Entry entry;
    };

    void erase(const Delegate* delegate)
    {
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [delegate](const Entry& e) { return e.delegate == delegate; });
        if (it == m_entries.end())
            return;
        CCObject* object = it->object;
        m_entries.erase(it);
        CC_SAFE_RELEASE(object);
    }

    void applyPending()
    {
        // Releasing may destroy delegates whose destructors call back: take
        // the whole list first.
        std::vector<Change> pending;
        pending.swap(m_pending);
        for (auto& change : pending) {
            if (!change.add) {
                erase(change.entry.delegate);
            } else if (isRegistered(change.entry.delegate)) {
                CC_SAFE_RELEASE(change.entry.object);
            } else {
                const std::size_t at = m_placement ? m_placement(m_entries, change.entry) : m_entries.size();
                m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(std::min(at, m_entries.size())),
                                 change.entry);
            }
        }
    }

    Placement m_placement;
    std::vector<Entry> m_entries;
    std::vector<Change> m_pending;
    bool m_locked = false;
};

NS_CC_END

#pragma once

// Runs the actions of all nodes, once per frame. Actions are retained while
// they run; a done action is stopped and removed in the step that finished
// it (so it still counts as running while its last call-function runs).
// Targets are not retained: a node removes its actions when destroyed.
// Actions may be added and removed from inside a running action.
//
// Threads: main thread only.

#include "framework/CCObject.h"

#include <memory>
#include <unordered_map>
#include <vector>

NS_CC_BEGIN

class CCAction;
class CCNode;

class CCActionManager : public CCObject {
public:
    CCActionManager();
    ~CCActionManager() override;

    void addAction(CCAction* action, CCNode* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(const CCObject* target);
    void removeAction(CCAction* action);
    void removeActionByTag(int tag, const CCObject* target);
    CCAction* getActionByTag(int tag, const CCObject* target) const;
    unsigned int numberOfRunningActionsInTarget(const CCObject* target) const;

    void pauseTarget(const CCObject* target);
    void resumeTarget(const CCObject* target);
    bool isTargetPaused(const CCObject* target) const;

    void update(float dt) override;

private:
    struct Entry {
        CCObject* target = nullptr;
        bool paused = false;
        bool dead = false;
        std::vector<CCAction*> actions;  // null: removed while iterating
    };

    Entry* findEntry(const CCObject* target) const;
    void removeAt(Entry* entry, std::size_t index);
    void dropIfEmpty(Entry* entry);
    void purgeRemoved();

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::unordered_map<const CCObject*, Entry*> m_byTarget;
    bool m_updating = false;
};

NS_CC_END

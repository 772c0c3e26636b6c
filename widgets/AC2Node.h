#pragma once

// The mix-in that every node taking part in device binding carries beside its
// framework base (CCLayer, CCNodeRGBA, a control, ...).
//
// Adding a child through AC2Node adds it to the framework node of the same
// object and records it, when it is an AC2Node as well, together with the
// nodes it had recorded itself. The bookkeeping (owner, registeredNodes) is
// never read by the program; it is kept so that a node can tell which bound
// nodes were put under it.
//
// A class deriving from both a framework node and AC2Node inherits two sets
// of addChild overloads: it chooses one set with a using-declaration
// (AC2Layer takes AC2Node's, so that every child added to a page is
// registered). The framework's own addChild still runs when called through a
// CCNode pointer, without registering.
//
// Threads: main thread only.

#include <vector>

namespace cocos2d {
class CCNode;
}

class AC2Node {
public:
    AC2Node() = default;
    AC2Node(const AC2Node&) = delete;
    AC2Node& operator=(const AC2Node&) = delete;

    // Empty. A class that also derives from a framework node overrides both
    // update functions with one, so that both bases reach the same update.
    virtual void update(float dt);
    // Refreshes every control in the process-wide control registry; the node
    // it is called on does not matter.
    virtual void refreshControls();
    // Makes this node the owner of `node` and records `node` and the nodes it
    // recorded in this node's owner's list, or in this node's own list when it
    // has no owner (only one level up is followed).
    virtual void registerNode(AC2Node* node);
    // registerNode for a child that is also an AC2Node; nothing for others.
    virtual void registerChild(cocos2d::CCNode* child);
    virtual ~AC2Node();

    // Adds the child to this object's framework node (same arguments), then
    // registers it. Throws AC2Exception when this object is no framework node.
    void addChild(cocos2d::CCNode* child);
    void addChild(cocos2d::CCNode* child, int zOrder) { addChildWithZOrder(child, zOrder); }
    void addChild(cocos2d::CCNode* child, int zOrder, int tag) { addChildWithTag(child, zOrder, tag); }
    void addChildWithZOrder(cocos2d::CCNode* child, int zOrder);
    void addChildWithTag(cocos2d::CCNode* child, int zOrder, int tag);

    AC2Node* owner() const { return owner_; }
    // Not owned: the entries are bookkeeping only and are never dereferenced.
    const std::vector<AC2Node*>& registeredNodes() const { return registeredNodes_; }

private:
    cocos2d::CCNode* frameworkNode();

    AC2Node* owner_ = nullptr;
    std::vector<AC2Node*> registeredNodes_;
};

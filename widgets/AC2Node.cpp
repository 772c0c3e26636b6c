/*
 * Adds children to the framework node of the same object and keeps a flat record of the bound
 * nodes beneath it. The addChild variants find the framework side by a cast, add there, then
 * register; refreshing goes through the control registry and ignores that record.
 */
#include "widgets/AC2Node.h"

#include "widgets/AC2GuiControl.h"
#include "widgets/ControlRegistry.h"

#include "device/AC2Exception.h"
#include "framework/CCNode.h"

AC2Node::~AC2Node() = default;

void AC2Node::update(float dt)
{
    (void)dt;
}

void AC2Node::refreshControls()
{
    AC2GuiControl::controlRegistry().forEach([](AC2GuiControl* control) { control->refresh(true); });
}

void AC2Node::registerNode(AC2Node* node)
{
    // With S owning P, a node C added to P lands in S's list, not P's; C's owner is still P.
    std::vector<AC2Node*>& target = owner_ != nullptr ? owner_->registeredNodes_ : registeredNodes_;
    // Copied first: `node` may be this node's owner, whose list is the target.
    const std::vector<AC2Node*> below = node->registeredNodes_;
    node->owner_ = this;
    target.push_back(node);
    target.insert(target.end(), below.begin(), below.end());
}

void AC2Node::registerChild(cocos2d::CCNode* child)
{
    if (auto* node = dynamic_cast<AC2Node*>(child))
        registerNode(node);
}

cocos2d::CCNode* AC2Node::frameworkNode()
{
    auto* node = dynamic_cast<cocos2d::CCNode*>(this);
    if (node == nullptr)
        throw AC2::AC2Exception("AC2Node is not a framework node and cannot take children");
    return node;
}

void AC2Node::addChild(cocos2d::CCNode* child)
{
    // Adding first means a throw here leaves nothing registered.
    frameworkNode()->addChild(child);
    registerChild(child);
}

void AC2Node::addChildWithZOrder(cocos2d::CCNode* child, int zOrder)
{
    frameworkNode()->addChild(child, zOrder);
    registerChild(child);
}

void AC2Node::addChildWithTag(cocos2d::CCNode* child, int zOrder, int tag)
{
    frameworkNode()->addChild(child, zOrder, tag);
    registerChild(child);
}

/*
 * Keeps a node's own colour and opacity apart from the displayed values, which are the own values
 * scaled by a cascading parent. Setters store the own value, look up the parent's displayed value
 * and hand it to the matching update method. That method computes the displayed value and recurses
 * into the children while cascading is on. A parent that does not cascade counts as neutral, 255
 * or white, so one formula covers both cases.
 */
#include "framework/CCRGBAProtocol.h"

#include "framework/CCArray.h"
#include "framework/CCNode.h"

NS_CC_BEGIN

namespace {

// Multiplies two channel values as fractions of 255, rounding down: 200 by 128 gives 25600 / 255 =
// 100. A factor of 255 leaves the value unchanged.
GLubyte scaled(GLubyte value, GLubyte by)
{
    return static_cast<GLubyte>(static_cast<unsigned>(value) * by / 255u);
}

template <typename Fn>
void forEachRGBAChild(CCNode* node, Fn fn)
{
    if (!node || node->getChildrenCount() == 0)
        return;
    CCArray* children = node->getChildren();
    // Children without the protocol are skipped, and so are their descendants, since the walk
    // covers direct children only.
    for (unsigned int i = 0; i < children->count(); ++i)
        if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(children->objectAtIndex(i)))
            fn(rgba);
}

} // namespace

CCRGBAProtocol::~CCRGBAProtocol() = default;

CCNode* CCRGBAProtocol::asNode()
{
    // A cross-cast: this class does not derive from CCNode, so the node is found through the
    // complete object's type. The result is null when that object is no node.
    return dynamic_cast<CCNode*>(this);
}

CCRGBAProtocol* CCRGBAProtocol::cascadingParent(bool forOpacity)
{
    CCNode* node = asNode();
    auto* parent = node ? dynamic_cast<CCRGBAProtocol*>(node->getParent()) : nullptr;
    if (!parent)
        return nullptr;
    // Colour and opacity cascade independently, so the same parent may count for one and not for
    // the other.
    const bool cascades = forOpacity ? parent->isCascadeOpacityEnabled() : parent->isCascadeColorEnabled();
    return cascades ? parent : nullptr;
}

void CCRGBAProtocol::setOpacity(GLubyte opacity)
{
    m_realOpacity = opacity;
    CCRGBAProtocol* parent = cascadingParent(true);
    updateDisplayedOpacity(parent ? parent->getDisplayedOpacity() : 255);
}

// Takes the parent's displayed opacity, already scaled by its own ancestors, so factors accumulate
// downwards: own 200 under 128 shows 100, and a child of 128 below it shows 100 * 128 / 255 = 50.
// Recursion ends at a node that does not cascade.
void CCRGBAProtocol::updateDisplayedOpacity(GLubyte parentOpacity)
{
    m_displayedOpacity = scaled(m_realOpacity, parentOpacity);
    if (m_cascadeOpacityEnabled) {
        const GLubyte mine = m_displayedOpacity;
        forEachRGBAChild(asNode(), [mine](CCRGBAProtocol* child) { child->updateDisplayedOpacity(mine); });
    }
}

void CCRGBAProtocol::setCascadeOpacityEnabled(bool enabled)
{
    if (m_cascadeOpacityEnabled == enabled)
        return;
    m_cascadeOpacityEnabled = enabled;
    // Switching off pushes the neutral 255, so children return to their own opacity: one of 200
    // under a displayed 128 goes from 100 back to 200.
    const GLubyte pushed = enabled ? m_displayedOpacity : 255;
    forEachRGBAChild(asNode(), [pushed](CCRGBAProtocol* child) { child->updateDisplayedOpacity(pushed); });
}

void CCRGBAProtocol::setColor(const ccColor3B& color)
{
    m_realColor = color;
    CCRGBAProtocol* parent = cascadingParent(false);
    updateDisplayedColor(parent ? parent->getDisplayedColor() : ccWHITE);
}

void CCRGBAProtocol::updateDisplayedColor(const ccColor3B& parentColor)
{
    m_displayedColor = ccc3(scaled(m_realColor.r, parentColor.r), scaled(m_realColor.g, parentColor.g),
                            scaled(m_realColor.b, parentColor.b));
    if (m_cascadeColorEnabled) {
        const ccColor3B mine = m_displayedColor;
        forEachRGBAChild(asNode(), [mine](CCRGBAProtocol* child) { child->updateDisplayedColor(mine); });
    }
}

void CCRGBAProtocol::setCascadeColorEnabled(bool enabled)
{
    if (m_cascadeColorEnabled == enabled)
        return;
    m_cascadeColorEnabled = enabled;
    // White is the neutral factor for colour, undoing the tint in the children when cascading is
    // switched off.
    const ccColor3B pushed = enabled ? m_displayedColor : ccWHITE;
    forEachRGBAChild(asNode(), [pushed](CCRGBAProtocol* child) { child->updateDisplayedColor(pushed); });
}

// Without a parent both lookups give null and the neutral factors apply, so a removed node drops
// its former parent's tint and fade.
void CCRGBAProtocol::refreshFromParent()
{
    CCRGBAProtocol* opacityParent = cascadingParent(true);
    updateDisplayedOpacity(opacityParent ? opacityParent->getDisplayedOpacity() : 255);
    CCRGBAProtocol* colorParent = cascadingParent(false);
    updateDisplayedColor(colorParent ? colorParent->getDisplayedColor() : ccWHITE);
}

NS_CC_END

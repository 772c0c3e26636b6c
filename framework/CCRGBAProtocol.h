#pragma once

// Colour and opacity of a node, with optional cascading to its children.
//
// A node's displayed opacity is its own (real) opacity scaled by the parent's
// displayed opacity when the parent cascades opacity, else its own; colour
// likewise per component. A cascading node pushes every change down to its
// children (direct children that also carry this protocol), and a child
// added under a cascading parent takes the parent's displayed values at once.
// Cascading is off unless enabled.
//
// This is a real polymorphic base: code may test a node for it with
// dynamic_cast. Classes mixing it in must also derive from CCNode.
//
// Threads: main thread only.

#include "framework/ccTypes.h"

NS_CC_BEGIN

class CCNode;

class CCRGBAProtocol {
public:
    virtual ~CCRGBAProtocol();

    virtual void setColor(const ccColor3B& color);
    virtual const ccColor3B& getColor() { return m_realColor; }
    virtual const ccColor3B& getDisplayedColor() { return m_displayedColor; }
    virtual void setOpacity(GLubyte opacity);
    virtual GLubyte getOpacity() { return m_realOpacity; }
    virtual GLubyte getDisplayedOpacity() { return m_displayedOpacity; }

    // Whether drawing multiplies the colour by the opacity (premultiplied textures).
    virtual void setOpacityModifyRGB(bool modify) { m_opacityModifyRGB = modify; }
    virtual bool isOpacityModifyRGB() { return m_opacityModifyRGB; }

    virtual bool isCascadeColorEnabled() { return m_cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool enabled);
    virtual void updateDisplayedColor(const ccColor3B& parentColor);
    virtual bool isCascadeOpacityEnabled() { return m_cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool enabled);
    virtual void updateDisplayedOpacity(GLubyte parentOpacity);

    // Recomputes the displayed values from the current parent (after the
    // node was added to or removed from a parent).
    void refreshFromParent();

protected:
    GLubyte m_displayedOpacity = 255;
    GLubyte m_realOpacity = 255;
    ccColor3B m_displayedColor = ccWHITE;
    ccColor3B m_realColor = ccWHITE;
    bool m_cascadeOpacityEnabled = false;
    bool m_cascadeColorEnabled = false;
    bool m_opacityModifyRGB = false;

private:
    CCNode* asNode();
    CCRGBAProtocol* cascadingParent(bool forOpacity);
};

NS_CC_END

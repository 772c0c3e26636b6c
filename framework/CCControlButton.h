#pragma once

// A push button: a title label and a nine-slice background for each control
// state, falling back to the normal state's when a state has none.
//
// Layout (needsLayout, after every change of state, title, sprite or size):
// the title label of the current state shows the title and title colour of
// that state and the background of the current state (the virtual
// getBackgroundSpriteForState) is shown; the others are hidden. With a
// preferred size the background takes it; without one the background wraps
// the label with margins. The content size is the larger of background and
// label; both sit at its centre, the label with the label anchor point.
// Backgrounds are children at z 0, labels at z 1; other children are left
// alone.
//
// The button honours its anchor point (0.5, 0.5) for its position.
//
// Touch (priority 1, swallowing): a touch that begins inside an enabled,
// visible button whose ancestors are all visible is claimed; the button is
// highlighted and sends touch-down. Moving in and out of it highlights and
// unhighlights it (drag enter, exit, inside, outside). The end clears the
// highlight, then sends touch-up-inside when the touch ends inside, else
// touch-up-outside; a cancelled touch clears it and sends touch-cancel.
//
// Zoom on touch-down (on after init): highlighting runs a 0.05 s CCScaleTo
// (tag kZoomActionTag) to 1.1 when the button is enabled and not selected,
// and back to 1.0 otherwise.
//
// Null parts are tolerated: a button without label or background lays out
// what it has.
//
// Threads: main thread only.

#include "framework/CCControl.h"
#include "framework/CCString.h"

#include <map>

NS_CC_EXT_BEGIN

class CCScale9Sprite;

class CCControlButton : public CCControl {
public:
    enum { kZoomActionTag = static_cast<int>(0xCCCB0001u) };

    static CCControlButton* create();
    static CCControlButton* create(cocos2d::CCNode* label, CCScale9Sprite* backgroundSprite);
    static CCControlButton* create(CCScale9Sprite* backgroundSprite);
    // A TrueType title ("Arial" gives DejaVu Sans) on an empty background.
    static CCControlButton* create(const char* title, const char* fontName, float fontSize);

    CCControlButton();
    ~CCControlButton() override;
    bool init() override;
    // The label should be a label (CCLabelProtocol) with colour (CCRGBAProtocol);
    // its text and colour become the normal state's title and title colour.
    virtual bool initWithLabelAndBackgroundSprite(cocos2d::CCNode* label, CCScale9Sprite* backgroundSprite);
    // An empty TrueType title.
    virtual bool initWithBackgroundSprite(CCScale9Sprite* backgroundSprite);
    virtual bool initWithTitleAndFontNameAndFontSize(const char* title, const char* fontName, float fontSize);

    // --- Per state (a state without its own falls back to normal) ----------
    virtual cocos2d::CCString* getTitleForState(CCControlState state);
    virtual void setTitleForState(cocos2d::CCString* title, CCControlState state);
    virtual const cocos2d::ccColor3B getTitleColorForState(CCControlState state);
    virtual void setTitleColorForState(cocos2d::ccColor3B color, CCControlState state);
    virtual cocos2d::CCNode* getTitleLabelForState(CCControlState state);
    virtual void setTitleLabelForState(cocos2d::CCNode* label, CCControlState state);
    virtual CCScale9Sprite* getBackgroundSpriteForState(CCControlState state);
    virtual void setBackgroundSpriteForState(CCScale9Sprite* sprite, CCControlState state);

    // The label and background shown now.
    cocos2d::CCNode* getTitleLabel() const { return m_titleLabel; }
    CCScale9Sprite* getBackgroundSprite() const { return m_backgroundSprite; }
    // The title shown now.
    cocos2d::CCString* getCurrentTitle() const { return m_currentTitle; }
    const cocos2d::ccColor3B& getCurrentTitleColor() const { return m_currentTitleColor; }

    // A zero size goes back to wrapping the label.
    virtual void setPreferredSize(cocos2d::CCSize size);
    const cocos2d::CCSize& getPreferredSize() const { return m_preferredSize; }
    virtual void setAdjustBackgroundImage(bool adjust);
    bool doesAdjustBackgroundImage() const { return m_doesAdjustBackgroundImage; }
    virtual void setZoomOnTouchDown(bool zoom) { m_zoomOnTouchDown = zoom; }
    bool getZoomOnTouchDown() const { return m_zoomOnTouchDown; }
    virtual void setLabelAnchorPoint(cocos2d::CCPoint anchor);
    const cocos2d::CCPoint& getLabelAnchorPoint() const { return m_labelAnchorPoint; }
    // Space between label and background edges when the background wraps the label.
    virtual void setMargins(int marginH, int marginV);
    int getHorizontalMargin() const { return m_marginH; }
    int getVerticalMargin() const { return m_marginV; }
    bool isPushed() const { return m_isPushed; }

    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void needsLayout() override;

    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

    bool drawsThroughBackendOnly() const override;

protected:
    bool m_isPushed = false;
    bool m_parentInited = false;
    bool m_doesAdjustBackgroundImage = true;
    bool m_zoomOnTouchDown = true;
    cocos2d::CCPoint m_labelAnchorPoint{0.5f, 0.5f};
    cocos2d::CCSize m_preferredSize;
    int m_marginH = 24;
    int m_marginV = 12;

private:
    bool isPartInUse(const cocos2d::CCNode* part) const;
    void dropPart(cocos2d::CCNode* part);

    std::map<CCControlState, cocos2d::CCString*> m_titles;            // retained
    std::map<CCControlState, cocos2d::ccColor3B> m_titleColors;
    std::map<CCControlState, cocos2d::CCNode*> m_titleLabels;         // retained, children
    std::map<CCControlState, CCScale9Sprite*> m_backgroundSprites;    // retained, children
    cocos2d::CCNode* m_titleLabel = nullptr;
    CCScale9Sprite* m_backgroundSprite = nullptr;
    cocos2d::CCString* m_currentTitle = nullptr;  // retained
    cocos2d::ccColor3B m_currentTitleColor = cocos2d::ccWHITE;
};

NS_CC_EXT_END

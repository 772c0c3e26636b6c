#pragma once

// A drop-down choice: a background with a drop-down arrow and the label of
// the current choice; touching it drops the list of every choice below (or
// above) the box. Each choice has a value and a display label. Choosing a
// row shows its label at once, hands its value to setValue and closes the
// list 0.05 s later.
//
// Touch (priority 1, swallowing what it claims): a touch on the box's
// background opens or closes the list and passes on; a touch on the open
// list is claimed (the list's own table, at priority 0, takes the tap); a
// touch anywhere else closes the list and passes on. A disabled box ignores
// touches.
//
// Like every layer the box ignores its anchor point for its position: its
// lower-left corner is at its position.
//
// Threads: main thread only.

#include "framework/CCLayer.h"
#include "framework/CCTableViewDelegate.h"

#include <map>
#include <string>
#include <vector>

namespace cocos2d {
namespace extension {
class CCScale9Sprite;
class CCTableView;
} // namespace extension
} // namespace cocos2d

class KX9ComboBoxTableViewLayer;
class KX9ScrollView;

class KX9ComboBox : public cocos2d::CCLayer, public cocos2d::extension::CCTableViewDelegate {
public:
    enum OpenDirection { kOpenUp = 0, kOpenDown = 1 };

    // Autoreleased; null when no label can be made. `labels` maps values to
    // display labels (a value without one shows itself); a selected index
    // past the last item selects the last. `dropDownButtonPressed` is not
    // used. A null font file gives TrueType labels.
    static KX9ComboBox* create(const std::vector<std::string>& items, const std::map<std::string, std::string>& labels,
                               int selectedIndex, const cocos2d::CCSize& size, const char* mainBackground,
                               const char* dropDownButton, const char* dropDownButtonPressed,
                               const char* cellBackground, const char* listBackground, float fontSize, float inset,
                               int openDirection, const char* fontFile);

    KX9ComboBox();
    ~KX9ComboBox() override;

    virtual bool initWithItems(const std::vector<std::string>& items, const std::map<std::string, std::string>& labels,
                               int selectedIndex, const cocos2d::CCSize& size, const char* mainBackground,
                               const char* dropDownButton, const char* dropDownButtonPressed,
                               const char* cellBackground, const char* listBackground, float fontSize, float inset,
                               int openDirection, const char* fontFile);

    // Touches on or off, the enabled (255) or dimmed (100) background and
    // arrow; a disabled box shows the label of the empty value.
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return m_enabled; }
    virtual int getSelectedIndex() const { return m_selectedIndex; }
    // Stores the index; the label stays as it is.
    virtual void setSelectedIndex(int index) { m_selectedIndex = index; }
    virtual std::string getValue() const { return m_value; }
    // The value of a chosen row. Here it is stored; a bound box sends it.
    virtual void setValue(std::string value) { m_value = std::move(value); }

    // Shows the value's label, or the value itself when it has none; the
    // selected index stays.
    void showValue(const std::string& value);
    // Shows or hides the list.
    void setOpen(bool open);
    bool isOpen() const;

    // Parts and contents, for owners and tests.
    cocos2d::CCNode* getLabel() const { return m_label; }
    std::string getLabelText() const;
    cocos2d::extension::CCScale9Sprite* getMainBackground() const { return m_mainBackground; }
    cocos2d::extension::CCScale9Sprite* getDropDownButton() const { return m_dropDownButton; }
    cocos2d::extension::CCScale9Sprite* getListBackground() const { return m_listBackground; }
    cocos2d::extension::CCTableView* getTableView() const { return m_tableView; }
    KX9ComboBoxTableViewLayer* getListLayer() const { return m_listLayer; }
    const std::vector<std::string>& getItems() const { return m_items; }
    const std::map<std::string, std::string>& getLabels() const { return m_labels; }

    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

    void scrollViewDidScroll(cocos2d::extension::CCScrollView* view) override;
    void scrollViewDidZoom(cocos2d::extension::CCScrollView* view) override;
    void tableCellTouched(cocos2d::extension::CCTableView* table,
                          cocos2d::extension::CCTableViewCell* cell) override;
    void tableCellHighlight(cocos2d::extension::CCTableView* table,
                            cocos2d::extension::CCTableViewCell* cell) override;
    void tableCellUnhighlight(cocos2d::extension::CCTableView* table,
                              cocos2d::extension::CCTableViewCell* cell) override;
    void tableCellWillRecycle(cocos2d::extension::CCTableView* table,
                              cocos2d::extension::CCTableViewCell* cell) override;

private:
    void setLabelText(const std::string& text);
    void closeList();

    int m_selectedIndex = 0;
    std::string m_value;
    cocos2d::CCNode* m_label = nullptr;                              // retained
    cocos2d::extension::CCScale9Sprite* m_mainBackground = nullptr;  // retained
    cocos2d::extension::CCScale9Sprite* m_dropDownButton = nullptr;  // child
    cocos2d::extension::CCTableView* m_tableView = nullptr;          // retained
    std::vector<std::string> m_items;
    std::map<std::string, std::string> m_labels;
    KX9ComboBoxTableViewLayer* m_listLayer = nullptr;                // retained
    cocos2d::extension::CCScale9Sprite* m_listBackground = nullptr;  // child
    float m_inset = 0.f;
    float m_fontSize = 0.f;
    int m_savedZOrder = 0;
    // A box without a binding has nobody to enable it, so it starts enabled;
    // a bound box starts disabled and follows its binding from the first report on.
    bool m_enabled = true;
};

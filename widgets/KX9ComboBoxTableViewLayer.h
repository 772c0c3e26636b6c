#pragma once

// The rows of a combo box's drop-down list: the data source of its table.
// Each row is a nine-slice of the cell image with the display label of one
// value. The layer reads the owning box's values and labels (not owned), so
// it never outlives the box.
//
// Threads: main thread only.

#include "framework/CCLayer.h"
#include "framework/CCTableViewDataSource.h"

#include <map>
#include <string>
#include <vector>

class KX9ComboBox;

class KX9ComboBoxTableViewLayer : public cocos2d::CCLayer, public cocos2d::extension::CCTableViewDataSource {
public:
    // Tag of a row's label.
    enum { kCellLabelTag = 100 };

    // Autoreleased; null when the initialisation fails. A null font file
    // gives TrueType rows ("Arial" at the font size).
    static KX9ComboBoxTableViewLayer* create(KX9ComboBox* owner, const std::vector<std::string>* items,
                                             const std::map<std::string, std::string>* labels,
                                             const char* cellBackground, float inset, float fontSize,
                                             const char* fontFile, const cocos2d::CCSize& cellSize);

    virtual bool initWithItems(const std::vector<std::string>* items,
                               const std::map<std::string, std::string>* labels, const char* cellBackground,
                               float inset, float fontSize, const char* fontFile, const cocos2d::CCSize& cellSize);

    // (cell width − 4, cell height).
    cocos2d::CCSize cellSizeForTable(cocos2d::extension::CCTableView* table) override;
    cocos2d::extension::CCTableViewCell* tableCellAtIndex(cocos2d::extension::CCTableView* table,
                                                          unsigned int idx) override;
    unsigned int numberOfCellsInTableView(cocos2d::extension::CCTableView* table) override;

    // The text of a row: the value's label, or the value itself when it has none.
    std::string rowText(unsigned int idx) const;

private:
    std::string m_cellBackground;
    float m_inset = 0.f;
    float m_fontSize = 0.f;
    std::string m_fontFile;  // empty: TrueType rows
    cocos2d::CCRect m_cellRect;
    cocos2d::CCRect m_cellCapInsets;
    cocos2d::CCSize m_cellSize;
    const std::vector<std::string>* m_items = nullptr;
    const std::map<std::string, std::string>* m_labels = nullptr;
};

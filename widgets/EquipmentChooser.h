#pragma once

// The list from which a wizard page picks one equipment choice: a speaker
// (kind 0), an amplifier (kind 1) or an amplifier sensitivity (kind 2). The
// unit lists the choices as enumeration names; for speakers and amplifiers
// each name is an XML element whose attributes "Brand", "Series" and "Model"
// fill the three columns, and the choice "Custom"/"Custom" is listed first as
// "Not Listed???". Sensitivities show the name itself.
//
// Two row lists: every choice ever added (allRows), and the rows shown,
// which a brand filter narrows. Each holds its own row objects.
//
// Threads: main thread only.

#include "widgets/ChooserNode.h"
#include "widgets/EquipmentCell.h"
#include "widgets/EquipmentDefinitionBase.h"
#include "widgets/TableDataSource.h"

#include <set>
#include <string>

class EquipmentChooser : public ChooserNode<EquipmentChooser, EquipmentCell, EquipmentDefinitionBase> {
public:
    static constexpr int kSpeakers = 0;
    static constexpr int kAmplifiers = 1;
    static constexpr int kSensitivities = 2;
    static constexpr const char* kNotListed = "Not Listed???";
    static constexpr const char* kShowAll = "Show All";

    // How addChoice reads a choice; set before choices are added.
    int kind() const { return kind_; }
    void setKind(int kind) { kind_ = kind; }

    // Adds one choice as the unit lists it, to both lists; kinds other than
    // 0, 1 and 2 add nothing.
    void addChoice(const std::string& text);
    // The wizard screen's name for addChoice.
    void addEquipmentFile(const std::string& name) { addChoice(name); }
    // clearRows empties the shown rows only; allRows stays.
    // The choice text of the selected shown row; throws AC2Exception
    // "Invalid call to KX9Table (no selection active)" when none is selected.
    std::string selectedName() const;
    // Selects the first shown row with the same choice text and scrolls to
    // it; with no such row the shown rows are left without a selection and the
    // scroll throws the no-selection exception.
    void selectDefinition(const EquipmentDefinitionBase& row);
    // The brands of allRows, without "Not Listed???", in ascending byte order.
    std::set<std::string> brandNames() const;
    // Shows the rows of allRows whose brand is the filter ("Show All": every
    // row), and always the "Not Listed???" rows, with no selection.
    void applyBrandFilter(const std::string& filter);

    TableDataSource& allRows() { return allRows_; }
    TableDataSource& shownRows() { return rows_; }

private:
    friend ChooserNode;
    EquipmentChooser() = default;
    bool initWithSize(const cocos2d::CCSize& size);

    TableDataSource allRows_;
    int kind_ = kSpeakers;
};

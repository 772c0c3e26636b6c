/*
 * Reads the unit's choice names into table rows and keeps them twice: once in the full list, once
 * in the shown list. Brand names are gathered from the full list, and filtering rebuilds the shown
 * list from it, so narrowing never loses a choice. Selection works on the shown rows alone and
 * reports the choice text as it was added.
 */
#include "widgets/EquipmentChooser.h"

#include <tinyxml2.h>

#include <memory>

USING_NS_CC;

namespace {

const float kHeaderHeight = 40.f;

// Brand, series and model from the attributes of the text's root element;
// empty where the text is no XML or an attribute is missing.
EquipmentDefinitionBase parseChoice(const std::string& text)
{
    // The raw text is stored before parsing, so even a row that fails to parse can be selected and
    // reported.
    EquipmentDefinitionBase row({}, {}, {}, text);
    tinyxml2::XMLDocument document;
    document.Parse(text.c_str(), text.size());
    if (const tinyxml2::XMLElement* root = document.RootElement()) {
        const auto attribute = [root](const char* name) {
            // Attribute gives null for a missing name, which std::string must not be built from.
            const char* value = root->Attribute(name);
            return std::string(value ? value : "");
        };
        row.brand = attribute("Brand");
        row.series = attribute("Series");
        row.model = attribute("Model");
    }
    return row;
}

// Each list owns its rows, so every insertion needs an object of its own. The copy is built from
// the four texts and starts with fresh row flags.
std::unique_ptr<EquipmentDefinitionBase> copyOf(const EquipmentDefinitionBase& row)
{
    return std::make_unique<EquipmentDefinitionBase>(row.brand, row.series, row.model, row.choice);
}

} // namespace

bool EquipmentChooser::initWithSize(const CCSize& size)
{
    // Whole units only: a width of 1000 gives three columns of 333, and the last unit stays
    // unused.
    const auto third = static_cast<float>(static_cast<int>(size.width) / 3);
    return initTable(size, TableColumns{third, third, third});
}

void EquipmentChooser::addChoice(const std::string& text)
{
    if (kind_ == kSpeakers || kind_ == kAmplifiers) {
        addHeaderOnce(EquipmentDefinitionBase("Brand", "Series", "Model", ""), kHeaderHeight);
        EquipmentDefinitionBase row = parseChoice(text);
        // Only the shown texts change here; choice keeps the unit's own name, so selectedName
        // still returns what the unit expects. Prepending to both lists keeps this row ahead of
        // the others, also after filtering.
        if (row.brand == "Custom" && row.series == "Custom") {
            row.brand = kNotListed;
            row.series.clear();
            row.model.clear();
            rows_.prependDefinition(copyOf(row));
            allRows_.prependDefinition(copyOf(row));
        } else {
            rows_.addDefinition(copyOf(row));
            allRows_.addDefinition(copyOf(row));
        }
        rows_.setNeedsReload(true);
    } else if (kind_ == kSensitivities) {
        // The name serves both as first-column text and as choice; nothing is parsed and no header
        // is added.
        const EquipmentDefinitionBase row(text, {}, {}, text);
        rows_.addDefinition(copyOf(row));
        allRows_.addDefinition(copyOf(row));
        rows_.setNeedsReload(true);
    }
}

std::string EquipmentChooser::selectedName() const
{
    return rows_.selectedEquipmentDefinition().choice;
}

void EquipmentChooser::selectDefinition(const EquipmentDefinitionBase& row)
{
    // Clearing first means a failed search cannot leave the old row selected. Rows compare by
    // choice text, so the other texts of the argument do not matter.
    rows_.clearSelection();
    rows_.selectEquipmentDefinition(row);
    table_->scrollToSelection();
}

std::set<std::string> EquipmentChooser::brandNames() const
{
    // The set drops duplicates: two rows of one brand give one entry.
    std::set<std::string> brands;
    for (std::size_t i = 0; i < allRows_.size(); ++i) {
        const std::string& brand = allRows_.equipmentDefinitionAt(i).brand;
        if (brand != kNotListed)
            brands.insert(brand);
    }
    return brands;
}

void EquipmentChooser::applyBrandFilter(const std::string& filter)
{
    clearRows();
    // Walking the full list in order keeps the shown rows in that order.
    for (std::size_t i = 0; i < allRows_.size(); ++i) {
        const EquipmentDefinitionBase& row = allRows_.equipmentDefinitionAt(i);
        if (filter == kShowAll || filter == row.brand || row.brand == kNotListed)
            rows_.addDefinition(copyOf(row));
    }
}

/*
 * Turns a panel's XML into pages of widgets. A load parses the file, replaces its includes in the
 * tree, takes the grid from the settings (or loads the fallback first) and then builds a page per
 * panel element. The element tree doubles as scratch space: autoLayout writes rectangles into
 * attributes that resolveRect reads when createControl places an element, so a container has to be
 * laid out before its children are made. Frame, cell size and current layer are shared members, so
 * a frame must be set before rectangles are resolved, and a later load may replace it.
 */
#include "shell/PanelLoader.h"

#include "shell/PanelElement.h"
#include "shell/PanelFactories.h"
#include "shell/PanelText.h"
#include "graphs/GraphAxisPresets.h"
#include "widgets/AC2GuiControl.h"
#include "widgets/AC2Layer.h"

#include "framework/CCEGLView.h"
#include "framework/CCFileUtils.h"
#include "framework/CCLayerColor.h"
#include "framework/CCSprite.h"
#include "framework/CCTexture2D.h"

#include <tinyxml2.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

using cocos2d::CCNode;
using cocos2d::CCRect;
using cocos2d::CCSize;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace {

// Bounds the work a panel can cause through includes that are not cycles but
// multiply (a file including another twice, which does the same, ...).
constexpr int kMaxIncludeExpansions = 4096;

bool isNamed(const XMLNode* node, const char* name)
{
    const XMLElement* element = node->ToElement();
    return element != nullptr && std::strcmp(element->Name(), name) == 0;
}

// The element or one of its ancestors carries the attribute (whatever its text).
bool inherits(const XMLElement* element, const char* attribute)
{
    for (const XMLNode* node = element; node != nullptr; node = node->Parent()) {
        const XMLElement* e = node->ToElement();
        if (e != nullptr && e->Attribute(attribute) != nullptr)
            return true;
    }
    return false;
}

// A parse error is reported; the document keeps what the parser produced
// (tinyxml2 keeps nothing of a malformed file, so such a panel falls back).
void parseDocument(XMLDocument& document, const std::string& fileName)
{
    const std::string text = PanelLoader::readFile(fileName.c_str());
    if (text.empty())
        return; // a missing file reads as an empty document
    if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
        std::fprintf(stderr, "PanelLoader: %s: %s\n", fileName.c_str(), document.ErrorStr());
}

// One automatically laid-out child.
struct LayoutRecord {
    XMLElement* element;
    // As resolved before placement. The "$" coordinate reads as 0 here and is replaced; the
    // position and size on the other axis are written back as they stand.
    CCRect rect;
    bool weighted;
    double weight;
};

// "2*" is weight 2; a lone "*", or a weight that reads as 0, is weight 1.
double weightOf(std::string_view part)
{
    const double weight = PanelText::leadingNumber(part);
    return weight == 0.0 ? 1.0 : weight;
}

void writeLayout(XMLElement* element, double x, double y, double w, double h)
{
    // The text goes back through resolveRect, which reads whole numbers, so fractions are lost on
    // the way: a width of 86.666667 is placed as 86.
    char text[128];
    std::snprintf(text, sizeof text, "%f,%f;%f,%f", x, y, w, h);
    element->SetAttribute("_layout", text);
}

} // namespace

PanelLoader* PanelLoader::instance()
{
    static PanelLoader loader;
    return &loader;
}

// The reference points into settings_ or at the static empty text. readSettings clears the map, so
// a caller that needs the value after another load has to copy it.
const std::string& PanelLoader::setting(const std::string& name) const
{
    static const std::string none;
    const auto it = settings_.find(name);
    return it == settings_.end() ? none : it->second;
}

std::string PanelLoader::panelFileName(const std::string& name) const
{
    return std::string(deviceKind_ == kTablet ? "PanelXML/tablet/" : "PanelXML/mobile/") + name + ".xml";
}

std::string PanelLoader::readFile(const char* fileName)
{
    unsigned long size = 0;
    std::unique_ptr<unsigned char[]> data(
        cocos2d::CCFileUtils::sharedFileUtils()->getFileData(fileName, "r", &size));
    if (!data)
        return std::string();
    return std::string(reinterpret_cast<const char*>(data.get()), size);
}

XMLElement* PanelLoader::findInclude(XMLNode* node)
{
    if (isNamed(node, "Include"))
        return node->ToElement();
    for (XMLElement* child = node->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        if (XMLElement* found = findInclude(child))
            return found;
    }
    return nullptr;
}

void PanelLoader::loadPanel(std::string name, std::vector<PanelPage>* pages, const std::string& objectName)
{
    // Cleared here and not in load, which runs a second time for the fallback: the notes of both
    // files end up in one list.
    unboundElements_.clear();
    load(name, pages, objectName, true);
}

void PanelLoader::load(const std::string& name, std::vector<PanelPage>* pages, const std::string& objectName,
                       bool mayFallBack)
{
    loadingPanel_ = name;
    XMLDocument document;
    parseDocument(document, panelFileName(name));
    // Expanded before the settings are looked up, so an included file can supply the Settings
    // element.
    expandIncludes(document, name);

    // A missing or malformed file leaves an empty document and so takes the fallback branch. That
    // call passes false, which ends the recursion when the fallback has no settings either, and an
    // empty object name, so the screen's object is not applied to the fallback's controls.
    if (const XMLElement* settings = document.FirstChildElement("Settings")) {
        readSettings(settings, name);
    } else if (mayFallBack) {
        // The fallback's pages come first and leave their grid for this file's pages.
        load(kFallbackPanel, pages, std::string(), false);
    } else {
        std::fprintf(stderr, "PanelLoader: the fallback panel \"%s\" is missing or has no Settings\n",
                     kFallbackPanel);
        // A frame from an earlier load is kept together with its cells; only a loader without one
        // gets a single-cell frame here.
        if (frameRect_.size.width <= 0.f || frameRect_.size.height <= 0.f)
            setFrame(1, 1, name);
    }

    loadingPanel_ = name; // again after a fallback
    for (XMLElement* panel = document.FirstChildElement("Panel"); panel != nullptr;
         panel = panel->NextSiblingElement("Panel"))
        buildPage(panel, pages, objectName);
}

// Replaces one include per round and searches again from the top, so includes inside the copies
// are found in later rounds. The loop ends because each round deletes its include, while the cycle
// check and the expansion limit bound how many new ones come in.
void PanelLoader::expandIncludes(XMLDocument& document, const std::string& name) const
{
    // The chain of panel names each element was brought in through, so that
    // a file including itself (directly or through others) is caught.
    std::map<const XMLNode*, std::vector<std::string>> origins;
    int expansions = 0;
    while (XMLElement* include = findInclude(&document)) {
        // The nearest recorded ancestor tells how the include got here; without one it stands in
        // the panel's own file. If A includes B and B includes A, B's copies carry the chain A, B,
        // so the inner include of A is found in its own chain and dropped. Two includes of B side
        // by side in A both pass, as each starts from the chain A.
        std::vector<std::string> chain{name};
        for (const XMLNode* node = include; node != nullptr; node = node->Parent()) {
            const auto it = origins.find(node);
            if (it != origins.end()) {
                chain = it->second;
                break;
            }
        }
        const char* included = include->Attribute("name");
        XMLNode* parent = include->Parent();
        if (included != nullptr && std::find(chain.begin(), chain.end(), included) != chain.end()) {
            std::fprintf(stderr, "PanelLoader: panel \"%s\" includes itself; the include is dropped\n", included);
        } else if (included != nullptr && ++expansions > kMaxIncludeExpansions) {
            std::fprintf(stderr, "PanelLoader: panel \"%s\" has too many includes; \"%s\" is dropped\n", name.c_str(),
                         included);
        } else if (included != nullptr) {
            XMLDocument other;
            parseDocument(other, panelFileName(included));
            chain.emplace_back(included);
            // Each copy goes right before the include, so they keep their order.
            for (const XMLElement* element = other.FirstChildElement(); element != nullptr;
                 element = element->NextSiblingElement()) {
                XMLNode* copy = element->DeepClone(&document);
                // Looked up anew for each copy: after the first one this is the copy just
                // inserted, so elements x and y end up as x, y, include.
                XMLNode* before = include->PreviousSibling();
                if (before != nullptr)
                    parent->InsertAfterChild(before, copy);
                else
                    parent->InsertFirstChild(copy);
                // Only the top of each copied tree is recorded; an include deeper inside reaches
                // it through the parent walk above.
                origins[copy] = chain;
            }
        }
        // Has to happen before the node is freed: the include can itself be a recorded copy, and
        // tinyxml2 may reuse its address for a later node, which would then be taken for it.
        origins.erase(include);
        parent->DeleteChild(include);
    }
}

void PanelLoader::readSettings(const XMLElement* settings, const std::string& name)
{
    settings_.clear();
    const char* gridX = settings->Attribute("gridX");
    const char* gridY = settings->Attribute("gridY");
    // A missing attribute counts as 0 and stays 0 in the member; setFrame divides by 1 instead.
    gridX_ = gridX ? PanelText::leadingInteger(gridX) : 0;
    gridY_ = gridY ? PanelText::leadingInteger(gridY) : 0;
    for (const tinyxml2::XMLAttribute* a = settings->FirstAttribute(); a != nullptr; a = a->Next())
        settings_[a->Name()] = a->Value();
    setFrame(gridX_, gridY_, name);
}

void PanelLoader::setFrame(int gridX, int gridY, const std::string& name)
{
    CCSize size = designSize_;
    if (cocos2d::CCEGLView* view = cocos2d::CCEGLView::existingView())
        size = view->getDesignResolutionSize();
    frameRect_ = CCRect(0.f, 0.f, size.width, size.height);
    // A grid without columns or rows has no cell size: one cell spans the frame.
    if (gridX <= 0 || gridY <= 0)
        std::fprintf(stderr, "PanelLoader: panel \"%s\" has no positive grid; one cell spans the frame\n",
                     name.c_str());
    // Each axis is guarded on its own. A frame 1024 wide with gridX 64 has cells 16 wide; with
    // gridX 0 one cell is 1024 wide, even when gridY is valid.
    cellWidth_ = size.width / static_cast<float>(gridX > 0 ? gridX : 1);
    cellHeight_ = size.height / static_cast<float>(gridY > 0 ? gridY : 1);
}

void PanelLoader::buildPage(XMLElement* panel, std::vector<PanelPage>* pages, const std::string& objectName)
{
    AC2Layer* layer = AC2Layer::create();
    currentPageLayer_ = layer;
    if (layer == nullptr)
        return; // the page is dropped
    // Added before the controls are made because createControl records ids in it. Its layer stays
    // null until the end, and pages finished earlier remain in the list when a control throws.
    pages->emplace_back();
    try {
        layer->setPosition(frameRect_.origin);
        layer->setContentSize(frameRect_.size);
        if (const char* color = panel->Attribute("bgColor"))
            layer->addChild(cocos2d::CCLayerColor::create(parseColor4(color)));
        // Has to run before the loop: it writes the _layout attributes that resolveRect reads for
        // the children.
        autoLayout(panel, frameRect_);
        for (XMLElement* child = panel->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
            createControl(child, &pages->back(), layer, objectName);
    } catch (...) {
        pages->pop_back(); // no half-built page for the caller
        throw;
    }
    pages->back().layer = layer;
}

void PanelLoader::configureGraphAxes(KX9Graph& graph, const std::string& elementName)
{
    // The presets live with the graphs, so that graph tests below the shell draw on the panels' axes.
    applyGraphAxisPreset(graph, elementName);
}

CCNode* PanelLoader::createControl(XMLElement* element, PanelPage* page, CCNode* parent,
                                   const std::string& objectName)
{
    const CCSize parentSize = parent->getContentSize();
    const PanelElement info(element, resolveRect(element, parentSize.width, parentSize.height), objectName, *this);
    const PanelFactories::Entry* entry = PanelFactories::find(element->Name());
    if (entry == nullptr) {
        noteIfUnbound(element, nullptr, false, true);
        static std::set<std::string> reported;
        if (reported.insert(element->Name()).second)
            std::fprintf(stderr, "PanelLoader: no control kind \"%s\"; such elements make nothing\n",
                         element->Name());
        return nullptr;
    }
    CCNode* node = entry->make(info);
    noteIfUnbound(element, node, info.isBound(), PanelElement::isEmpty(info.path()));
    if (node == nullptr)
        return nullptr;

    node->setTag(info.integer("tag"));
    // For a child placed by autoLayout this origin is the centre of its slot along the row or
    // column, not a corner.
    node->setPosition(info.rect().origin);
    // Only a Group has its child elements made into controls here. They get the group's node as
    // parent, so their percentages refer to the group's content size.
    if (std::strcmp(element->Name(), "Group") == 0) {
        if (const char* debug = element->Attribute("debug")) {
            const cocos2d::ccColor4B color = parseColor4(debug);
            cocos2d::CCSprite* overlay = makeColorSprite(node->getContentSize());
            overlay->setAnchorPoint(cocos2d::CCPoint(0.f, 0.f));
            overlay->setOpacity(color.a);
            overlay->setColor(cocos2d::ccc3(color.r, color.g, color.b));
            node->addChild(overlay);
        }
        autoLayout(element, info.rect());
        for (XMLElement* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
            createControl(child, page, node, objectName);
    }
    // Runs after the recursion, so a group that shares its id with one of its descendants replaces
    // that entry.
    if (const char* id = element->Attribute("id"))
        page->ids[id] = node;
    if (info.text("visible") == "false")
        node->setVisible(false);
    if (currentPageLayer_ != nullptr)
        currentPageLayer_->registerChild(node);
    parent->addChild(node, info.integer("layer"));
    return node;
}

// Tests the reasons in a fixed order and reports the first that applies, so an element that makes
// nothing is not blamed on a missing isAC2.
void PanelLoader::noteIfUnbound(const XMLElement* element, const CCNode* node, bool isBound, bool pathIsEmpty)
{
    const char* sv = element->Attribute("sv");
    if (sv == nullptr || *sv == '\0')
        return; // names no state variable
    const auto* control = dynamic_cast<const AC2GuiControl*>(node);
    std::string why;
    if (node == nullptr)
        why = "the element makes nothing";
    else if (!isBound)
        why = "it has no isAC2=\"true\"";
    else if (control == nullptr || control->getParent() == nullptr)
        why = std::string("the kind ") + element->Name() + " is never bound";
    else if (pathIsEmpty)
        why = "its sv names no state variable on this screen (a relative name without the screen's object)";
    else
        return; // bound
    const char* id = element->Attribute("id");
    const std::string note = "panel \"" + loadingPanel_ + "\": " + element->Name() + " \"" + (id ? id : "") +
                             "\" names sv \"" + sv + "\" but is left unbound: " + why;
    unboundElements_.push_back(note);
    // Once per element and reason: screens are built again on every visit.
    static std::set<std::string> reported;
    if (reported.insert(note).second)
        std::fprintf(stderr, "PanelLoader: %s\n", note.c_str());
}

// Takes four parts, "x,y;w,h", where a mark may follow each number. In an 800 by 600 parent with
// cells of 16 by 20, "25%,2;10,50%" gives x 200, y 40, width 160 and height 300: percentages refer
// to the parent, plain numbers count cells.
CCRect PanelLoader::resolveRect(const XMLElement* element, float parentWidth, float parentHeight) const
{
    // _layout goes first because pos still holds the "$" that autoLayout has worked out. While
    // autoLayout collects a child, _layout is not written yet, so the same call reads pos.
    const char* layout = element->Attribute("_layout");
    const char* pos = layout != nullptr ? layout : element->Attribute("pos");
    std::array<std::string_view, 4> parts;
    bool fromLayout = layout != nullptr;
    if (!PanelText::splitPosition(PanelText::shortText(pos != nullptr ? pos : ""), parts)) {
        // Centred in the parent and as large as it.
        parts = {"50%", "50%", "100%", "100%"};
        fromLayout = false;
    }
    double n[4];
    for (std::size_t i = 0; i < 4; ++i)
        n[i] = PanelText::leadingInteger(parts[i]);
    if (fromLayout)
        return CCRect(static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]),
                      static_cast<float>(n[3]));

    // autoLayout leaves these marks for "!". On that axis numbers are then plain design units
    // instead of cells, for the element and everything inside it.
    const double xUnit = inherits(element, "_absX") ? 1.0 : cellWidth_;
    const double yUnit = inherits(element, "_absY") ? 1.0 : cellHeight_;
    // "~" counts from the far edge, in units: (extent - N) x unit.
    const auto position = [](std::string_view part, double number, double extent, double unit) {
        if (PanelText::contains(part, '%'))
            return number * 0.01 * extent;
        if (PanelText::contains(part, '~'))
            return (extent - number) * unit;
        return number * unit;
    };
    const auto length = [](std::string_view part, double number, double extent, double unit) {
        return PanelText::contains(part, '%') ? number * 0.01 * extent : number * unit;
    };
    return CCRect(static_cast<float>(position(parts[0], n[0], parentWidth, xUnit)),
                  static_cast<float>(position(parts[1], n[1], parentHeight, yUnit)),
                  static_cast<float>(length(parts[2], n[2], parentWidth, xUnit)),
                  static_cast<float>(length(parts[3], n[3], parentHeight, yUnit)));
}

// Works in two passes: the first collects the "$" children and sums up fixed sizes and weights,
// the second computes centres and writes them. An x of "$" puts a child in the row, a y of "$" in
// the column; the two are spaced independently, and other children keep their pos.
void PanelLoader::autoLayout(XMLElement* container, const CCRect& rect) const
{
    const double width = rect.size.width;
    const double height = rect.size.height;
    std::vector<LayoutRecord> rows;
    std::vector<LayoutRecord> columns;
    double rowWeights = 0.0;
    double rowFixed = 0.0;
    double columnWeights = 0.0;
    double columnFixed = 0.0;

    for (XMLElement* child = container->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        const char* pos = child->Attribute("pos");
        if (pos == nullptr)
            continue;
        std::array<std::string_view, 4> parts;
        if (!PanelText::splitPosition(PanelText::shortText(pos), parts))
            continue;
        const bool row = parts[0] == "$";
        const bool column = !row && parts[1] == "$";
        if (!row && !column)
            continue;
        // Both before the rectangle is resolved, which reads them.
        if (PanelText::contains(parts[2], '!'))
            child->SetAttribute("_absX", "true");
        if (PanelText::contains(parts[3], '!'))
            child->SetAttribute("_absY", "true");
        // Only the size along the row or column can be a share; on the other side a "*" is no
        // weight and its number counts as an ordinary length.
        const std::string_view sizePart = row ? parts[2] : parts[3];
        const bool weighted = PanelText::contains(sizePart, '*');
        const LayoutRecord record{child, resolveRect(child, rect.size.width, rect.size.height), weighted,
                                  weighted ? weightOf(sizePart) : 0.0};
        if (row) {
            rowWeights += record.weight;
            if (!weighted)
                rowFixed += record.rect.size.width;
            rows.push_back(record);
        } else {
            columnWeights += record.weight;
            if (!weighted)
                columnFixed += record.rect.size.height;
            columns.push_back(record);
        }
    }

    // The gap between children and at both ends, and the room the weights share.
    const auto spacing = [container](std::size_t count, double extent, double fixed, double weights, double& rest) {
        // Without weights the free room is split into equal gaps and pad is ignored: children of
        // 20 and 30 in 100 leave 50, so three gaps of 16.67. Children too large for the container
        // make that gap negative, and they overlap. With weights pad is the gap, 0 when missing,
        // and the weights share what remains.
        rest = extent - fixed;
        if (weights == 0.0)
            return rest / static_cast<double>(count + 1);
        const char* pad = container->Attribute("pad");
        if (pad == nullptr)
            return 0.0;
        const double gap = PanelText::leadingNumber(pad);
        rest -= static_cast<double>(count + 1) * gap;
        return gap;
    };

    if (!rows.empty()) {
        double rest = 0.0;
        const double gap = spacing(rows.size(), width, rowFixed, rowWeights, rest);
        double offset = 0.0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const LayoutRecord& r = rows[i];
            // In a width of 400 with pad 15, a fixed 100 and weights 1 and 2 leave 400 - 100 - 60
            // = 240, shared as 80 and 160. The centres are 15 + 50 = 65, 30 + 100 + 40 = 170 and
            // 45 + 180 + 80 = 305; the last child ends at 385, one gap before the edge.
            const double w = r.weighted ? rest * r.weight / rowWeights : r.rect.size.width;
            writeLayout(r.element, static_cast<double>(i + 1) * gap + offset + w / 2.0, r.rect.origin.y, w,
                        r.rect.size.height);
            offset += w;
        }
    }
    if (!columns.empty()) {
        double rest = 0.0;
        const double gap = spacing(columns.size(), height, columnFixed, columnWeights, rest);
        double offset = 0.0;
        const std::size_t m = columns.size();
        // Stacked from the bottom: the last child sits lowest.
        for (std::size_t k = 0; k < m; ++k) {
            // k counts upward from the bottom and j is the child at that place, so m - j equals k
            // + 1, the gaps below its centre. With children of 20 and 30 in 100 the last one is
            // centred at 16.67 + 15 = 31.67 and the first at 33.33 + 30 + 10 = 73.33.
            const std::size_t j = m - 1 - k;
            const LayoutRecord& r = columns[j];
            const double h = r.weighted ? rest * r.weight / columnWeights : r.rect.size.height;
            writeLayout(r.element, r.rect.origin.x, static_cast<double>(m - j) * gap + offset + h / 2.0,
                        r.rect.size.width, h);
            offset += h;
        }
    }
}

cocos2d::ccColor3B PanelLoader::parseColor3(const char* text)
{
    const cocos2d::ccColor3B white = cocos2d::ccWHITE;
    if (text == nullptr)
        return white;
    const std::string_view whole(text);
    const std::vector<std::string_view> pieces = PanelText::split(PanelText::shortText(whole), ',');
    // Pieces after the third are ignored, which lets parseColor4 pass its whole text here.
    if (pieces.size() >= 3) {
        // Keeps the low eight bits instead of clamping: 300 becomes 44 and -1 becomes 255.
        const auto byte = [](std::string_view piece) {
            return static_cast<GLubyte>(static_cast<unsigned int>(PanelText::leadingInteger(piece)) & 0xFFu);
        };
        return cocos2d::ccc3(byte(pieces[0]), byte(pieces[1]), byte(pieces[2]));
    }
    if (whole.size() == 6) {
        const unsigned long value = std::strtoul(std::string(whole).c_str(), nullptr, 16);
        return cocos2d::ccc3(static_cast<GLubyte>((value >> 16) & 0xFF), static_cast<GLubyte>((value >> 8) & 0xFF),
                             static_cast<GLubyte>(value & 0xFF));
    }
    return white;
}

cocos2d::ccColor4B PanelLoader::parseColor4(const char* text)
{
    if (text == nullptr)
        return cocos2d::ccc4(255, 255, 255, 255);
    const cocos2d::ccColor3B rgb = parseColor3(text);
    const std::string_view whole(text);
    // Searched from the end, so in "10,20,30,128" the colour comes from the first three pieces and
    // the alpha from the text after the last comma.
    const std::size_t lastComma = whole.rfind(',');
    if (lastComma != std::string_view::npos) {
        const int alpha = PanelText::leadingInteger(whole.substr(lastComma + 1));
        return cocos2d::ccc4(rgb.r, rgb.g, rgb.b, static_cast<GLubyte>(static_cast<unsigned int>(alpha) & 0xFFu));
    }
    if (whole.size() == 6)
        return cocos2d::ccc4(rgb.r, rgb.g, rgb.b, 255);
    // parseColor3 gives white for eight hex digits, so all four channels are taken from the value
    // here: "FF000080" is red with alpha 128.
    if (whole.size() == 8) {
        const unsigned long value = std::strtoul(std::string(whole).c_str(), nullptr, 16);
        return cocos2d::ccc4(static_cast<GLubyte>((value >> 24) & 0xFF), static_cast<GLubyte>((value >> 16) & 0xFF),
                             static_cast<GLubyte>((value >> 8) & 0xFF), static_cast<GLubyte>(value & 0xFF));
    }
    return cocos2d::ccc4(255, 255, 255, 255);
}

cocos2d::CCSprite* PanelLoader::makeColorSprite(const CCSize& size)
{
    static const unsigned char kWhite[4] = {255, 255, 255, 255};
    // The new texture starts with one reference, which the deleter releases on return. The sprite
    // retains the texture, so it lives as long as the sprite uses it.
    auto texture = std::unique_ptr<cocos2d::CCTexture2D, void (*)(cocos2d::CCTexture2D*)>(
        new cocos2d::CCTexture2D(), [](cocos2d::CCTexture2D* t) { t->release(); });
    texture->initWithData(kWhite, cocos2d::kCCTexture2DPixelFormat_RGBA8888, 1, 1, CCSize(1.f, 1.f));
    return cocos2d::CCSprite::createWithTexture(texture.get(), CCRect(0.f, 0.f, size.width, size.height));
}

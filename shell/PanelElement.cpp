/*
 * Reads one panel element's attributes leniently, so that a control factory gets a default where
 * the panel file leaves something out. The constructor turns "sv" into a path once, through text()
 * and statePath(), and path() returns that stored result. The other readers go back to the XML
 * element at each call, and image() falls back on layoutImage() for a name that suits the layout.
 */
#include "shell/PanelElement.h"

#include "shell/PanelLoader.h"
#include "shell/PanelText.h"
#include "widgets/DeviceDefinition.h"

#include <tinyxml2.h>

// The XML element and the loader are held by pointer and reference, so both must outlive this
// object. path_ is declared last, so text() finds element_ already set when it runs here.
PanelElement::PanelElement(const tinyxml2::XMLElement* element, const cocos2d::CCRect& rect,
                           const std::string& objectName, const PanelLoader& loader)
    : element_(element), rect_(rect), objectName_(objectName), loader_(loader),
      path_(statePath(text("sv"), objectName))
{
}

Crossroads::NetPath PanelElement::statePath(const std::string& sv, const std::string& objectName)
{
    Crossroads::NetPath path(0);
    if (sv.empty())
        return path;
    // "Gain" with the object name "PEQ" becomes "\\\Preset\PEQ\SV\Gain"; without an object name it
    // goes to parse() unchanged.
    const bool fullPath = sv.compare(0, 3, "\\\\\\") == 0;
    const std::string text = objectName.empty() || fullPath ? sv : "\\\\\\Preset\\" + objectName + "\\SV\\" + sv;
    path.parse(text, true);
    // A text that does not parse leaves no components: such a path stays empty.
    if (!isEmpty(path))
        path.setNode(currentNodePath());
    return path;
}

bool PanelElement::isEmpty(const Crossroads::NetPath& path)
{
    for (const Crossroads::NetPath::Component& component : path.components()) {
        if (component.isSet())
            return false;
    }
    return true;
}

const char* PanelElement::name() const
{
    return element_->Name();
}

bool PanelElement::has(const char* attribute) const
{
    return element_->Attribute(attribute) != nullptr;
}

const char* PanelElement::attribute(const char* attribute) const
{
    return element_->Attribute(attribute);
}

std::string PanelElement::text(const char* attribute, const char* fallback) const
{
    // A present but empty attribute gives the empty text, not the fallback.
    const char* value = element_->Attribute(attribute);
    return value ? value : fallback;
}

int PanelElement::integer(const char* attribute, int fallback) const
{
    const char* value = element_->Attribute(attribute);
    return value ? PanelText::leadingInteger(value) : fallback;
}

double PanelElement::number(const char* attribute, double fallback) const
{
    const char* value = element_->Attribute(attribute);
    return value ? PanelText::leadingNumber(value) : fallback;
}

bool PanelElement::flag(const char* attribute) const
{
    const char* value = element_->Attribute(attribute);
    return value && std::string(value) == "true";
}

bool PanelElement::isTablet() const
{
    return loader_.deviceKind() == PanelLoader::kTablet;
}

std::string PanelElement::layoutImage(const std::string& tabletName) const
{
    if (isTablet())
        return tabletName;
    // "Common/Button.png" becomes "Common/Button_mobile.png"; a name without ".png" stays as it
    // is.
    const std::size_t dot = tabletName.rfind(".png");
    return dot == std::string::npos ? tabletName : tabletName.substr(0, dot) + "_mobile" + tabletName.substr(dot);
}

std::string PanelElement::image(const char* attribute, const std::string& tabletDefault) const
{
    // A name given in the panel is used as written on both layouts, without a suffix.
    const char* value = element_->Attribute(attribute);
    return value ? std::string(value) : layoutImage(tabletDefault);
}

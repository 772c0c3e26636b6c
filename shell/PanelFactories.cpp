#include "shell/PanelFactories.h"

#include "shell/PanelElement.h"
#include "shell/PanelLoader.h"

#include "framework/CCLabelBMFont.h"
#include "framework/CCLabelTTF.h"
#include "framework/CCScale9Sprite.h"
#include "framework/CCSprite.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

using cocos2d::CCNode;
using cocos2d::CCPoint;

namespace {

const PanelFactories::Entry kTable[] = {
    {"Group", &PanelFactories::makeGroup},
    {"Blank", &PanelFactories::makeBlank},
    {"Image", &PanelFactories::makeImage},
    {"Label", &PanelFactories::makeLabel},
    {"HWLFilterMode", &PanelFactories::makeLabel},
};

// Says once per kind that a panel asked for a form not made yet.
void reportMissing(const std::string& what)
{
    static std::map<std::string, bool> reported;
    if (!reported[what]) {
        reported[what] = true;
        std::fprintf(stderr, "PanelLoader: no factory yet for %s\n", what.c_str());
    }
}

// (x, y) is the point of the label that "align" names.
CCPoint labelAnchor(const std::string& align)
{
    static const std::map<std::string, CCPoint> anchors = {
        {"left", CCPoint(0.f, 0.5f)},      {"right", CCPoint(1.f, 0.5f)},     {"bottom", CCPoint(0.5f, 0.f)},
        {"top", CCPoint(0.5f, 1.f)},       {"leftbottom", CCPoint(0.f, 0.f)}, {"lefttop", CCPoint(0.f, 1.f)},
        {"rightbottom", CCPoint(1.f, 0.f)}, {"righttop", CCPoint(1.f, 1.f)},
    };
    const auto it = anchors.find(align);
    return it == anchors.end() ? CCPoint(0.5f, 0.5f) : it->second;
}

} // namespace

const PanelFactories::Entry* PanelFactories::begin()
{
    return std::begin(kTable);
}

const PanelFactories::Entry* PanelFactories::end()
{
    return std::end(kTable);
}

const PanelFactories::Entry* PanelFactories::find(const char* name)
{
    for (const Entry& entry : kTable) {
        if (std::strcmp(entry.name, name) == 0)
            return &entry;
    }
    return nullptr;
}

CCNode* PanelFactories::makeGroup(const PanelElement& element)
{
    CCNode* group = CCNode::create();
    group->setContentSize(element.size());
    group->setAnchorPoint(CCPoint(0.5f, 0.5f));
    return group;
}

CCNode* PanelFactories::makeBlank(const PanelElement& element)
{
    (void)element;
    return nullptr;
}

CCNode* PanelFactories::makeImage(const PanelElement& element)
{
    const std::string file = element.text("imageName");
    const std::string mode = element.text("stretchMode", "scale9");
    const cocos2d::ccColor3B color = PanelLoader::parseColor3(element.attribute("color"));
    if (mode == "scale9") {
        auto* sprite = cocos2d::extension::CCScale9Sprite::create(file.c_str());
        if (!sprite)
            return nullptr; // the image is missing: the control is left out
        sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
        sprite->setPreferredSize(element.size());
        sprite->setColor(color);
        return sprite;
    }
    cocos2d::CCSprite* sprite = cocos2d::CCSprite::create(file.c_str());
    if (!sprite)
        return nullptr;
    sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
    const float tw = sprite->getTextureRect().size.width;
    const float th = sprite->getTextureRect().size.height;
    const float w = element.size().width;
    const float h = element.size().height;
    if (tw > 0.f && th > 0.f) {
        if (mode == "fill") {
            sprite->setScaleX(w / tw);
            sprite->setScaleY(h / th);
        } else if (mode == "aspect-fit") {
            // Keeps the aspect and fits the whole image in.
            sprite->setScale(tw / th >= w / h ? w / tw : h / th);
        }
    }
    sprite->setColor(color);
    return sprite;
}

CCNode* PanelFactories::makeLabel(const PanelElement& element)
{
    if (element.isBound()) {
        reportMissing(std::string("bound ") + element.name());
        return nullptr;
    }
    const std::string text = element.text("text");
    CCNode* label = nullptr;
    if (!element.has("fontFile")) {
        auto* ttf = cocos2d::CCLabelTTF::create(text.c_str(), element.text("font", "Arial").c_str(),
                                                 element.loader().labelFontSize());
        if (!ttf)
            return nullptr;
        ttf->setColor(PanelLoader::parseColor3(element.attribute("color")));
        label = ttf;
    } else {
        auto* bm = cocos2d::CCLabelBMFont::create(text.c_str(), element.attribute("fontFile"));
        if (!bm)
            return nullptr;
        bm->setScale(1.f);
        bm->setColor(PanelLoader::parseColor3(element.attribute("color")));
        label = bm;
    }
    label->setAnchorPoint(labelAnchor(element.text("align", "center")));
    if (!element.isTablet())
        label->setScale(0.666f);
    return label;
}

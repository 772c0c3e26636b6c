/*
 * Builds the bar along the top of the window, mirrors the scene's state in it and turns touches
 * into screen requests. Layout happens once, in init; after that refresh reads the parent
 * MainScene for the menu state and preset and resets visibility, highlights, texts and strip
 * width. A touch goes the other way: its place becomes a column number, and the column becomes a
 * request that the scene carries out later. Both directions need a MainScene as direct parent.
 * Sprites and labels that failed to load stay null, so code using them checks first.
 */
#include "shell/MenuBarLayer.h"

#include "shell/MainScene.h"
#include "shell/PanelLoader.h"
#include "widgets/MiniMeters.h"
#include "widgets/FitText.h"

#include "framework/CCDirector.h"
#include "framework/CCLabelBMFont.h"
#include "framework/CCSprite.h"
#include "framework/CCTexture2D.h"
#include "framework/CCTextureCache.h"
#include "framework/CCTouch.h"
#include "framework/CCTouchDispatcher.h"

#include <string>

using cocos2d::CCPoint;

namespace {

// Indexed by the image constants of MenuBarLayer, so the order must match them. A missing entry
// would be a null pointer, which buttonImageName would append to a string.
const char* const kBaseNames[MenuBarLayer::kImageCount] = {"Meters", "Info",    "Utilities", "Presets",
                                                           "Wizard", "Home",    "TopTile",   "PresetUser"};
const cocos2d::ccColor3B kTextColour = {200, 200, 200};
constexpr float kBarHeight = 70.f;
constexpr float kMobileBarHeight = 44.f;
constexpr float kIconWidth = 40.f;

// Any device kind other than kTablet gets the mobile layout.
bool isTablet()
{
    return PanelLoader::instance()->deviceKind() == PanelLoader::kTablet;
}

} // namespace

MenuBarLayer* MenuBarLayer::create()
{
    return cocos2d::ccCreate<MenuBarLayer>([](MenuBarLayer* bar) { return bar->init(); });
}

// Index 5 highlighted gives "MenuBar/HomeOn.png" on a tablet and "MenuBar/mobile/HomeOn.png"
// otherwise. An index out of range gives an empty name.
std::string MenuBarLayer::buttonImageName(int image, bool highlighted)
{
    if (image < 0 || image >= kImageCount)
        return std::string();
    return std::string(isTablet() ? "MenuBar/" : "MenuBar/mobile/") + kBaseNames[image] +
           (highlighted ? "On.png" : ".png");
}

// Takes the values of MainScene::presetIndicatorState. For any other state it returns null, and
// refresh then keeps the icon already shown.
const char* MenuBarLayer::presetIconName(int state)
{
    switch (state) {
    case 0:
        return "MenuBar/PresetUser.png";
    case 1:
        return "MenuBar/PresetFact.png";
    case 2:
        return "MenuBar/PresetEdit.png";
    default:
        return nullptr;
    }
}

float MenuBarLayer::barHeight() const
{
    return isTablet() ? kBarHeight : kMobileBarHeight;
}

// A missing image or font does not fail init: that element is skipped and the rest of the bar
// still works. Only the base layer's failure does.
bool MenuBarLayer::init()
{
    if (!CCLayer::init())
        return false;
    locked_ = false;
    images_.fill(nullptr);
    setTouchEnabled(true);

    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    const cocos2d::CCSize visible = director->getVisibleSize();
    const CCPoint origin = director->getVisibleOrigin();
    const float vw = visible.width;
    const float vh = visible.height;
    const bool tablet = isTablet();
    logoWidth_ = tablet ? 107.f : 0.f;
    const float l = logoWidth_;

    if (tablet) {
        if (cocos2d::CCSprite* logo = cocos2d::CCSprite::create("MenuBar/TopLogo.png")) {
            logo->setAnchorPoint(CCPoint(0.f, 1.f));
            logo->setPosition(CCPoint(origin.x, vh + origin.y));
            addChild(logo, 3);
        }
    }
    // The rightmost column is buttonWidth_ wide and each further one buttonStep_. On a tablet 1024
    // wide, the right edges of meters, info and utilities lie at 1024, 896 and 824. positionAt
    // repeats this arithmetic, so offsets and touch columns must change together.
    buttonWidth_ = tablet ? 128.f : 80.f;
    buttonStep_ = tablet ? 72.f : 45.f;
    const float w = buttonWidth_;
    const float s = buttonStep_;

    // Right to left: meters, info, utilities, presets, home, wizard.
    const std::pair<int, float> buttons[] = {{kMeters, 0.f},        {kInfo, w},           {kUtilities, w + s},
                                             {kPresets, w + 2 * s}, {kHome, w + 3 * s}, {kWizard, w + 4 * s}};
    for (const auto& [index, offset] : buttons) {
        cocos2d::CCSprite* button = cocos2d::CCSprite::create(buttonImageName(index, false).c_str());
        // The slot in images_ stays null, and its column still answers touches.
        if (button == nullptr)
            continue;
        button->setAnchorPoint(CCPoint(1.f, 1.f));
        button->setPosition(CCPoint(vw + origin.x - offset, vh + origin.y));
        addChild(button, 3);
        images_[static_cast<std::size_t>(index)] = button;
        // As a child of the meters button, the small meters move, show and hide with it.
        if (index == kMeters) {
            miniMeters_ = MiniMeters::create();
            if (miniMeters_ != nullptr)
                button->addChild(miniMeters_);
        }
    }

    if (cocos2d::CCTexture2D* tile =
            cocos2d::CCTextureCache::sharedTextureCache()->addImage(buttonImageName(kTopTile, false).c_str())) {
        // Repeats horizontally, so that a strip wider than the image is filled with copies of it;
        // vertically the edge is clamped.
        cocos2d::ccTexParams params = {GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_CLAMP_TO_EDGE};
        tile->setTexParameters(&params);
        cocos2d::CCSprite* strip =
            cocos2d::CCSprite::createWithTexture(tile, cocos2d::CCRect(0.f, 0.f, vw - l - (w + 6 * s), kBarHeight));
        if (strip != nullptr) {
            strip->setAnchorPoint(CCPoint(0.f, 1.f));
            strip->setPosition(CCPoint(l + origin.x, vh + origin.y));
            addChild(strip, 1);
            images_[kTopTile] = strip;
        }
    }

    const float iconX = l + 5.f + kIconWidth / 2.f;
    presetIcon_ = cocos2d::CCSprite::create(presetIconName(0));
    if (presetIcon_ != nullptr) {
        presetIcon_->setAnchorPoint(CCPoint(0.5f, 1.f));
        presetIcon_->setPosition(CCPoint(iconX, vh - 40.f));
        addChild(presetIcon_, 3);
    }
    numberLabel_ = cocos2d::CCLabelBMFont::create("", "Fonts/HelNeueBold30.fnt");
    if (numberLabel_ != nullptr) {
        numberLabel_->setColor(kTextColour);
        numberLabel_->setAnchorPoint(CCPoint(0.5f, 0.f));
        numberLabel_->setPosition(CCPoint(iconX, vh - 38.f));
        addChild(numberLabel_, 2);
    }
    nameLabel_ = cocos2d::CCLabelBMFont::create("", tablet ? "Fonts/HelLight43pt.fnt" : "Fonts/HelMid24pt.fnt");
    if (nameLabel_ != nullptr) {
        nameLabel_->setColor(kTextColour);
        nameLabel_->setAnchorPoint(CCPoint(0.f, 0.5f));
        nameLabel_->setPosition(tablet ? CCPoint(l + 5.f + kIconWidth + 15.f, vh - 35.f) : CCPoint(l + 15.f, vh - 22.f));
        addChild(nameLabel_, 2);
    }
    // Room from the logo to the leftmost button, less 70 for the icon column and margins. On a
    // tablet 1024 wide: 1024 - 667 + 72 - 70 = 359. The name starts at 167 and so ends by 526,
    // short of the wizard button's left edge at 536.
    nameWidthLimit_ = vw - (w + 6 * s + l) + s - 30.f - 40.f;
    return true;
}

void MenuBarLayer::setLocked(bool locked)
{
    locked_ = locked;
    // A bar that ignores presses must not look as if it took them.
    const GLubyte opacity = locked ? kLockedOpacity : 255;
    for (int index : {kMeters, kInfo, kUtilities, kPresets, kWizard, kHome}) {
        if (cocos2d::CCSprite* button = images_[static_cast<std::size_t>(index)])
            button->setOpacity(opacity);
    }
}

// The last argument makes the bar swallow a touch it claims, so that nothing behind it also
// reacts. A touch refused by ccTouchBegan goes on to other delegates.
void MenuBarLayer::registerWithTouchDispatcher()
{
    cocos2d::CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

// Can be repeated at any time, since it sets everything from the scene's present state. Before the
// bar is added to a MainScene it does nothing.
void MenuBarLayer::refresh()
{
    auto* scene = dynamic_cast<MainScene*>(getParent());
    if (scene == nullptr)
        return;
    const int m = scene->menuState();

    std::string name;
    // Without a screen the name is blanked, while number and icon keep their last values.
    if (scene->currentLayer() != nullptr) {
        name = scene->currentPresetName();
        if (numberLabel_ != nullptr)
            numberLabel_->setString(std::to_string(scene->currentPresetNumber()).c_str());
        const char* icon = presetIconName(scene->presetIndicatorState());
        if (presetIcon_ != nullptr && icon != nullptr) {
            if (cocos2d::CCTexture2D* texture = cocos2d::CCTextureCache::sharedTextureCache()->addImage(icon))
                presetIcon_->setTexture(texture);
        }
    }
    showName(name);

    // The start screen hides the whole bar; discovery shows it without buttons, icon and number.
    const bool buttons = m != MainScene::kStartScreen && m != MainScene::kDiscoveryScreen;
    setVisible(m != MainScene::kStartScreen);
    const float reserve = buttons ? buttonWidth_ + 5 * buttonStep_ : 0.f;
    for (int index : {kMeters, kInfo, kUtilities, kPresets, kWizard, kHome}) {
        if (cocos2d::CCSprite* button = images_[static_cast<std::size_t>(index)])
            button->setVisible(buttons);
    }
    if (presetIcon_ != nullptr)
        presetIcon_->setVisible(buttons);
    if (numberLabel_ != nullptr)
        numberLabel_->setVisible(buttons);

    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    const cocos2d::CCSize visible = director->getVisibleSize();
    const CCPoint origin = director->getVisibleOrigin();
    // The strip grows into the space of hidden buttons: at 1024 wide on a tablet it is 1024 - 107
    // - 488 = 429 with buttons and 917 without.
    if (cocos2d::CCSprite* strip = images_[kTopTile]) {
        strip->setPosition(CCPoint(logoWidth_ + origin.x, visible.height + origin.y));
        strip->setTextureRect(cocos2d::CCRect(0.f, 0.f, visible.width - logoWidth_ - reserve, kBarHeight));
    }

    setButtonHighlighted(kMeters, m == 7);
    setButtonHighlighted(kInfo, m == MainScene::kHelpScreen);
    setButtonHighlighted(kUtilities, m == 5);
    setButtonHighlighted(kPresets, m == 6);
    setButtonHighlighted(kHome, m == MainScene::kHomeScreen);
    setButtonHighlighted(kWizard, m == MainScene::kWizardScreen);
}

void MenuBarLayer::showName(const std::string& name)
{
    if (nameLabel_ == nullptr)
        return;
    // Shortened by whole (UTF-8) characters, with "...", until it fits.
    FitText::show(*nameLabel_, name, nameWidthLimit_);
}

void MenuBarLayer::setButtonHighlighted(int image, bool highlighted)
{
    if (image < 0 || image >= kImageCount || images_[static_cast<std::size_t>(image)] == nullptr)
        return;
    if (cocos2d::CCTexture2D* texture =
            cocos2d::CCTextureCache::sharedTextureCache()->addImage(buttonImageName(image, highlighted).c_str()))
        images_[static_cast<std::size_t>(image)]->setTexture(texture);
}

// Columns count from the right and are not image indices: home is column 4 and wizard 5, while the
// name table has them the other way round. At 1024 wide on a tablet, x = 650 fails the limits 896,
// 824, 752 and 680 but passes 608, giving 4. Column 6 is a piece of strip beside the wizard
// button. -1 means below the bar or further left.
int MenuBarLayer::positionAt(const CCPoint& p) const
{
    if (p.y >= barHeight())
        return -1;
    const float vw = cocos2d::CCDirector::sharedDirector()->getVisibleSize().width;
    for (int k = 0; k <= 6; ++k) {
        if (p.x > vw - (buttonWidth_ + static_cast<float>(k) * buttonStep_))
            return k;
    }
    return -1;
}

// Acts as soon as the finger goes down. True claims the touch even where nothing is requested;
// false, when locked or outside the columns, lets it through.
bool MenuBarLayer::ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event)
{
    (void)event;
    const int position = positionAt(touch->getLocationInView());
    if (position < 0 || locked_)
        return false;
    auto* scene = dynamic_cast<MainScene*>(getParent());
    if (scene == nullptr)
        return true;
    const int m = scene->menuState();
    if (m == MainScene::kStartScreen)
        return true;
    // The buttons are hidden here but their columns still exist, so touches on them are swallowed
    // and none can leave discovery.
    if (m == MainScene::kDiscoveryScreen) {
        if (position == 0)
            scene->setMenuState(MainScene::kDiscoveryScreen);
        return true;
    }
    switch (position) {
    case 0:
        scene->setMenuState(7);
        break;
    case 1:
        // The info button toggles: a second press leaves help for the screen it was opened from.
        if (m == MainScene::kHelpScreen)
            scene->returnFromHelp();
        else
            scene->setMenuState(MainScene::kHelpScreen);
        break;
    case 2:
        scene->setMenuState(5);
        break;
    case 3:
        scene->setMenuState(6);
        break;
    case 4:
        scene->setMenuState(MainScene::kHomeScreen);
        break;
    case 5:
        scene->setMenuState(MainScene::kWizardScreen);
        break;
    default:
        break; // the strip
    }
    return true;
}

// Nothing is left to do once a touch has begun, so the later events of a claimed touch are
// ignored.
void MenuBarLayer::ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event)
{
    (void)touch;
    (void)event;
}

void MenuBarLayer::ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event)
{
    (void)touch;
    (void)event;
}

void MenuBarLayer::ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event)
{
    (void)touch;
    (void)event;
}

void MenuBarLayer::bindMeters()
{
    if (miniMeters_ != nullptr)
        miniMeters_->bindMeters();
}

void MenuBarLayer::unbindMeters()
{
    if (miniMeters_ != nullptr)
        miniMeters_->unbindMeters();
}

// Releases the old bindings before making new ones, so the order matters.
void MenuBarLayer::rebindMeters()
{
    unbindMeters();
    bindMeters();
}

/*
 * Runs the life of a screen: buildPages loads the panel, fills the shared id map, places the page
 * dots and ends by selecting the first page; bind, unbind and teardown then guard the subclass
 * hooks with two flags. selectPage is the centre of paging: it moves layers and dots, replaces the
 * map with the shown page's controls and only then calls onPageChanged, so lookups in that hook
 * meet the new page. A tap on the dot strip reaches it through nextPage. Since the map is shared
 * by the whole program, teardown and the destructor both empty it, each only while built_ is set.
 */
#include "screens/ControlLayer.h"

#include "shell/MainScene.h"
#include "shell/PanelLoader.h"
#include "shell/SwallowExceptions.h"
#include "widgets/AC2GuiControl.h"
#include "widgets/AC2Layer.h"
#include "widgets/KX9ControlButton.h"

#include "device/AC2Exception.h"
#include "framework/CCDirector.h"
#include "framework/CCLabelBMFont.h"
#include "framework/CCSprite.h"
#include "framework/CCTouch.h"
#include "framework/CCTouchDispatcher.h"

ControlLayer::ControlMap& ControlLayer::controlsByName()
{
    static ControlMap controls;
    return controls;
}

ControlLayer::ControlLayer() = default;

// The page layers and dot sprites are children and go with the node.
ControlLayer::~ControlLayer()
{
    // A screen destroyed without its teardown (the scene itself going away)
    // must not leave the next screen its dangling controls.
    if (built_)
        controlsByName().clear();
}

bool ControlLayer::init()
{
    bound_ = false;
    built_ = false;
    if (!AC2Layer::init())
        return false;
    setKeypadEnabled(true);
    onInit();
    return true;
}

void ControlLayer::update(float dt)
{
    (void)dt;
}

void ControlLayer::registerWithTouchDispatcher()
{
    // A targeted delegate withholds a touch from later ones only when ccTouchBegan claims it. The
    // one here returns false, so touches still go on to the delegates asked later.
    cocos2d::CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

const char* ControlLayer::title()
{
    return nullptr;
}

// With no name, buildPages loads no panel and the screen has no pages. buildControls still runs
// then, but onPageChanged does not, since selectPage finds no page 0.
const char* ControlLayer::panelName()
{
    return nullptr;
}

std::string ControlLayer::objectName()
{
    return std::string();
}

void ControlLayer::onInit()
{
}

void ControlLayer::bindDevice()
{
}

void ControlLayer::unbindDevice()
{
}

void ControlLayer::buildControls()
{
}

void ControlLayer::onExitScreen()
{
}

void ControlLayer::onPageChanged(int page)
{
    (void)page;
}

void ControlLayer::buildPages()
{
    if (built_)
        return;
    // Set before the work starts, so a second call, even one made from a hook below, does nothing
    // until teardown clears the flag.
    built_ = true;

    pages_.clear();
    const char* panel = panelName();
    if (panel != nullptr && panel[0] != '\0') {
        PanelLoader::instance()->loadPanel(panel, &pages_, objectName());
        for (const PanelPage& page : pages_) {
            addChild(page.layer); // registers the page's controls with the screen
            // An id on several pages names the control of the last of them.
            for (const auto& entry : page.ids)
                controlsByName()[entry.first] = entry.second;
        }
    }
    buildDots();

    // A screen without a title leaves the panel's own text.
    const auto title = controlsByName().find("title");
    // The local iterator hides the method of the same name, hence this->title().
    const char* text = this->title();
    if (title != controlsByName().end() && text != nullptr) {
        if (auto* label = dynamic_cast<cocos2d::CCLabelBMFont*>(title->second))
            label->setString(text);
    }
    buildControls();
    selectPage(0);
}

void ControlLayer::buildDots()
{
    const bool tablet = PanelLoader::instance()->deviceKind() == PanelLoader::kTablet;
    dotSpacing_ = tablet ? 27.2f : 21.312f;
    const int n = static_cast<int>(pages_.size());
    const cocos2d::CCSize size = getContentSize();
    // The empty rectangle is what ccTouchBegan tests, so a single page has no strip to tap.
    if (n < 2) {
        dotRect_ = cocos2d::CCRect(0.f, 0.f, 0.f, 0.f);
        return;
    }
    // With 3 pages on a tablet and a width of 1024, the first dot is at 512 - 81.6 / 2 = 471.2 and
    // the others at 498.4 and 525.6. The strip below starts half a spacing earlier, at 457.6, and
    // is 81.6 wide, so each dot sits in the middle of its own cell.
    firstDotX_ = size.width / 2.f - static_cast<float>(n) * dotSpacing_ / 2.f;
    dotY_ = dotSpacing_ / 2.f;
    for (int i = 0; i < n; ++i) {
        cocos2d::CCSprite* dot = cocos2d::CCSprite::create(i == 0 ? "Common/DotOn.png" : "Common/Dot.png");
        if (dot == nullptr)
            continue; // the strip still turns pages
        dot->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.5f));
        dot->setScale(tablet ? 0.85f : 0.666f);
        addChild(dot);
        dots_.push_back(dot);
    }
    // A strip 1.5 spacings high along the bottom edge, measured from the top.
    dotRect_ = cocos2d::CCRect(firstDotX_ - dotSpacing_ / 2.f, size.height - 1.5f * dotSpacing_,
                               static_cast<float>(n) * dotSpacing_, 1.5f * dotSpacing_);
}

void ControlLayer::selectPage(int page)
{
    const int n = static_cast<int>(pages_.size());
    if (page < 0 || page >= n)
        return;
    // The lit dot goes to the shown page's place while the plain ones fill the other places from
    // left to right. With 3 pages and page 1 shown, dots_[0] stands second, dots_[1] first and
    // dots_[2] third. The size checks matter when a sprite could not be created and the list is
    // short.
    std::size_t nextPlainDot = 1;
    for (int i = 0; i < n; ++i) {
        const cocos2d::CCPoint dotPosition(firstDotX_ + static_cast<float>(i) * dotSpacing_, dotY_);
        if (i == page) {
            pages_[static_cast<std::size_t>(i)].layer->setPositionX(0.f);
            if (n > 1 && !dots_.empty())
                dots_[0]->setPosition(dotPosition);
        } else {
            pages_[static_cast<std::size_t>(i)].layer->setPositionX(kParkedX);
            if (n > 1 && nextPlainDot < dots_.size())
                dots_[nextPlainDot++]->setPosition(dotPosition);
        }
    }
    currentPage_ = page;
    const auto& ids = pages_[static_cast<std::size_t>(page)].ids;
    controlsByName() = ControlMap(ids.begin(), ids.end());
    onPageChanged(page);
}

void ControlLayer::nextPage()
{
    const int n = static_cast<int>(pages_.size());
    if (n == 0)
        return;
    selectPage(currentPage_ + 1 < n ? currentPage_ + 1 : 0);
}

void ControlLayer::bind()
{
    if (bound_)
        return;
    // Raised before the hook runs: if bindDevice throws, the screen still counts as bound, so a
    // later unbind still calls unbindDevice.
    bound_ = true;
    bindDevice();
}

void ControlLayer::unbind()
{
    if (!bound_)
        return;
    bound_ = false;
    unbindDevice();
}

void ControlLayer::teardown()
{
    if (!built_)
        return;
    // unbindDevice can still find the shown page's controls by name, whereas onExitScreen runs
    // with the map already empty. Clearing built_ keeps the destructor, should it run after the
    // next screen is built, from emptying that screen's map.
    unbind();
    controlsByName().clear();
    built_ = false;
    onExitScreen();
}

void ControlLayer::scheduledUpdate(float dt)
{
    // update is virtual, so subclasses can schedule this one selector and have their own update
    // run inside the guard.
    swallowExceptions([&] { update(dt); });
}

bool ControlLayer::ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event)
{
    (void)event;
    if (dotRect_.size.width > 0.f && dotRect_.containsPoint(touch->getLocationInView()))
        nextPage();
    return false;
}

void ControlLayer::keyBackClicked()
{
    if (auto* scene = dynamic_cast<MainScene*>(getParent()))
        scene->setBackKeyPressed();
}

void ControlLayer::keyMenuClicked()
{
    if (auto* scene = dynamic_cast<MainScene*>(getParent()))
        scene->setMenuKeyPressed();
}

void ControlLayer::bindButton(const std::string& id, int tag, cocos2d::extension::SEL_CCControlHandler handler)
{
    // Once the pages are built the map holds just the shown page, so an id found only on a parked
    // page is passed over silently, as is a control of another type.
    const auto it = controlsByName().find(id);
    if (it == controlsByName().end())
        return;
    auto* button = dynamic_cast<KX9ControlButton*>(it->second);
    if (button == nullptr)
        return;
    button->setTag(tag);
    button->addTargetWithActionForControlEvents(this, handler,
                                                cocos2d::extension::CCControlEventTouchUpInside);
}

void ControlLayer::subscribeControl(const std::string& id, const Crossroads::NetPath& path, bool mustExist)
{
    const auto it = controlsByName().find(id);
    auto* control = it != controlsByName().end() ? dynamic_cast<AC2GuiControl*>(it->second) : nullptr;
    if (control != nullptr) {
        control->subscribe(path);
        return;
    }
    if (mustExist)
        throw AC2::AC2Exception("Supplied SV doesn't exist for subscription");
}

/*
 * Draws the unit's signal flow and turns touches on its blocks into menu changes. A timer drives
 * update, which polls the main scene for the topology, copies the module states into node
 * visibility and opens the firmware dialog when an offer is pending. Module states arrive through
 * subscriptions that write to the shared HomeModule table, so callbacks never touch nodes. A touch
 * is remembered as a block index when it begins and acted on when it ends.
 */
#include "screens/HomeLayer.h"

#include "screens/HomeModule.h"
#include "shell/MainScene.h"
#include "widgets/DeviceDefinition.h"
#include "widgets/KX9Dialog.h"

#include "device/ControllerManager.h"
#include "device/GuiSVCallback.h"
#include "framework/CCDirector.h"
#include "framework/CCEGLView.h"
#include "framework/CCTouch.h"

namespace {

constexpr int kNoBlock = -1;

// A node's own flag stays true when a parent is hidden, so the whole chain up to the root is
// checked. A block inside a hidden group thus takes no touch.
bool isVisibleInTree(const cocos2d::CCNode* node)
{
    for (; node != nullptr; node = node->getParent()) {
        if (!node->isVisible())
            return false;
    }
    return true;
}

void show(cocos2d::CCNode* node, bool visible)
{
    if (node != nullptr)
        node->setVisible(visible);
}

} // namespace

const std::vector<HomeLayer::Block>& HomeLayer::blocks()
{
    // Each row gives the node, the sub-state and the menu state: "LeftGEQ" sets sub-state 2 and
    // opens screen 9. "PreDelay" has 0, which is a real sub-state to set, unlike kKeepSubState
    // (-1). Where visible blocks overlap, the earlier row wins the touch.
    static const std::vector<Block> table = {
        {"Discovery", kKeepSubState, 2},   {"RTA", kKeepSubState, 11},        {"SignalGenerator", kKeepSubState, 12},
        {"GEQStereo", 1, 9},               {"LeftGEQ", 2, 9},                 {"RightGEQ", 3, 9},
        {"REQ", 4, 8},                     {"HWL", kKeepSubState, 10},        {"Subharmonic", kKeepSubState, 13},
        {"Compressor", kKeepSubState, 14}, {"PreDelay", 0, 15},               {"Crossover", kKeepSubState, 16},
        {"PEQHigh", 1, 17},                {"LimiterHigh", 1, 18},            {"DelayHigh", 1, 19},
        {"PEQMid", 2, 17},                 {"LimiterMid", 2, 18},             {"DelayMid", 2, 19},
        {"PEQLow", 3, 17},                 {"LimiterLow", 3, 18},             {"DelayLow", 3, 19},
    };
    return table;
}

HomeLayer* HomeLayer::create()
{
    return cocos2d::ccCreate<HomeLayer>([](HomeLayer* layer) { return layer->init(); });
}

HomeLayer::HomeLayer() = default;

HomeLayer::~HomeLayer() = default;

const char* HomeLayer::title()
{
    return "Home";
}

const char* HomeLayer::panelName()
{
    return "Home";
}

void HomeLayer::buildControls()
{
    // Names are refilled in table order, so one index serves both blockNames_ and blocks().
    // Clearing first keeps a repeated build from adding them twice.
    blockNames_.clear();
    for (const Block& block : blocks())
        blockNames_.emplace_back(block.node);

    schedule(schedule_selector(ControlLayer::scheduledUpdate), 1.f / 30.f);
    // The main scene switches the screen's touches on again in its update.
    setTouchEnabled(false);
    // Stays hidden until applyTopology finds all three topology values known.
    show(named("Content"), false);
    subscribeModuleStates();

    const cocos2d::CCSize design = cocos2d::CCEGLView::sharedOpenGLView()->getDesignResolutionSize();
    firmwareDialog_ = KX9Dialog::create(
        this, cocos2d::CCPoint(design.width / 2.f, design.height / 2.f),
        cccontrol_selector(HomeLayer::onFirmwareDialogButton), kFirmwareOkTag, kFirmwareCancelTag,
        KX9Dialog::kNoTextBox,
        "A new version of firmware is available for your KX9. Would you like to install it ?", "", 1, 2147483646);
    if (firmwareDialog_ != nullptr) {
        firmwareDialog_->setHeight(220.f);
        firmwareDialog_->setVisible(false);
        addChild(firmwareDialog_, 2147483646);
    }

    if (const MainScene* scene = MainScene::instance()) {
        // The service is optional. The watch it returns is held until onExitScreen, because the
        // listener handed over is this screen.
        if (scene->services().watchFirmwareOffers)
            firmwareWatch_ = scene->services().watchFirmwareOffers(this);
    }
}

void HomeLayer::onExitScreen()
{
    firmwareWatch_.reset(); // no answer reaches this screen any more
    moduleHandles_.clear();
}

cocos2d::CCNode* HomeLayer::named(const std::string& name) const
{
    const ControlMap& controls = controlsByName();
    const auto it = controls.find(name);
    return it == controls.end() ? nullptr : it->second;
}

void HomeLayer::subscribeModuleStates()
{
    Crossroads::ControllerManager* manager = Crossroads::ControllerManager::instance();
    for (HomeModule& module : HomeModule::table()) {
        // The table outlives the screen, so a state left from earlier is reset; the module shows
        // as off until the unit reports otherwise.
        module.isOn = false;
        // A module without an object name has nothing to subscribe to, so there can be fewer
        // handles than table rows.
        if (module.objectName.empty())
            continue;
        Crossroads::NetPath path(0);
        path.setNode(currentNodePath())
            .withVirtualDevice("Preset")
            .withObject(module.objectName)
            .withStateVariable(module.stateVariable);
        auto subscription = std::make_unique<Crossroads::GuiSVCallback>();
        // The callback captures nothing and calls a static method, so it does not depend on this
        // layer.
        subscription->bind(manager->connectSV(path, 0, 129), [](const Crossroads::GuiSV& sv,
                                                                 Crossroads::SV_ASPECT_TYPE aspect) {
            onModuleStateChanged(sv, aspect);
        }, 0);
        subscription->subscribe(Crossroads::SV_ASPECT_STRING);
        // A state the handle holds while something else still follows it is
        // not reported again: it shows at once, as a bound control's would.
        const Crossroads::GuiSV* sv = subscription->source();
        if (sv != nullptr && sv->isValid(Crossroads::SV_ASPECT_STRING) &&
            sv->getValue(Crossroads::SV_ASPECT_AVAILABLE).asDouble() != 0.0)
            onModuleStateChanged(*sv, Crossroads::SV_ASPECT_STRING);
        moduleHandles_.push_back(std::move(subscription));
    }
}

void HomeLayer::resubscribeModuleStates()
{
    // The old subscriptions go first, so no module is followed twice.
    moduleHandles_.clear();
    subscribeModuleStates();
}

void HomeLayer::onModuleStateChanged(const Crossroads::GuiSV& sv, int aspect)
{
    if (aspect != Crossroads::SV_ASPECT_STRING)
        return;
    const std::string text = sv.getValue(Crossroads::SV_ASPECT_STRING).toText();
    std::string object;
    sv.path().getObjects(object);
    for (HomeModule& module : HomeModule::table()) {
        if (module.objectName == object) {
            // The comparison is exact: "On", an empty text or "off" in lower case all count as on.
            // The search ends at the first module with that object name.
            module.isOn = text != "Off";
            return;
        }
    }
}

bool HomeLayer::topologyKnown()
{
    const MainScene* scene = MainScene::instance();
    // A 0 in any of the three counts as not yet known.
    return scene != nullptr && scene->geqMode() != 0 && scene->inputMode() != 0 && scene->outputConfig() != 0;
}

void HomeLayer::update(float dt)
{
    (void)dt;
    applyTopology();
    refreshModuleNodes();
    // The exchange reads and clears the flag in one step, so an offer the worker stores at that
    // moment is either taken now or left for the next update. Each offer taken opens the dialog
    // once.
    if (offerPending_.exchange(false) && firmwareDialog_ != nullptr) {
        firmwareDialog_->setVisible(true);
        firmwareDialog_->show(true, nullptr, nullptr);
    }
}

void HomeLayer::applyTopology()
{
    const MainScene* scene = MainScene::instance();
    if (scene == nullptr)
        return;
    show(named("Content"), topologyKnown());

    const int geq = scene->geqMode();
    // Any other value leaves the nodes as they were.
    if (geq == 1 || geq == 2) {
        show(named("GEQStereo"), geq == 1);
        show(named("LeftGEQ"), geq == 2);
        show(named("RightGEQ"), geq == 2);
    }
    const int input = scene->inputMode();
    if (input == 1 || input == 2) {
        show(named("InputStereo"), input == 1);
        show(named("InputMono"), input == 2);
    }
    // Per output configuration 1 to 5: which output groups show, and whether
    // the low outputs are a stereo pair or a mono sub (one band leaves them).
    struct Outputs {
        bool low, mid, high;
        int lowStereo; // 1 stereo, 0 mono sub, -1 unchanged
    };
    // Row n - 1 belongs to configuration n. Configuration 3 takes row 2: low and high groups
    // shown, mid hidden, low outputs drawn as stereo.
    static const Outputs kOutputs[] = {
        {false, false, true, -1}, {true, false, true, 0}, {true, false, true, 1},
        {true, true, true, 0},    {true, true, true, 1},
    };
    const int output = scene->outputConfig();
    // This must come before the lookup, since 0 would index row -1. An unknown configuration
    // leaves the groups unchanged.
    if (output < 1 || output > 5)
        return;
    const Outputs& o = kOutputs[output - 1];
    show(named("LowGroup"), o.low);
    show(named("MidGroup"), o.mid);
    show(named("HighGroup"), o.high);
    if (o.lowStereo != -1) {
        show(named("LowLinesStereo"), o.lowStereo == 1);
        show(named("LowLabelsStereo"), o.lowStereo == 1);
        show(named("LowLinesMono"), o.lowStereo == 0);
        show(named("LowLabelsMono"), o.lowStereo == 0);
    }
}

void HomeLayer::refreshModuleNodes()
{
    for (const HomeModule& module : HomeModule::table()) {
        // The two nodes are switched as a pair, so a module lacking either name is left alone.
        if (module.onNode.empty() || module.offNode.empty())
            continue;
        show(named(module.onNode), module.isOn);
        show(named(module.offNode), !module.isOn);
    }
}

bool HomeLayer::touchInside(cocos2d::CCNode* node, cocos2d::CCTouch* touch) const
{
    const cocos2d::CCPoint local = node->convertTouchToNodeSpace(touch);
    // Only the size of the box is used: the touch is already measured from the node's own corner,
    // so the rectangle starts at 0, 0.
    const cocos2d::CCSize size = node->boundingBox().size;
    return cocos2d::CCRect(0.f, 0.f, size.width, size.height).containsPoint(local);
}

int HomeLayer::blockAt(cocos2d::CCTouch* touch) const
{
    for (std::size_t i = 0; i < blockNames_.size(); ++i) {
        cocos2d::CCNode* node = named(blockNames_[i]);
        if (node != nullptr && isVisibleInTree(node) && touchInside(node, touch))
            return static_cast<int>(i);
    }
    return kNoBlock;
}

bool HomeLayer::ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event)
{
    // Written on every touch, also with kNoBlock, so no index from an earlier touch remains. A
    // touch that hits no block goes to the base class.
    touchedIndex_ = blockAt(touch);
    if (touchedIndex_ != kNoBlock)
        return true;
    return ControlLayer::ccTouchBegan(touch, event);
}

// Movement is ignored: a finger may leave the block and come back, as only where it lifts counts.
void HomeLayer::ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event)
{
    (void)touch;
    (void)event;
}

void HomeLayer::ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event)
{
    (void)event;
    const int index = touchedIndex_;
    // Cleared before any of the returns below, so one touch opens at most one screen.
    touchedIndex_ = kNoBlock;
    if (index == kNoBlock)
        return;
    cocos2d::CCNode* node = named(blockNames_[static_cast<std::size_t>(index)]);
    // The finger must lift on the block it began on, and that block must not have been hidden
    // meanwhile.
    if (node == nullptr || !node->isVisible() || !touchInside(node, touch))
        return;
    MainScene* scene = MainScene::instance();
    if (scene == nullptr)
        return;
    const Block& block = blocks()[static_cast<std::size_t>(index)];
    // The sub-state is set before the menu state because the screen being opened reads it. For
    // "LeftGEQ", 2 is set first, then 9, and the graphic EQ screen finds 2 when asked for its
    // title; with the order reversed it could meet a stale value.
    if (block.subState != kKeepSubState)
        scene->setMenuSubState(block.subState);
    scene->setMenuState(block.menuState);
}

// Runs on the worker thread, so it only sets the atomic flag and leaves all nodes to update. Two
// offers before the next update open one dialog. The address is tested for being empty but not
// kept.
void HomeLayer::updateNeeded(bool available, std::string imageUrl)
{
    // An update without an image to install cannot be carried out: no offer.
    if (available && !imageUrl.empty())
        offerPending_.store(true);
}

void HomeLayer::onFirmwareDialogButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event)
{
    (void)event;
    auto* node = dynamic_cast<cocos2d::CCNode*>(sender);
    if (node == nullptr || firmwareDialog_ == nullptr)
        return;
    // Tags other than these two leave the dialog open.
    if (node->getTag() == kFirmwareOkTag) {
        if (MainScene* scene = MainScene::instance())
            scene->setMenuState(5); // utilities, where the update runs
        firmwareDialog_->show(false, nullptr, nullptr);
    } else if (node->getTag() == kFirmwareCancelTag) {
        firmwareDialog_->show(false, nullptr, nullptr);
    }
}

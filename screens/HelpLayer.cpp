/*
 * Picks one help picture from the menu state and wizard page that the main scene keeps as the way
 * back, and puts it on the panel's sprite when the controls are built. The back button hands
 * control to the main scene, which does the return. The menu bar is unlocked in the destructor, so
 * that happens however the layer goes away.
 */
#include "screens/HelpLayer.h"

#include "shell/MainScene.h"
#include "widgets/KX9ControlButton.h"

#include "framework/CCSprite.h"
#include "framework/CCTextureCache.h"

#include <map>

HelpLayer* HelpLayer::create()
{
    return cocos2d::ccCreate<HelpLayer>([](HelpLayer* layer) { return layer->init(); });
}

HelpLayer::~HelpLayer()
{
    // The scene can already be gone when the layer is destroyed, so it is looked up and tested
    // here.
    if (MainScene* scene = MainScene::instance())
        scene->lockMenuBar(false);
}

const char* HelpLayer::helpPicture(int menuState, int wizardPage)
{
    // The room EQ (8) and the output PEQ (17) have pictures of their own.
    static const std::map<int, const char*> byScreen = {
        {3, "Help/home.png"},         {5, "Help/system_info.png"},    {6, "Help/presets.png"},
        {7, "Help/meters.png"},       {8, "Help/autoeq.png"},         {9, "Help/geq.png"},
        {10, "Help/hwl.png"},         {11, "Help/rta.png"},           {12, "Help/sig_gen.png"},
        {13, "Help/sub-synth.png"},   {14, "Help/compressor.png"},    {15, "Help/input_delay.png"},
        {16, "Help/crossover.png"},   {17, "Help/peq.png"},           {18, "Help/limiter.png"},
        {19, "Help/alignment_delay.png"},
    };
    // The wizard has pictures for its own three menus (pages 103 to 105) only.
    static const std::map<int, const char*> byWizardPage = {
        {103, "Help/wizard.png"},
        {104, "Help/wizard_autoeq_options.png"},
        {105, "Help/wizard_options.png"},
    };
    // The table and the key are chosen by the same test and must stay in step. State 9 looks up 9
    // among the screens and gives "Help/geq.png"; the wizard screen with page 104 looks up 104
    // among the wizard pages. A page such as 102 has no entry and gives null.
    const auto& table = menuState == MainScene::kWizardScreen ? byWizardPage : byScreen;
    const int key = menuState == MainScene::kWizardScreen ? wizardPage : menuState;
    const auto it = table.find(key);
    return it == table.end() ? nullptr : it->second;
}

const char* HelpLayer::title()
{
    return "Help";
}

const char* HelpLayer::panelName()
{
    return "Help";
}

void HelpLayer::buildControls()
{
    schedule(schedule_selector(ControlLayer::scheduledUpdate), 0.02f);
    setTouchEnabled(true);
    const ControlMap& controls = controlsByName();
    const auto back = controls.find("BackButton");
    if (back != controls.end()) {
        if (auto* button = dynamic_cast<KX9ControlButton*>(back->second))
            button->addTargetWithActionForControlEvents(this, cccontrol_selector(HelpLayer::onBackButton),
                                                        cocos2d::extension::CCControlEventTouchUpInside);
    }
    const MainScene* scene = MainScene::instance();
    // The return state is used because it names the screen help was opened from. Without a scene
    // there is no picture.
    const char* picture = scene ? helpPicture(scene->returnMenuState(), scene->returnWizardSubState()) : nullptr;
    const auto image = controls.find("HelpImage");
    if (picture == nullptr || image == controls.end())
        return;
    auto* sprite = dynamic_cast<cocos2d::CCSprite*>(image->second);
    cocos2d::CCTexture2D* texture = cocos2d::CCTextureCache::sharedTextureCache()->addImage(picture);
    if (sprite != nullptr && texture != nullptr)
        sprite->setTexture(texture);
}

void HelpLayer::onBackButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event)
{
    (void)sender;
    (void)event;
    if (MainScene* scene = MainScene::instance())
        scene->returnFromHelp();
}

bool HelpLayer::ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event)
{
    (void)touch;
    (void)event;
    // Refusing the touch here means no moved or ended call follows for it.
    return false;
}

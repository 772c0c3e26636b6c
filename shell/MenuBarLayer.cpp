#include "shell/MenuBarLayer.h"

MenuBarLayer* MenuBarLayer::create()
{
    return cocos2d::ccCreate<MenuBarLayer>([](MenuBarLayer* bar) { return bar->init(); });
}

bool MenuBarLayer::init()
{
    if (!CCLayer::init())
        return false;
    locked_ = false;
    return true;
}

void MenuBarLayer::refresh()
{
}

void MenuBarLayer::bindMeters()
{
}

void MenuBarLayer::unbindMeters()
{
}

void MenuBarLayer::rebindMeters()
{
    unbindMeters();
    bindMeters();
}

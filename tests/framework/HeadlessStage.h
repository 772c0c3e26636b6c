#pragma once

// A running scene without a window: a headless 1024×768 view, the recording
// render backend and a manual clock. Touches, keys and text are injected the
// way the window would deliver them. Everything is torn down afterwards
// (director, view, caches, autorelease pool), so each test starts clean.

#include "framework/cocos2d.h"

#include <SDL.h>

#include <cstring>

namespace kx9test {

class HeadlessStage {
public:
    explicit HeadlessStage(float width = 1024.f, float height = 768.f)
    {
        view_ = cocos2d::CCEGLView::createHeadless(width, height);
        view_->setDesignResolutionSize(width, height, cocos2d::kResolutionNoBorder);
        director()->setOpenGLView(view_);
        director()->setAnimationInterval(1.0 / 30.0);
        scene_ = cocos2d::CCScene::create();
        director()->runWithScene(scene_);
    }
    ~HeadlessStage()
    {
        cocos2d::CCDirector::purgeSharedDirector();
        cocos2d::CCEGLView::purgeSharedOpenGLView();
    }
    HeadlessStage(const HeadlessStage&) = delete;
    HeadlessStage& operator=(const HeadlessStage&) = delete;

    static cocos2d::CCDirector* director() { return cocos2d::CCDirector::sharedDirector(); }
    cocos2d::CCEGLView* view() const { return view_; }
    cocos2d::CCScene* scene() const { return scene_; }
    static cocos2d::CCRecordingBackend* backend()
    {
        return static_cast<cocos2d::CCRecordingBackend*>(director()->getRenderBackend());
    }

    // Frames of dt seconds each.
    static void tick(float dt = 1.f / 30.f, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            director()->tick(dt);
    }

    // Window events as SDL reports them (mouse in window coordinates, y down).
    static SDL_Event mouseEvent(Uint32 type, float x, float y)
    {
        SDL_Event event;
        std::memset(&event, 0, sizeof event);
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = static_cast<Sint32>(x);
            event.motion.y = static_cast<Sint32>(y);
            event.motion.state = SDL_BUTTON_LMASK;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = static_cast<Sint32>(x);
            event.button.y = static_cast<Sint32>(y);
        }
        return event;
    }
    static SDL_Event keyEvent(SDL_Keycode code, bool repeat = false)
    {
        SDL_Event event;
        std::memset(&event, 0, sizeof event);
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = code;
        event.key.repeat = repeat ? 1 : 0;
        return event;
    }
    static SDL_Event textEvent(const char* utf8)
    {
        SDL_Event event;
        std::memset(&event, 0, sizeof event);
        event.type = SDL_TEXTINPUT;
        std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
        return event;
    }
    static SDL_Event windowEvent(Uint8 which)
    {
        SDL_Event event;
        std::memset(&event, 0, sizeof event);
        event.type = SDL_WINDOWEVENT;
        event.window.event = which;
        return event;
    }

    // Handled now, or at the start of the next frame.
    static void send(const SDL_Event& event) { cocos2d::CCEGLView::existingView()->handleSDLEvent(event); }
    static void queue(const SDL_Event& event) { cocos2d::CCEGLView::existingView()->queueEvent(event); }

    static void press(float x, float y) { send(mouseEvent(SDL_MOUSEBUTTONDOWN, x, y)); }
    static void drag(float x, float y) { send(mouseEvent(SDL_MOUSEMOTION, x, y)); }
    static void release(float x, float y) { send(mouseEvent(SDL_MOUSEBUTTONUP, x, y)); }
    static void click(float x, float y)
    {
        press(x, y);
        release(x, y);
    }
    static void key(SDL_Keycode code, bool repeat = false) { send(keyEvent(code, repeat)); }
    static void text(const char* utf8) { send(textEvent(utf8)); }

private:
    cocos2d::CCEGLView* view_ = nullptr;
    cocos2d::CCScene* scene_ = nullptr;
};

} // namespace kx9test

#pragma once

// The framework's application delegate: its launch handler sets the design
// resolution (height 768 on the tablet layout, 320 on the mobile one, width
// from the ratio of the panel loader's design size, no-border policy), the
// resource search paths "medium" then "data", content scale 1, no frame
// statistics and 1/30 s per frame, then makes the one MainScene, asks it for
// the start screen and runs it. It starts no thread.
//
// Threads: main thread only.

#include "shell/ShellServices.h"

#include "framework/CCApplication.h"
#include "framework/CCGeometry.h"

#include <string>
#include <vector>

class MainScene;

class AppDelegate : public cocos2d::CCApplication {
public:
    // The services are handed to the main scene it makes.
    explicit AppDelegate(ShellServices services = ShellServices());
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    // Stops and restarts the director's animation; device links keep running.
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The scene the launch handler made (it lives until endScene), or null.
    MainScene* mainScene() const { return scene_; }
    // The program's end, once the loop has returned: lets go of the scene,
    // which goes unless someone else still holds it.
    void endScene();

    // The design resolution of a layout kind for a design size: the larger
    // side over the smaller times the layout's height.
    static cocos2d::CCSize designResolution(int layoutKind, const cocos2d::CCSize& designSize);
    // The resource search paths the launch handler sets.
    static std::vector<std::string> searchPaths();

private:
    ShellServices services_;
    MainScene* scene_ = nullptr;
};

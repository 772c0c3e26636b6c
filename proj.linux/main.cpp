// The program entry: tablet layout, one 1024x768 window titled "KX9 Control"
// with the program's icon, then the framework's application loop until the
// director ends (the back key on the start or discovery screen, or closing
// the window); then the workers end, and the scene after them. No command
// line is read; of the environment, the display's (through SDL) and
// XDG_DATA_HOME or HOME for the settings folder. The resources are found in
// "Resources/" next to the executable.

#include "proj.linux/ProgramWiring.h"
#include "shell/AppDelegate.h"
#include "shell/MainScene.h"
#include "shell/PanelLoader.h"

#include "framework/CCDirector.h"
#include "framework/CCEGLView.h"
#include "framework/CCFileUtils.h"
#include "framework/CCImagePrefetch.h"

#include <malloc.h>

int main()
{
    // Mesa's software OpenGL mallocs and frees a 64 KiB block per draw call; with
    // glibc's default trim threshold each free hands the heap top back to the
    // system and the next call takes it again (a brk pair per draw).
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    PanelLoader* loader = PanelLoader::instance();
    loader->setDeviceKind(PanelLoader::kTablet);
    loader->setDesignSize(cocos2d::CCSize(1024.f, 768.f));
    installFirmwareHooks();

    AppDelegate application(programServices());
    cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
    // Every screen draws the background first: it is decoded on a thread of
    // its own while the launch prepares the first frame, which then finds it
    // ready. Not any earlier: decoding while the window opens slows the
    // opening (which loads the OpenGL driver) by about as much as it saves.
    // The full path is the one the texture cache will resolve once the launch
    // has set the search paths.
    cocos2d::CCImagePrefetch prefetch({cocos2d::CCFileUtils::sharedFileUtils()->fullPathForFilename(
        MainScene::backgroundImage(loader->deviceKind()), AppDelegate::searchPaths())});
    cocos2d::CCDirector::sharedDirector()->setImagePrefetch(&prefetch);
    view->setFrameSize(1024.f, 768.f);
    view->setFrameZoomFactor(1.f);
    view->setViewName("KX9 Control");
    // Relative to the resource root: the search paths are set at launch.
    view->setWindowIcon("data/KX9Icon.png");
    const int result = cocos2d::CCApplication::sharedApplication()->run();
    // The workers end before the scene and the process's statics they call.
    return endProgram(application, result);
}

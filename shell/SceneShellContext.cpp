/*
 * Answers are looked up afresh on each call and nothing is cached, so they follow the running
 * program. The scene getters hand a small lambda to fromScene, which finds the current main scene
 * and reads one value from it. The device kind takes another path, straight from the panel loader,
 * and so does not depend on a scene.
 */
#include "shell/SceneShellContext.h"

#include "shell/MainScene.h"
#include "shell/PanelLoader.h"

namespace {

template <class Read>
int fromScene(Read read)
{
    // Fetched per call and not stored, as the scene may be gone by the next one.
    const MainScene* scene = MainScene::instance();
    return scene != nullptr ? read(*scene) : 0;
}

} // namespace

const SceneShellContext& SceneShellContext::shared()
{
    static const SceneShellContext context;
    return context;
}

int SceneShellContext::deviceKind() const
{
    return PanelLoader::instance()->deviceKind();
}

int SceneShellContext::menuState() const
{
    return fromScene([](const MainScene& s) { return s.menuState(); });
}

int SceneShellContext::menuSubState() const
{
    return fromScene([](const MainScene& s) { return s.menuSubState(); });
}

int SceneShellContext::peqTypeHigh() const
{
    return fromScene([](const MainScene& s) { return s.peqTypeHigh(); });
}

int SceneShellContext::peqTypeMid() const
{
    return fromScene([](const MainScene& s) { return s.peqTypeMid(); });
}

int SceneShellContext::peqTypeLow() const
{
    return fromScene([](const MainScene& s) { return s.peqTypeLow(); });
}

int SceneShellContext::outputConfig() const
{
    return fromScene([](const MainScene& s) { return s.outputConfig(); });
}

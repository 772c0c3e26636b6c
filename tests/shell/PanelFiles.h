#pragma once

// Panel files for the loader's tests: a resource root of the test's own whose
// "data/PanelXML/tablet" (and "mobile") folders hold the files a test writes,
// with the program's images and fonts reachable through "medium". A headless
// stage runs, and every page built is kept on it.

#include "tests/device/TempDir.h"
#include "tests/framework/HeadlessStage.h"

#include "shell/PanelLoader.h"
#include "widgets/AC2Layer.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kx9test {

class PanelFiles : public ::testing::Test {
protected:
    PanelFiles()
    {
        namespace fs = std::filesystem;
        fs::create_directories(dir.file("data/PanelXML/tablet"));
        fs::create_directories(dir.file("data/PanelXML/mobile"));
        fs::create_directory_symlink(fs::path(KX9_SOURCE_DIR) / "Resources" / "medium", dir.file("medium"));
        cocos2d::CCFileUtils::sharedFileUtils()->setResourceRoot(dir.file(""));
        cocos2d::CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
        loader.setDeviceKind(PanelLoader::kTablet);
        loader.setDesignSize(cocos2d::CCSize(1024.f, 768.f));
        // The fallback: a grid of 64-point cells and one label.
        panel("404", R"(<Settings gridX="16" gridY="12" fallback="yes"/>
                        <Panel><Label id="notFound" text="Not found" pos="2,3;1,1"/></Panel>)");
    }
    ~PanelFiles() override
    {
        loader.setDeviceKind(PanelLoader::kTablet);
        cocos2d::CCFileUtils::purgeFileUtils();
    }

    void panel(const std::string& name, const std::string& xml, const std::string& kind = "tablet")
    {
        const std::filesystem::path file = dir.file("data/PanelXML/" + kind + "/" + name + ".xml");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << xml;
    }

    // Loads a panel; its pages stay on the stage.
    std::vector<PanelPage> load(const std::string& name, const std::string& objectName = "")
    {
        std::vector<PanelPage> pages;
        loader.loadPanel(name, &pages, objectName);
        for (const PanelPage& page : pages)
            stage.scene()->addChild(page.layer);
        return pages;
    }

    // The ids of a page, in order.
    static std::vector<std::string> ids(const PanelPage& page)
    {
        std::vector<std::string> out;
        for (const auto& entry : page.ids)
            out.push_back(entry.first);
        return out;
    }

    TempDir dir;
    HeadlessStage stage;
    PanelLoader& loader = *PanelLoader::instance();
};

} // namespace kx9test

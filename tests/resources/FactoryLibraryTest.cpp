// The factory equipment library that ships beside the panel files: every file
// listed, every file intact and named for what it holds, and the library index
// turning the two Manifests into the rows the Manage Tunings page shows.
#include "wizard/FileRecord.h"
#include "wizard/HdfFileName.h"
#include "wizard/LibraryFolders.h"
#include "wizard/LibraryIndex.h"
#include "wizard/TuningEntry.h"
#include "wizard/TuningFile.h"
#include "wizard/WizardInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using ::testing::IsEmpty;

namespace {

// The resource folder in which "PanelXML" lies; the factory folders sit beside it.
const fs::path kResourceFolder = fs::path(KX9_SOURCE_DIR) / "Resources" / "data";

struct Folder {
    int kind;
    int factorySlot;
    const char* root;  // the XML root element of the folder's files
};

const Folder kFolders[] = {
    {FileRecord::kSpeakerTuning, LibraryFolders::kSlotFactorySpeakers, "Cabinet"},
    {FileRecord::kAmplifierData, LibraryFolders::kSlotFactoryAmplifiers, "AmplifierInfo"},
};

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<unsigned char> readBytes(const fs::path& path) {
    const std::string text = readText(path);
    return std::vector<unsigned char>(text.begin(), text.end());
}

fs::path folderPath(const Folder& folder) { return kResourceFolder / LibraryFolders::localFolder(folder.kind); }

std::vector<std::string> manifestNames(const Folder& folder) {
    std::vector<std::string> names;
    const std::string text = readText(folderPath(folder) / "Manifest");
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        names.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return names;
}

std::vector<std::string> splitBaseName(const std::string& name) {
    std::vector<std::string> parts;
    const std::string base = hdfBaseName(name);
    size_t start = 0;
    for (size_t end; (end = base.find('_', start)) != std::string::npos; start = end + 1) {
        parts.push_back(base.substr(start, end - start));
    }
    parts.push_back(base.substr(start));
    return parts;
}

TEST(FactoryLibrary, EachManifestListsExactlyTheFilesOfItsFolder) {
    for (const Folder& folder : kFolders) {
        SCOPED_TRACE(folderPath(folder).string());
        const std::string text = readText(folderPath(folder) / "Manifest");
        ASSERT_FALSE(text.empty());
        // The library reads factory Manifests without removing CRs: a CR would hide every name.
        EXPECT_EQ(text.find('\r'), std::string::npos);
        EXPECT_EQ(text.back(), '\n');
        std::set<std::string> listed;
        for (const std::string& name : manifestNames(folder)) {
            EXPECT_TRUE(isEquipmentFileName(name)) << name;
            EXPECT_TRUE(listed.insert(name).second) << name << " listed twice";
        }
        std::set<std::string> present;
        for (const auto& file : fs::directory_iterator(folderPath(folder))) {
            if (file.path().filename() != "Manifest") present.insert(file.path().filename().string());
        }
        EXPECT_EQ(listed, present);
        EXPECT_GE(listed.size(), 5u);
    }
}

TEST(FactoryLibrary, EveryFilePassesItsCheckAndNamesTheEquipmentInIt) {
    for (const Folder& folder : kFolders) {
        for (const std::string& name : manifestNames(folder)) {
            SCOPED_TRACE(name);
            std::vector<unsigned char> data = readBytes(folderPath(folder) / name);
            ASSERT_GT(data.size(), 5u);
            EXPECT_EQ(data[0], 1) << "factory files are scrambled";
            // Scrambled bytes do not read as the XML they hide.
            EXPECT_NE(std::string(data.begin() + 5, data.begin() + 10), "<?xml");

            std::vector<unsigned char> renamedCopy = data;
            int headerLength = 0;
            ASSERT_TRUE(WizardInfo::checkHdfData(data.data(), static_cast<std::uint32_t>(data.size()), headerLength,
                                                 name));
            ASSERT_EQ(headerLength, WizardInfo::kHdfHeaderLength);
            // The check value covers the name: the same bytes under another version fail it.
            std::string otherName = name;
            otherName.replace(otherName.size() - 5, 1, otherName[otherName.size() - 5] == '9' ? "8" : "9");
            int otherHeader = 0;
            EXPECT_FALSE(WizardInfo::checkHdfData(renamedCopy.data(), static_cast<std::uint32_t>(renamedCopy.size()),
                                                  otherHeader, otherName));

            tinyxml2::XMLDocument document;
            ASSERT_EQ(document.Parse(reinterpret_cast<const char*>(data.data()) + headerLength,
                                     data.size() - static_cast<size_t>(headerLength)),
                      tinyxml2::XML_SUCCESS);
            const tinyxml2::XMLElement* root = document.RootElement();
            ASSERT_NE(root, nullptr);
            EXPECT_STREQ(root->Name(), folder.root);
            const std::vector<std::string> parts = splitBaseName(name);
            ASSERT_EQ(parts.size(), 3u);
            EXPECT_STREQ(root->Attribute("Brand"), parts[0].c_str());
            EXPECT_STREQ(root->Attribute("Series"), parts[1].c_str());
            EXPECT_STREQ(root->Attribute("Model"), parts[2].c_str());
        }
    }
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "kx9-factory-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A computer that has never met a unit: the factory Manifests are all the index
// knows, so every factory file waits to be loaded and each brand and series is a row.
TEST(FactoryLibrary, TheIndexFormsOneRowPerBrandAndSeriesFromTheFactoryFolders) {
    const TempFolder writable;
    ASSERT_FALSE(writable.path().empty());
    LibraryIndex index;
    index.setRoots(writable.path(), kResourceFolder.string());
    std::map<std::string, std::set<int>> expectedRows;  // key -> kinds of its files
    size_t fileCount = 0;
    for (const Folder& folder : kFolders) {
        index.setListing(folder.factorySlot, readText(folderPath(folder) / "Manifest"));
        for (const std::string& name : manifestNames(folder)) {
            const std::vector<std::string> parts = splitBaseName(name);
            expectedRows[parts[0] + "." + parts[1]].insert(folder.kind);
            ++fileCount;
        }
    }
    index.rebuildFileIndex();
    index.markFileStatuses(LibraryIndex::StatusRule::Full);
    index.formRows();

    ASSERT_EQ(index.files().size(), fileCount);
    for (const auto& [key, file] : index.files()) {
        SCOPED_TRACE(key.baseName);
        ASSERT_TRUE(file.localRecord.has_value());
        EXPECT_EQ(file.localRecord->source, FileRecord::kSourceFactory);
        EXPECT_FALSE(file.unitRecord.has_value());
        EXPECT_EQ(file.status, TuningFile::kStatusLocalOnly);
    }

    // Speaker rows come from the brand and series inside each file, amplifier rows
    // from the names: both must agree with the names.
    std::map<std::string, std::set<int>> rows;
    for (const auto& [key, row] : index.tuningEntries()) {
        SCOPED_TRACE(key);
        for (const TuningFile* file : row.files) rows[key].insert(file->kind);
        EXPECT_EQ(key, row.brand + "." + row.series);
        EXPECT_EQ(row.isAmplifierData(), rows[key] == std::set<int>{FileRecord::kAmplifierData});
        if (key == LibraryIndex::kCustomRowKey) {
            EXPECT_EQ(row.state, TuningEntry::kStateLoaded);
            EXPECT_EQ(row.action, TuningEntry::kActionLoad);
        } else {
            EXPECT_EQ(row.state, TuningEntry::kStateNotLoaded);
            EXPECT_EQ(row.action, TuningEntry::kActionNoChange);
        }
    }
    EXPECT_EQ(rows, expectedRows);
    EXPECT_TRUE(rows.count(LibraryIndex::kCustomRowKey));
}

}  // namespace

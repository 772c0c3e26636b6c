#pragma once

#include <string>

// Where the equipment library keeps its files: the unit's FTP folders, the
// factory folders under the resource root, the folders under the writable root
// and the cloud containers. Listing texts are filed by slot:
//   0 unit, 1 factory, 2 local, 3 cloud for speaker tunings; 4 to 7 the same for
//   amplifier data.
class LibraryFolders {
public:
    static constexpr int kSlotCount = 8;
    static constexpr int kSlotUnitSpeakers = 0;
    static constexpr int kSlotFactorySpeakers = 1;
    static constexpr int kSlotLocalSpeakers = 2;
    static constexpr int kSlotCloudSpeakers = 3;
    static constexpr int kSlotUnitAmplifiers = 4;
    static constexpr int kSlotFactoryAmplifiers = 5;
    static constexpr int kSlotLocalAmplifiers = 6;
    static constexpr int kSlotCloudAmplifiers = 7;

    // The cloud store's host, unless the program is pointed elsewhere.
    static const char kDefaultCloudHost[];

    // cloudHost is host[:port] of the plain-HTTP store whose containers are the
    // first path segment. It must contain neither "Amp" nor "amplifier", because a
    // cloud listing's slot is chosen by searching its whole URL for them. testMode
    // is NetworkSettings' TestMode: build one each time the table is consulted, so
    // that a change of test mode applies at once.
    LibraryFolders(std::string cloudHost, bool testMode);

    // The folder or container of a slot; cloud containers are whole URLs ending in
    // "/". Any slot outside the table gives the unit's amplifier folder.
    std::string folderFor(int slot) const;
    std::string cloudContainer(int kind) const;

    static std::string deviceFolder(int kind);
    // Used under both the resource root and the writable root.
    static std::string localFolder(int kind);

    // Amplifier data when the folder, URL or file name contains "Amp" or
    // "amplifier" (case matters).
    static bool isAmplifierFile(const std::string& text);

    // The slot a finished listing is filed under: its mode (1 factory "Manifest",
    // 2 local folder, 3 cloud "Manifest", anything else the unit) plus 4 for
    // amplifier data.
    static int listingSlot(int mode, const std::string& folderOrUrl);

private:
    std::string containerUrl(const char* container) const;

    std::string cloudHost_;
    bool testMode_;
};

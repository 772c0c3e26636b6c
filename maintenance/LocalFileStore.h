#pragma once

#include "maintenance/PresetTransferBuffer.h"

#include <functional>
#include <string>
#include <vector>

// The folders the preset screen keeps its files in, under the writable path.
inline constexpr char presetsFolder[] = "Presets";
inline constexpr char presetsTempFolder[] = "PresetsTemp"; // a copy on its way to the unit

// The nine characters a file name may not hold on any system the files travel to.
inline constexpr char invalidFileNameChars[] = "<>:\"/\\|?*";

// Files kept in named folders under one root folder. Every path is the root
// (used as a prefix as it is, so it ends in a separator), the folder name, "/"
// and the file name; every operation creates its folder, with any missing
// parents, when it is missing. Main thread only.
//
// Errors: the three failures of the store itself are AC2::AC2Exception
// ("Filing system error creating file", "Filing system error opening file",
// "Filing system file too big"); anything else the file system refuses, and a
// name that is not a plain file name, is std::filesystem::filesystem_error.
class LocalFileStore {
public:
    explicit LocalFileStore(std::string root);

    const std::string& root() const { return root_; }

    std::string makeDataPath(const std::string& name, const std::string& folder) const;

    // Writes the first count bytes of the buffer to the file sanitiseName(name).
    // An existing file is replaced only by the complete new one, and, where
    // accept is set, only when accept(the path of the new content, written
    // whole beside the file) holds; otherwise nothing changes and the write
    // fails as one that cannot create its file.
    void writeFile(const std::string& name, const PresetTransferBuffer& buffer, const std::string& folder,
                   const std::function<bool(const std::string& path)>& accept = {}) const;
    // Reads the whole file (name taken as it is) into the start of the buffer and
    // sets count and remaining to its length; the cursor stays. A file over the
    // buffer's capacity is refused without reading; a failed read leaves the
    // counters as they were.
    void readFile(const std::string& name, PresetTransferBuffer& buffer, const std::string& folder) const;
    // Removes the one file. A missing file is no error. A name that is not a
    // plain file name (empty, ".", "..", a separator, or nothing left once
    // sanitised) is refused: it never means more than one file.
    void removeFile(const std::string& name, const std::string& folder) const;
    // Removes the folder with everything in it; a missing folder is no error.
    void removeFolder(const std::string& folder) const;
    // Copies a file onto sanitiseName(destinationName), replacing an existing
    // destination only by a complete copy.
    void copyFile(const std::string& sourceName, const std::string& destinationName,
                  const std::string& sourceFolder, const std::string& destinationFolder) const;
    // Whether anything exists under that name (taken as it is).
    bool fileExists(const std::string& name, const std::string& folder) const;
    // Appends the name of every regular file directly in the folder, in the
    // order the directory delivers them; the caller's list is not cleared.
    void listFolderFiles(std::vector<std::string>& names, const std::string& folder) const;
    // The first free name of the form base + " " + number (two digits at least).
    // A name ending in a blank and two digits continues from that number.
    std::string uniqueName(const std::string& name, const std::string& folder) const;

private:
    std::string root_;
};

// The name with every one of invalidFileNameChars removed.
std::string sanitiseName(const std::string& name);

// The store the program keeps its files in: under the framework's writable
// path. These are what the preset screen and the preset transfers call; each
// behaves as the LocalFileStore member of the same name.
std::string writablePath();
std::string makeDataPath(const std::string& name, const std::string& folder);
void writeFile(const std::string& name, const PresetTransferBuffer& buffer, const std::string& folder,
               const std::function<bool(const std::string& path)>& accept = {});
void readFile(const std::string& name, PresetTransferBuffer& buffer, const std::string& folder);
void removeFile(const std::string& name, const std::string& folder);
void removeFolder(const std::string& folder);
void copyFile(const std::string& sourceName, const std::string& destinationName, const std::string& sourceFolder,
              const std::string& destinationFolder);
bool fileExists(const std::string& name, const std::string& folder);
void listFolderFiles(std::vector<std::string>& names, const std::string& folder);
std::string uniqueName(const std::string& name, const std::string& folder);

#pragma once

#include <string>

// One listed copy of one equipment data file.
class FileRecord {
public:
    // Kinds of equipment data.
    static constexpr int kSpeakerTuning = 0;
    static constexpr int kAmplifierData = 1;

    // Where a copy was listed.
    static constexpr int kSourceUnit = 0;
    static constexpr int kSourceFactory = 1; // a factory "Manifest" beside the program
    static constexpr int kSourceLocal = 2;   // the folder under the writable data path
    static constexpr int kSourceCloud = 3;

    // name must be an equipment file name; base name and version come from it.
    FileRecord(std::string name, int source, int kind);

    int kind;
    std::string fullName;
    std::string baseName;
    std::string version;
    int source;
};

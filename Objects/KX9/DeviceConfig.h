#pragma once

#include "Objects/KX9/AudioPath.h"
#include "Objects/KX9/KeywordEntry.h"
#include "Objects/KX9/ProcessingObject.h"

#include <string>
#include <string_view>
#include <vector>

// The unit's configuration string ("LoadedConfigString"): comma-separated
// tokens in PRESET, AUDIOPATH, CLASS and SV sections, parsed into audio paths
// of processing objects.
class DeviceConfig {
public:
    static const KeywordEntry levelKeywords[];
    static const KeywordEntry classKeywords[];
    static const KeywordEntry attributeKeywords[];

    DeviceConfig();
    ~DeviceConfig();

    // An empty text changes nothing. Otherwise carriage returns and line
    // feeds are removed, the text is trimmed and parsed. A malformed text
    // throws AC2Exception ("Error parsing config : ...") and leaves the
    // previous text and result untouched.
    void setConfigString(const std::string& text);
    // Parses the stored text; the result is replaced only when it succeeds.
    void parse();

    // The first object of that instance name, path by path, slot by slot.
    const ProcessingObject* findObject(std::string_view instanceName) const;
    // False when a position is outside the paths; for an EMPTY entry or a
    // reference both texts are set empty.
    bool objectAt(int pathPosition, int slotPosition, std::string& className, std::string& instanceName) const;
    bool objectAttributesAt(int pathPosition, int slotPosition, std::string& className, std::string& instanceName,
                            ProcessingObject::AttributeMap& attributes) const;

    // The id of the entry whose name equals the token exactly, or 0.
    static int lookupKeyword(const KeywordEntry* table, std::string_view token);
    // The entry with that id, or the terminating entry.
    static const KeywordEntry& keywordById(const KeywordEntry* table, int id);

    const std::string& configString() const { return configText_; }

    std::vector<AudioPath> paths;
    std::string presetName;

private:
    const ProcessingObject* objectAtPosition(int pathPosition, int slotPosition) const;

    std::string configText_;
};

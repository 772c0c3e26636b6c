/*
 * Maps the eight listing slots to folder names or container URLs, and maps a finished listing back
 * to its slot. The way back has only the mode and the folder text to go by, so the names below and
 * the search in isAmplifierFile() must change together.
 */
#include "wizard/LibraryFolders.h"

#include "wizard/FileRecord.h"
#include "wizard/NetworkSettings.h"

#include <utility>

namespace {
// Amplifier names must contain "Amp" or "amplifier" and speaker names neither, or listings land in
// the wrong slot. The lower-case container name is why two spellings are searched.
const char kUnitSpeakers[] = "SpeakerTunings";
const char kUnitAmplifiers[] = "AmplifierData";
const char kLocalSpeakers[] = "SpeakerTunings";
const char kLocalAmplifiers[] = "AmpData";
const char kCloudSpeakers[] = "tl-speaker-tunings";
const char kCloudAmplifiers[] = "tl-amplifier-data";
} // namespace

const char LibraryFolders::kDefaultCloudHost[] = "store.tessaline-audio.com";

LibraryFolders::LibraryFolders(std::string cloudHost, bool testMode)
    : cloudHost_(std::move(cloudHost)), testMode_(testMode)
{
}

std::string LibraryFolders::folderFor(int slot) const
{
    switch (slot) {
    case kSlotUnitSpeakers:
        return kUnitSpeakers;
    case kSlotFactorySpeakers:
    case kSlotLocalSpeakers:
        return kLocalSpeakers;
    case kSlotCloudSpeakers:
        return containerUrl(kCloudSpeakers);
    case kSlotFactoryAmplifiers:
    case kSlotLocalAmplifiers:
        return kLocalAmplifiers;
    case kSlotCloudAmplifiers:
        return containerUrl(kCloudAmplifiers);
    case kSlotUnitAmplifiers:
    default:
        return kUnitAmplifiers;
    }
}

std::string LibraryFolders::containerUrl(const char* container) const
{
    return "http://" + cloudHost_ + "/" + NetworkSettings::cloudContainer(container, testMode_) + "/";
}

// Any kind other than kAmplifierData is treated as speaker tuning, here and in the two functions
// below.
std::string LibraryFolders::cloudContainer(int kind) const
{
    return folderFor(kind == FileRecord::kAmplifierData ? kSlotCloudAmplifiers
                                                        : kSlotCloudSpeakers);
}

std::string LibraryFolders::deviceFolder(int kind)
{
    return kind == FileRecord::kAmplifierData ? kUnitAmplifiers : kUnitSpeakers;
}

std::string LibraryFolders::localFolder(int kind)
{
    return kind == FileRecord::kAmplifierData ? kLocalAmplifiers : kLocalSpeakers;
}

bool LibraryFolders::isAmplifierFile(const std::string& text)
{
    return text.find("Amp") != std::string::npos || text.find("amplifier") != std::string::npos;
}

int LibraryFolders::listingSlot(int mode, const std::string& folderOrUrl)
{
    // Mode 3 with a URL containing "amplifier" gives 3 + 4 = 7, kSlotCloudAmplifiers; mode 9
    // counts as the unit, 0.
    const int base = (mode >= 1 && mode <= 3) ? mode : 0;
    return base + (isAmplifierFile(folderOrUrl) ? 4 : 0);
}

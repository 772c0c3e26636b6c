/*
 * Merges the listing texts into files_, one entry per base name and kind, and groups those entries
 * into rows_ by brand and series. rebuildFileIndex() starts afresh from the unit, factory and
 * local listings, and indexCloudFiles() adds the cloud copies to that. setAsideBrokenCopies() then
 * has to run before markFileStatuses(), and that before formRows(), since each reads what the one
 * before left in files_. Rows hold pointers into files_, and the notes on unit copies are kept
 * apart from both, so they outlast a rebuild.
 */
#include "wizard/LibraryIndex.h"

#include "framework/CCFileUtils.h"
#include "wizard/AmplifierInfo.h"
#include "wizard/HdfFileName.h"
#include "wizard/TuningLabel.h"
#include "wizard/UnitFileUpload.h"
#include "wizard/WizardInfo.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

// Equals rowKey("Custom", "Custom"), as neither part holds anything to escape.
const std::string LibraryIndex::kCustomRowKey = "Custom.Custom";

namespace {

std::string withTrailingSlash(std::string folder)
{
    // An empty root stays empty: a lone "/" would turn relative paths into paths from the file
    // system's root.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

int sourceOfSlot(int slot)
{
    // Slots repeat the same four sources for each kind: slot 6 gives 6 % 4 = 2, a local copy.
    switch (slot % 4) {
    case 0:
        return FileRecord::kSourceUnit;
    case 1:
        return FileRecord::kSourceFactory;
    case 2:
        return FileRecord::kSourceLocal;
    default:
        return FileRecord::kSourceCloud;
    }
}

int kindOfSlot(int slot)
{
    return slot >= LibraryFolders::kSlotUnitAmplifiers ? FileRecord::kAmplifierData
                                                       : FileRecord::kSpeakerTuning;
}

bool isUnitSlot(int slot)
{
    return slot == LibraryFolders::kSlotUnitSpeakers || slot == LibraryFolders::kSlotUnitAmplifiers;
}

} // namespace

void LibraryIndex::setRoots(std::string writableRoot, std::string resourceRoot)
{
    writableRoot_ = withTrailingSlash(std::move(writableRoot));
    resourceRoot_ = withTrailingSlash(std::move(resourceRoot));
}

void LibraryIndex::setListing(int slot, std::string text)
{
    // Tested before the cast below, which would turn -1 into a huge index.
    if (slot < 0 || slot >= LibraryFolders::kSlotCount)
        return;
    listings_[static_cast<std::size_t>(slot)] = std::move(text);
}

const std::string& LibraryIndex::listing(int slot) const
{
    // Static, because a reference to it is returned and must stay valid after the call.
    static const std::string kNone;
    if (slot < 0 || slot >= LibraryFolders::kSlotCount)
        return kNone;
    return listings_[static_cast<std::size_t>(slot)];
}

void LibraryIndex::clearListings()
{
    for (std::string& text : listings_)
        text.clear();
}

namespace {

// The lines of a listing text for which keep() holds.
template <class Keep>
std::vector<std::string> listedLines(const std::string& listing, bool stripCarriageReturns, Keep keep)
{
    std::vector<std::string> names;
    std::size_t begin = 0;
    while (begin < listing.size()) {
        std::size_t end = listing.find('\n', begin);
        // A last line without a line end still counts. For "a\nb", end is 1 and then 3; begin
        // becomes 2 and then 4, which ends the loop.
        if (end == std::string::npos)
            end = listing.size();
        std::string line = listing.substr(begin, end - begin);
        // A name from a list with "\r\n" line ends would otherwise finish in ".hdf\r" and fail the
        // name check.
        if (stripCarriageReturns)
            line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if (keep(line))
            names.push_back(std::move(line));
        begin = end + 1;
    }
    return names;
}

} // namespace

std::vector<std::string> LibraryIndex::equipmentNames(const std::string& listing,
                                                      bool stripCarriageReturns)
{
    return listedLines(listing, stripCarriageReturns, [](const std::string& line) { return isEquipmentFileName(line); });
}

// A line counts when the name behind its temporary name is an equipment file name. What is
// returned is the temporary name itself, as listed, with the kind that tells its folder.
std::vector<std::pair<int, std::string>> LibraryIndex::leftoverUploads() const
{
    std::vector<std::pair<int, std::string>> found;
    for (const int slot : {LibraryFolders::kSlotUnitSpeakers, LibraryFolders::kSlotUnitAmplifiers}) {
        // Some units put the folder before each name in their name lists.
        const auto isLeftover = [](const std::string& line) {
            return isEquipmentFileName(UnitFileUpload::nameBehindTemporary(UnitFileUpload::listedName(line)));
        };
        for (const std::string& line : listedLines(listing(slot), true, isLeftover))
            found.emplace_back(kindOfSlot(slot), UnitFileUpload::listedName(line));
    }
    return found;
}

void LibraryIndex::rebuildFileIndex()
{
    // rows_ goes first because its entries point into files_.
    rows_.clear();
    files_.clear();
    for (int slot = 0; slot < LibraryFolders::kSlotCount; ++slot) {
        // Cloud copies are left to indexCloudFiles(), which files them in a place of their own,
        // where they never displace a unit or local copy.
        if (sourceOfSlot(slot) == FileRecord::kSourceCloud)
            continue;
        for (std::string& name : equipmentNames(listing(slot), isUnitSlot(slot)))
            addRecord(FileRecord(std::move(name), sourceOfSlot(slot), kindOfSlot(slot)));
    }
}

// Keeps the newest copy for each place and moves the others to superseded. With 1_0_0_0_9 in
// place, 1_0_0_0_12 takes over and the 9 is superseded. On equal versions the copy added first
// stays; as factory slots are read before local ones, the factory copy then wins and the local one
// is superseded.
void LibraryIndex::addRecord(FileRecord record)
{
    // The key copies the base name, as record is moved from further down.
    FileKey key{record.baseName, record.kind};
    const auto found = files_.find(key);
    if (found == files_.end()) {
        TuningFile file(record.kind);
        if (record.source == FileRecord::kSourceUnit)
            file.unitRecord = std::move(record);
        else
            file.localRecord = std::move(record);
        files_.emplace(std::move(key), std::move(file));
        return;
    }

    TuningFile& file = found->second;
    // Factory and local copies compete for the one localRecord; its source still tells which root
    // the file lies under.
    std::optional<FileRecord>& place =
        record.source == FileRecord::kSourceUnit ? file.unitRecord : file.localRecord;
    if (!place) {
        place = std::move(record);
    } else if (compareHdfVersions(record.version, place->version) > 0) {
        file.superseded.push_back(std::move(*place));
        place = std::move(record);
    } else if (record.source != FileRecord::kSourceFactory) {
        // A second factory entry is a duplicate in a "Manifest", not a copy
        // anywhere that a sync could delete.
        file.superseded.push_back(std::move(record));
    }
}

void LibraryIndex::indexCloudFiles()
{
    for (const int slot : {LibraryFolders::kSlotCloudSpeakers, LibraryFolders::kSlotCloudAmplifiers}) {
        for (std::string& name : equipmentNames(listing(slot), false))
            addCloudRecord(FileRecord(std::move(name), FileRecord::kSourceCloud, kindOfSlot(slot)));
    }
}

// Only the newest cloud copy is kept: an older one is dropped without entering superseded. Since
// rebuildFileIndex() empties files_, cloud files have to be indexed after it.
void LibraryIndex::addCloudRecord(FileRecord record)
{
    FileKey key{record.baseName, record.kind};
    const auto found = files_.find(key);
    if (found == files_.end()) {
        TuningFile file(record.kind);
        file.cloudRecord = std::move(record);
        files_.emplace(std::move(key), std::move(file));
        return;
    }
    std::optional<FileRecord>& place = found->second.cloudRecord;
    if (!place || compareHdfVersions(record.version, place->version) > 0)
        place = std::move(record);
}

// Compares the whole copies left in each entry. A unit at 1_0_0_0_12 against a local 1_0_0_0_9 is
// a fetch, marked kStatusUnitNewer, but only under StatusRule::Full; the reverse is a push under
// any rule. Equal versions are neither, and the status keeps the value it had.
void LibraryIndex::markFileStatuses(StatusRule rule)
{
    for (auto& entry : files_) {
        TuningFile& file = entry.second;
        const bool hasLocal = file.localRecord.has_value();
        const bool hasUnit = file.unitRecord.has_value();
        if (!hasLocal && !hasUnit)
            continue; // only broken copies: nothing to fetch or push
        const int unitAgainstLocal =
            hasLocal && hasUnit ? compareHdfVersions(file.unitRecord->version, file.localRecord->version)
                                : 0;
        const bool fetch = !hasLocal || unitAgainstLocal > 0;
        const bool push = !fetch && (!hasUnit || unitAgainstLocal < 0);
        if (fetch && rule == StatusRule::Full)
            file.status = hasLocal ? TuningFile::kStatusUnitNewer : TuningFile::kStatusUnitOnly;
        else if (push)
            file.status = hasUnit ? TuningFile::kStatusLocalNewer : TuningFile::kStatusLocalOnly;
    }
}

// Each copy has three states: no note means unchecked, true proven whole, false unreadable. A
// later note on the same name replaces the earlier one.
void LibraryIndex::noteUnitCopy(int kind, const std::string& name, bool whole)
{
    unitCopyNotes_[{kind, name}] = whole;
}

bool LibraryIndex::unitCopyProvenWhole(int kind, const std::string& name) const
{
    const auto found = unitCopyNotes_.find({kind, name});
    return found != unitCopyNotes_.end() && found->second;
}

bool LibraryIndex::unitCopyUnreadable(int kind, const std::string& name) const
{
    const auto found = unitCopyNotes_.find({kind, name});
    return found != unitCopyNotes_.end() && !found->second;
}

bool LibraryIndex::unitCopyChecked(int kind, const std::string& name) const
{
    return unitCopyNotes_.count({kind, name}) != 0;
}

// Begins a new round of checks. For the same unit, copies that failed in the last round are
// remembered as suspects; for another unit they mean nothing and are dropped. A suspect does not
// count as unreadable until it is noted so again.
void LibraryIndex::startUnitCopyNotes(bool sameUnit)
{
    unitCopySuspects_.clear();
    if (sameUnit) {
        for (const auto& note : unitCopyNotes_) {
            if (!note.second)
                unitCopySuspects_.insert(note.first);
        }
    }
    // Must follow the loop above, which reads these notes.
    unitCopyNotes_.clear();
}

bool LibraryIndex::unitCopySuspect(int kind, const std::string& name) const
{
    return unitCopySuspects_.count({kind, name}) != 0;
}

// Meant for copies on the computer. A unit record would also get a path under the writable root,
// so callers sort those out first: isBroken() by source, labelledBy() by never returning one.
std::string LibraryIndex::localPath(const FileRecord& local) const
{
    const std::string& root = local.source == FileRecord::kSourceFactory ? resourceRoot_ : writableRoot_;
    return root + LibraryFolders::localFolder(local.kind) + "/" + local.fullName;
}

bool LibraryIndex::isWholeFile(const std::string& path, const std::string& name)
{
    unsigned long size = 0;
    const std::unique_ptr<unsigned char[]> data(
        cocos2d::CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size));
    if (!data || size > std::numeric_limits<std::uint32_t>::max())
        return false;
    int headerLength = 0;
    // The check may alter the bytes it is given, which does no harm here as data is a private copy
    // dropped on return.
    return WizardInfo::checkHdfData(data.get(), static_cast<std::uint32_t>(size), headerLength, name);
}

// A unit copy is broken only if a note says so, so an unchecked one passes. A copy on the computer
// is read and checked anew on each call.
bool LibraryIndex::isBroken(const FileRecord& record) const
{
    if (record.source == FileRecord::kSourceUnit)
        return unitCopyUnreadable(record.kind, record.fullName);
    return !isWholeFile(localPath(record), record.fullName);
}

void LibraryIndex::setAsideBrokenCopies()
{
    for (auto& entry : files_) {
        TuningFile& file = entry.second;
        setAsideBroken(file, file.localRecord, false);
        setAsideBroken(file, file.unitRecord, true);
    }
}

// Moves broken copies out of place until a whole one stands there or none is left. With unit
// version 5 broken and 3 and 4 superseded, 4 moves up and is tested in turn, then 3. onUnit keeps
// the search to the same side, so a local copy never fills the unit's place.
void LibraryIndex::setAsideBroken(TuningFile& file, std::optional<FileRecord>& place, bool onUnit) const
{
    while (place && isBroken(*place)) {
        file.broken.push_back(std::move(*place));
        // Moving from an optional leaves it engaged. Without the reset, the loop would go on
        // testing an emptied record when no replacement is found.
        place.reset();
        // The next newest copy of the same place; of equal versions the one
        // listed first, as in the rebuild.
        auto next = file.superseded.end();
        for (auto it = file.superseded.begin(); it != file.superseded.end(); ++it) {
            if ((it->source == FileRecord::kSourceUnit) == onUnit &&
                (next == file.superseded.end() || compareHdfVersions(it->version, next->version) > 0))
                next = it;
        }
        if (next != file.superseded.end()) {
            place = std::move(*next);
            file.superseded.erase(next);
        }
    }
}

// Chooses the copy on the computer whose label names the row. Null means the file joins no row, as
// for one that only the unit or the cloud holds. The pointer leads into file and lasts only while
// that record stays in place.
const FileRecord* LibraryIndex::labelledBy(const TuningFile& file)
{
    if (file.localRecord)
        return &*file.localRecord;
    if (file.unitRecord)
        return nullptr; // on the unit only
    // No whole copy left here: the row still tells of the broken one.
    for (const FileRecord& copy : file.broken) {
        if (copy.source != FileRecord::kSourceUnit)
            return &copy;
    }
    return nullptr;
}

// Amplifier labels come from the base name alone, while speaker labels are read from the file
// itself. One non-empty part is enough for a row.
bool LibraryIndex::labelFor(const FileRecord& local, std::string& brand, std::string& series) const
{
    if (local.kind == FileRecord::kAmplifierData) {
        AmplifierInfo info;
        info.parseFileName(local.baseName);
        brand = info.Brand;
        series = info.Series;
    } else {
        TuningLabel label = TuningLabel::fromFile(localPath(local), local.fullName);
        brand = std::move(label.brand);
        series = std::move(label.series);
    }
    return !brand.empty() || !series.empty();
}

void LibraryIndex::formRows()
{
    rows_.clear();
    for (const auto& entry : files_) {
        const TuningFile& file = entry.second;
        const FileRecord* const copy = labelledBy(file);
        std::string brand, series;
        if (copy == nullptr || !labelFor(*copy, brand, series))
            continue;
        const std::string key = rowKey(brand, series);
        auto row = rows_.find(key);
        if (row == rows_.end())
            row = rows_.emplace(key, TuningEntry(brand, series)).first;
        // The row borrows the entry, so files_ must not be cleared while rows are in use.
        row->second.files.push_back(&file);
    }
    // A second pass, because a row's state depends on all its files together.
    for (auto& row : rows_) {
        setRowStateAndAction(row.first, row.second);
        row.second.formedAction = row.second.action;
    }
}

// The first matching case wins: the custom row, nothing whole here, broken on the unit, not on the
// unit, up to date, update to load.
void LibraryIndex::setRowStateAndAction(const std::string& key, TuningEntry& row) const
{
    if (key == kCustomRowKey) {
        // Always shown as loaded, yet applying changes still loads its newer files.
        row.state = TuningEntry::kStateLoaded;
        row.action = TuningEntry::kActionLoad;
        return;
    }
    bool whole = false;
    bool onUnit = false;
    bool hasUpdate = false;
    bool brokenOnUnit = false;
    for (const TuningFile* file : row.files) {
        if (!file->localRecord)
            continue; // no whole copy anywhere here: nothing to load or keep
        whole = true;
        onUnit = onUnit || file->unitRecord.has_value();
        // A file missing from the unit counts as an update, but only matters once another file of
        // the row is there. With one of two files on the unit the row gets kStateHasUpdate; with
        // neither, kStateNotLoaded. A newer copy on the unit is no update.
        hasUpdate = hasUpdate || file->status == TuningFile::kStatusLocalNewer || !file->unitRecord;
        brokenOnUnit = brokenOnUnit || !file->brokenNewestOnUnit().empty();
    }
    if (!whole) {
        // Every copy the computer and the unit hold fails the check: neither
        // "Loaded" nor anything to apply. Only a whole copy from the cloud
        // can put it right.
        row.state = TuningEntry::kStateUnreadable;
        row.action = TuningEntry::kActionNoChange;
    } else if (brokenOnUnit) {
        // Neither "Loaded" nor an ordinary update: the unit's newest copy is
        // broken, and what mends it is the user's choice.
        row.state = TuningEntry::kStateBrokenOnUnit;
        row.action = TuningEntry::kActionNoChange;
    } else if (!onUnit) {
        row.state = TuningEntry::kStateNotLoaded;
        row.action = TuningEntry::kActionNoChange;
    } else if (!hasUpdate) {
        row.state = TuningEntry::kStateLoaded;
        row.action = TuningEntry::kActionNoChange;
    } else {
        row.state = TuningEntry::kStateHasUpdate;
        row.action = TuningEntry::kActionLoad;
    }
}

// files_ is untouched, so formRows() can build the rows again.
void LibraryIndex::clearRows() { rows_.clear(); }

std::string LibraryIndex::rowKey(const std::string& brand, const std::string& series)
{
    // A "." inside a name is escaped, so that "Acme.Pro" + "X" and "Acme" +
    // "Pro.X" stay two rows; names without one keep the plain key.
    const auto escaped = [](const std::string& part) {
        std::string out;
        for (const char c : part) {
            // The backslash is escaped too: otherwise "A\" + "B.C" and "A.B\" + "C" would both
            // give "A\.B\.C".
            if (c == '.' || c == '\\')
                out += '\\';
            out += c;
        }
        return out;
    };
    return escaped(brand) + "." + escaped(series);
}

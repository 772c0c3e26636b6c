/*
 * Keeps named files in folders under one root directory. Paths come from makeDataPath, which also
 * creates the folder, so even a lookup can leave a new empty folder behind. Writes and copies fill
 * a temporary file first and take the real name only at commit. A refused name surfaces as
 * AC2Exception when writing, but as filesystem_error when removing or copying. The free functions
 * at the end forward to a store rooted at the framework's writable path.
 */
#include "maintenance/LocalFileStore.h"

#include "device/AC2Exception.h"
#include "device/AtomicFileWriter.h"
#include "framework/CCFileUtils.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const char kCreateError[] = "Filing system error creating file";
const char kOpenError[] = "Filing system error opening file";
const char kTooBig[] = "Filing system file too big";

// One path component that names something inside its folder.
bool isPlainName(const std::string& name)
{
    // The explicit length 3 keeps the NUL in the set of refused characters; a plain C string would
    // end before it.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

[[noreturn]] void refuseName(const char* what, const std::string& name)
{
    throw fs::filesystem_error(what, name, std::make_error_code(std::errc::invalid_argument));
}

// Unlike std::isspace and std::isdigit, these two do not depend on the locale and accept negative
// char values.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string twoDigits(int number)
{
    char text[16];
    // Two digits is a minimum width: 7 gives "07", 100 gives "100".
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

// unique_ptr skips its deleter for null, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

std::string sanitiseName(const std::string& name)
{
    std::string clean;
    clean.reserve(name.size());
    for (const char c : name) {
        // strchr also matches the terminator of the list, so NUL needs its own test. It stays in
        // the name, and isPlainName then refuses it.
        if (std::strchr(invalidFileNameChars, c) == nullptr || c == '\0')
            clean += c;
    }
    return clean;
}

LocalFileStore::LocalFileStore(std::string root) : root_(std::move(root)) {}

std::string LocalFileStore::makeDataPath(const std::string& name, const std::string& folder) const
{
    // No separator is added here, so the root must end with one. An empty folder means the root
    // itself.
    const std::string directory = root_ + folder;
    if (!fs::is_directory(directory))
        fs::create_directories(directory);
    return directory + "/" + name;
}

void LocalFileStore::writeFile(const std::string& name, const PresetTransferBuffer& buffer, const std::string& folder,
                               const std::function<bool(const std::string& path)>& accept) const
{
    const std::string clean = sanitiseName(name);
    // Checked after cleaning, since dropping characters can leave an empty name or "..", and
    // before makeDataPath, so a refused call creates no folder.
    if (!isPlainName(clean) || buffer.count < 0 ||
        static_cast<std::size_t>(buffer.count) > PresetTransferBuffer::kCapacity)
        throw AC2::AC2Exception(kCreateError);
    const std::string path = makeDataPath(clean, folder);
    try {
        AC2::AtomicFileWriter file(path);
        file.write(buffer.data.data(), static_cast<std::size_t>(buffer.count));
        // The callback judges the temporary file; a refusal throws before commit is reached.
        if (accept && !accept(file.temporaryPath()))
            throw AC2::AC2Exception(kCreateError);
        file.commit();
    } catch (const fs::filesystem_error&) {
        throw AC2::AC2Exception(kCreateError);
    }
}

void LocalFileStore::readFile(const std::string& name, PresetTransferBuffer& buffer, const std::string& folder) const
{
    const std::string path = makeDataPath(name, folder);
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    struct stat info {};
    // Measures the open file rather than the path, so the check concerns the very file being read.
    // fopen can succeed on a directory, which S_ISREG turns away.
    if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
        throw AC2::AC2Exception(kOpenError);
    if (static_cast<std::uintmax_t>(info.st_size) > PresetTransferBuffer::kCapacity)
        throw AC2::AC2Exception(kTooBig);

    const std::size_t length = std::fread(buffer.data.data(), 1, buffer.data.size(), file.get());
    if (std::ferror(file.get()))
        throw AC2::AC2Exception(kOpenError);
    // The file may have grown since it was measured.
    if (length == buffer.data.size() && std::fgetc(file.get()) != EOF)
        throw AC2::AC2Exception(kTooBig);
    // Set only after a complete read; when the read itself fails, the data may already be
    // overwritten while both counters keep their old values.
    buffer.count = static_cast<std::int32_t>(length);
    buffer.remaining = buffer.count;
}

void LocalFileStore::removeFile(const std::string& name, const std::string& folder) const
{
    // The raw name is the one removed, but one that cleaning would reduce to nothing or to ".." is
    // refused too. Removing a file that does not exist is no error.
    if (!isPlainName(name) || !isPlainName(sanitiseName(name)))
        refuseName("Not a file name", name);
    fs::remove(makeDataPath(name, folder));
}

void LocalFileStore::removeFolder(const std::string& folder) const
{
    // This guard matters most for an empty folder name: the path below would then be the root, and
    // remove_all would delete the whole store.
    if (!isPlainName(folder))
        refuseName("Not a folder name", folder);
    makeDataPath("", folder);
    fs::remove_all(root_ + folder);
}

void LocalFileStore::copyFile(const std::string& sourceName, const std::string& destinationName,
                              const std::string& sourceFolder, const std::string& destinationFolder) const
{
    const std::string clean = sanitiseName(destinationName);
    if (!isPlainName(clean))
        refuseName("Not a file name", destinationName);
    // Only the destination name is cleaned; the source name is used as given.
    const std::string source = makeDataPath(sourceName, sourceFolder);
    AC2::AtomicFileWriter destination(makeDataPath(clean, destinationFolder));
    // Without overwrite_existing the copy would fail if the temporary file already exists. A
    // failed copy throws before commit.
    fs::copy_file(source, destination.temporaryPath(), fs::copy_options::overwrite_existing);
    destination.commit();
}

bool LocalFileStore::fileExists(const std::string& name, const std::string& folder) const
{
    // True for a directory of that name as well, so uniqueName avoids those too.
    return fs::exists(makeDataPath(name, folder));
}

void LocalFileStore::listFolderFiles(std::vector<std::string>& names, const std::string& folder) const
{
    // Creates a missing folder, as directory_iterator would throw on it; the result is then no
    // names. Names are appended to what the vector holds, in no particular order.
    makeDataPath("", folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(root_ + folder)) {
        if (!entry.is_regular_file())
            continue;
        // The entry's own name, also for a link: that is the name the folder holds.
        std::string name = entry.path().filename().string();
        // What an interrupted write left behind is no file of the store.
        if (!AC2::AtomicFileWriter::isTemporaryName(name))
            names.push_back(std::move(name));
    }
}

std::string LocalFileStore::uniqueName(const std::string& name, const std::string& folder) const
{
    std::string base = name;
    int number = 2;
    const std::size_t n = name.size();
    // A trailing blank and two digits count as a number to continue: "Lead 07" tries "Lead 08"
    // first, while "Lead" tries "Lead 02". Requiring more than three characters keeps the base
    // from being empty. After "Lead 99" comes "Lead 100", but "Lead 100" no longer fits the
    // pattern and leads to "Lead 100 02".
    if (n > 3 && isBlank(name[n - 3]) && isDigit(name[n - 2]) && isDigit(name[n - 1])) {
        base = name.substr(0, n - 3);
        number = (name[n - 2] - '0') * 10 + (name[n - 1] - '0') + 1;
    }
    for (;; ++number) {
        std::string candidate = base + " " + twoDigits(number);
        if (!fileExists(candidate, folder))
            return candidate;
    }
}

namespace {
// Built for each call: the framework's writable path may change (tests).
LocalFileStore writableStore() { return LocalFileStore(writablePath()); }
} // namespace

std::string writablePath() { return cocos2d::CCFileUtils::sharedFileUtils()->getWritablePath(); }

std::string makeDataPath(const std::string& name, const std::string& folder)
{
    return writableStore().makeDataPath(name, folder);
}

void writeFile(const std::string& name, const PresetTransferBuffer& buffer, const std::string& folder,
               const std::function<bool(const std::string& path)>& accept)
{
    writableStore().writeFile(name, buffer, folder, accept);
}

void readFile(const std::string& name, PresetTransferBuffer& buffer, const std::string& folder)
{
    writableStore().readFile(name, buffer, folder);
}

void removeFile(const std::string& name, const std::string& folder) { writableStore().removeFile(name, folder); }

void removeFolder(const std::string& folder) { writableStore().removeFolder(folder); }

void copyFile(const std::string& sourceName, const std::string& destinationName, const std::string& sourceFolder,
              const std::string& destinationFolder)
{
    writableStore().copyFile(sourceName, destinationName, sourceFolder, destinationFolder);
}

bool fileExists(const std::string& name, const std::string& folder) { return writableStore().fileExists(name, folder); }

void listFolderFiles(std::vector<std::string>& names, const std::string& folder)
{
    writableStore().listFolderFiles(names, folder);
}

// Nothing is reserved: two calls without a write in between return the same name.
std::string uniqueName(const std::string& name, const std::string& folder)
{
    return writableStore().uniqueName(name, folder);
}

/*
 * Keeps settings as strings in memory and mirrors them to an XML file. sharedUserDefault loads the
 * file when the store is created or the writable path has changed; getters then read only the map,
 * and each accepted set rewrites the whole file. mutex_ guards the map and path, and the methods
 * ending in Locked expect the caller to hold it.
 */
#include "framework/CCUserDefault.h"

#include "framework/CCFileUtils.h"

#include <tinyxml2.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

NS_CC_BEGIN

namespace {

// These names are the file format. Changing the root makes existing files count as broken;
// changing the others makes their entries be skipped on load.
constexpr const char* kRootElement = "userDefaultRoot";
constexpr const char* kEntryElement = "entry";
constexpr const char* kKeyAttribute = "key";

// Guards g_instance. When both locks are needed, this one is taken before the store's mutex_; keep
// that order to avoid a deadlock.
std::mutex g_instanceMutex;
std::unique_ptr<CCUserDefault> g_instance;

// A file we cannot read is moved aside rather than overwritten by the next
// set, so that whatever it still holds can be recovered by hand.
void keepBrokenFile(const std::string& path)
{
    // Seconds in the name keep files set aside at different times apart.
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const std::string aside = path + ".broken-" + std::to_string(stamp);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec)
        std::fprintf(stderr, "CCUserDefault: cannot move %s aside: %s\n", path.c_str(), ec.message().c_str());
    else
        std::fprintf(stderr, "CCUserDefault: kept the unreadable file as %s\n", aside.c_str());
}

bool writeWhole(const std::string& path, const char* data, std::size_t length)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // Each step stands left of "&& ok", so it runs even after an earlier failure: a short write
    // still reaches fclose, and the result stays false.
    bool ok = std::fwrite(data, 1, length, file) == length;
    ok = std::fflush(file) == 0 && ok;
    // fflush only hands the data to the system; fsync asks for it to reach the disk before
    // saveLocked renames the file into place.
    ok = fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

} // namespace

CCUserDefault* CCUserDefault::sharedUserDefault()
{
    const std::string path = CCFileUtils::sharedFileUtils()->getWritablePath() + fileName();
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        g_instance.reset(new CCUserDefault());
    std::lock_guard<std::mutex> storeLock(g_instance->mutex_);
    // A new store has an empty path and so loads here. Later calls reload only when the path
    // differs, which replaces the values in memory with those of the other file.
    if (g_instance->path_ != path)
        g_instance->loadLocked(path);
    return g_instance.get();
}

void CCUserDefault::purgeSharedUserDefault()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // Pointers obtained from sharedUserDefault dangle after this. Nothing is written here, since
    // each set has already attempted its save.
    g_instance.reset();
}

std::string CCUserDefault::getXMLFilePath() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return path_;
}

void CCUserDefault::loadLocked(const std::string& path)
{
    // Set even when no file exists: the next set then creates the file there, and
    // sharedUserDefault does not load again.
    path_ = path;
    values_.clear();
    std::error_code ec;
    if (!fs::exists(path, ec))
        return;

    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLError err = doc.LoadFile(path.c_str());
    // Null both for a file that does not parse and for XML with another root; the two cases differ
    // only in the message.
    const tinyxml2::XMLElement* root = err == tinyxml2::XML_SUCCESS ? doc.FirstChildElement(kRootElement) : nullptr;
    if (!root) {
        std::fprintf(stderr, "CCUserDefault: %s is not a settings file (%s); starting with no settings\n",
                     path.c_str(), err == tinyxml2::XML_SUCCESS ? "wrong root element" : doc.ErrorStr());
        // Must happen before any set, whose rename would replace the old contents.
        keepBrokenFile(path);
        return;
    }
    for (const auto* entry = root->FirstChildElement(kEntryElement); entry;
         entry = entry->NextSiblingElement(kEntryElement)) {
        const char* key = entry->Attribute(kKeyAttribute);
        if (!key)
            continue;
        const char* text = entry->GetText();
        // GetText gives null for an empty element, which stands for an empty value. If a key
        // occurs twice, the later entry wins.
        values_[key] = text ? text : "";
    }
}

bool CCUserDefault::saveLocked() const
{
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    tinyxml2::XMLElement* root = doc.NewElement(kRootElement);
    doc.InsertEndChild(root);
    for (const auto& [key, value] : values_) {
        tinyxml2::XMLElement* entry = doc.NewElement(kEntryElement);
        entry->SetAttribute(kKeyAttribute, key.c_str());
        entry->SetText(value.c_str());
        root->InsertEndChild(entry);
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);

    // Written beside the target and then renamed over it, so a failed or interrupted write leaves
    // the previous settings file whole. Being in the same directory keeps both on one file system,
    // as rename requires.
    const std::string temp = path_ + ".tmp";
    const std::size_t length = std::strlen(printer.CStr());
    if (!writeWhole(temp, printer.CStr(), length)) {
        std::fprintf(stderr, "CCUserDefault: cannot write %s: %s\n", temp.c_str(), std::strerror(errno));
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path_.c_str()) != 0) {
        std::fprintf(stderr, "CCUserDefault: cannot replace %s: %s\n", path_.c_str(), std::strerror(errno));
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool CCUserDefault::getBoolForKey(const char* key, bool defaultValue)
{
    if (!key)
        return defaultValue;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end())
        return defaultValue;
    // Only the exact words written by setBoolForKey count; a stored "1" or "True" yields the
    // default, just like a missing key.
    if (it->second == "true")
        return true;
    if (it->second == "false")
        return false;
    return defaultValue;
}

std::string CCUserDefault::getStringForKey(const char* key, const std::string& defaultValue)
{
    if (!key)
        return defaultValue;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = values_.find(key);
    // An empty stored value is returned as such; the default is only for missing keys.
    return it == values_.end() ? defaultValue : it->second;
}

void CCUserDefault::setBoolForKey(const char* key, bool value)
{
    setValue(key, value ? "true" : "false");
}

void CCUserDefault::setStringForKey(const char* key, const std::string& value)
{
    setValue(key, value);
}

void CCUserDefault::setValue(const char* key, const std::string& value)
{
    if (!key || !*key)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    // The new value stays in memory even if saving fails. As the whole map is written each time,
    // the next successful set saves this one too.
    values_[key] = value;
    saveLocked();
}

NS_CC_END

/*
 * Turns resource names into full paths, reads whole files and supplies the writable folder. Public
 * lookups take the instance's mutex and leave the search to resolveLocked; getFileData goes
 * through the same lookup before it opens anything. One lock guards creation and removal of the
 * shared instance, a second guards the paths held inside it. Non-empty folder strings are kept
 * with a trailing slash, so names can be appended directly.
 */
#include "framework/CCFileUtils.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

NS_CC_BEGIN

namespace {

std::mutex g_instanceMutex;
std::unique_ptr<CCFileUtils> g_instance;

std::string withSlash(std::string path)
{
    // An empty path stays empty; a slash would turn it into the filesystem root.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

std::vector<std::string> withSlashes(const std::vector<std::string>& paths)
{
    std::vector<std::string> folders;
    for (const auto& p : paths)
        folders.push_back(withSlash(p));
    return folders;
}

std::string absoluteFolder(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    // Without an absolute form the path is used as given, so a folder still results.
    if (ec)
        p = fs::path(path);
    return withSlash(p.lexically_normal().generic_string());
}

bool isRegularFile(const std::string& path)
{
    // With the error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(fs::path(path), ec);
}

} // namespace

CCFileUtils* CCFileUtils::sharedFileUtils()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        g_instance.reset(new CCFileUtils());
    return g_instance.get();
}

void CCFileUtils::purgeFileUtils()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // Pointers handed out earlier dangle from here on, so no thread may still be using the
    // instance.
    g_instance.reset();
}

CCFileUtils::CCFileUtils() : resourceRoot_(defaultResourceRoot()) {}

std::string CCFileUtils::defaultResourceRoot()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the root is "Resources" below the current directory.
    if (ec)
        return absoluteFolder("Resources");
    return absoluteFolder((exe.parent_path() / "Resources").string());
}

std::string CCFileUtils::defaultWritablePath()
{
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return withSlash(xdg) + "kx9-control/";
    std::string home;
    if (const char* env = std::getenv("HOME"); env && env[0] == '/') {
        home = env;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    } else {
        home = "/tmp";
    }
    return withSlash(home) + ".local/share/kx9-control/";
}

void CCFileUtils::setSearchPaths(const std::vector<std::string>& paths)
{
    // Built before locking; after the swap the old strings are freed once the lock is gone.
    std::vector<std::string> folders = withSlashes(paths);
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.swap(folders);
}

std::vector<std::string> CCFileUtils::getSearchPaths() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

void CCFileUtils::setResourceRoot(const std::string& root)
{
    std::lock_guard<std::mutex> lock(mutex_);
    resourceRoot_ = root.empty() ? defaultResourceRoot() : absoluteFolder(root);
}

std::string CCFileUtils::getResourceRoot() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return resourceRoot_;
}

// The caller must hold mutex_, since resourceRoot_ is read here; std::mutex is not recursive, so
// this method cannot lock it again.
std::string CCFileUtils::resolveLocked(const std::string& name, const std::vector<std::string>& searchPaths) const
{
    if (name.empty())
        return resourceRoot_;
    // Absolute names are tidied but not checked for existence.
    if (name.front() == '/')
        return fs::path(name).lexically_normal().generic_string();
    for (const auto& search : searchPaths) {
        // With root "/app/Resources/" and search folder "data/", "a.png" is tried as
        // "/app/Resources/data/a.png".
        const std::string base = search.front() == '/' ? search : resourceRoot_ + search;
        std::string candidate = base + name;
        if (isRegularFile(candidate))
            return fs::path(candidate).lexically_normal().generic_string();
    }
    return fs::path(resourceRoot_ + name).lexically_normal().generic_string();
}

std::string CCFileUtils::fullPathForFilename(const char* fileName) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return resolveLocked(fileName ? fileName : "", searchPaths_);
}

std::string CCFileUtils::fullPathForFilename(const char* fileName, const std::vector<std::string>& searchPaths) const
{
    const std::vector<std::string> folders = withSlashes(searchPaths);
    std::lock_guard<std::mutex> lock(mutex_);
    return resolveLocked(fileName ? fileName : "", folders);
}

bool CCFileUtils::isFileExist(const std::string& fullPath) const
{
    return isRegularFile(fullPath);
}

unsigned char* CCFileUtils::getFileData(const char* fileName, const char* /*mode*/, unsigned long* size) const
{
    if (size)
        *size = 0;
    if (!fileName || !*fileName)
        return nullptr;
    // The lock is released when this returns, so a slow read does not hold up other threads.
    const std::string path = fullPathForFilename(fileName);
    // Opening at the end lets tellg give the length. A directory can open as a stream on Linux,
    // hence the second check.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in || !isRegularFile(path))
        return nullptr;
    const std::streamoff length = in.tellg();
    if (length < 0)
        return nullptr;
    in.seekg(0);
    // One spare byte so that a zero-length file still yields a non-null buffer.
    auto buffer = std::make_unique<unsigned char[]>(static_cast<std::size_t>(length) + 1);
    // A short read gives null, and the unique_ptr frees the buffer.
    if (length > 0 && !in.read(reinterpret_cast<char*>(buffer.get()), length))
        return nullptr;
    if (size)
        *size = static_cast<unsigned long>(length);
    return buffer.release();
}

std::string CCFileUtils::getWritablePath() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string path = writableOverride_.empty() ? defaultWritablePath() : writableOverride_;
    // Only a successful creation is remembered, so a failure is tried again on the next call; the
    // path is returned either way. Comparing paths also makes a changed override create its own
    // folder.
    if (path != createdWritable_) {
        std::error_code ec;
        fs::create_directories(fs::path(path), ec);
        if (ec)
            std::fprintf(stderr, "CCFileUtils: cannot create the writable folder %s: %s\n", path.c_str(),
                         ec.message().c_str());
        else
            createdWritable_ = path;
    }
    return path;
}

void CCFileUtils::setWritablePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    writableOverride_ = path.empty() ? std::string() : absoluteFolder(path);
}

NS_CC_END

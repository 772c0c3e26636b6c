#pragma once

// The places the equipment library spans, made real for one test: a unit (the
// FTP server over a folder), a cloud store (the HTTP server over a folder), the
// factory folders beside the program and the writable folder. The framework's
// roots point into a fresh folder; NetworkSettings starts without proxy and
// outside test mode.

#include "device/TempDir.h"
#include "servers/ServerProcess.h"
#include "servers/TransferTestEnvironment.h"

#include "framework/CCFileUtils.h"
#include "framework/CCUserDefault.h"
#include "widgets/DeviceDefinition.h"
#include "wizard/CurlEasyHandle.h"
#include "wizard/NetworkSettings.h"

#include <boost/crc.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace kx9test {

using Bytes = std::vector<unsigned char>;

class TransferRig : public ::testing::Test {
protected:
    TransferRig()
    {
        // A proxy from the environment would take requests past the settings.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY",
                                 "no_proxy", "NO_PROXY"})
            ::unsetenv(name);
        for (const char* folder : {"unit/SpeakerTunings", "unit/AmplifierData", "unit/presets", "res/medium/PanelXML/tablet",
                                   "res/medium/SpeakerTunings", "res/medium/AmpData", "writable", "cloud/tl-speaker-tunings",
                                   "cloud/tl-amplifier-data", "cloud/tl-speaker-tunings-test", "cloud/tl-amplifier-data-test",
                                   "cloud/tl-kx9-update", "cloud/tl-kx9-update-test", "proxy"})
            std::filesystem::create_directories(path(folder));
        put("res/medium/PanelXML/tablet/404.xml", text("<Panel/>"));
        cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
        files->setWritablePath(path("writable") + "/");
        files->setResourceRoot(path("res"));
        files->setSearchPaths({"medium"});
        cocos2d::CCUserDefault::purgeSharedUserDefault();
        NetworkSettings::instance().save(NetworkSettings::Values());
    }

    ~TransferRig() override
    {
        NetworkSettings::instance().save(NetworkSettings::Values());
        cocos2d::CCUserDefault::purgeSharedUserDefault();
        cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
        files->setWritablePath("");
        files->setResourceRoot("");
        files->setSearchPaths({});
        setCurrentDevice(DeviceDefinition());
    }

    // Starts the unit's file store, and the unit is the one logged in to.
    void startUnit()
    {
        unit_ = ServerProcess::ftp(path("unit"), path("ftp.log"), 21, "", path("ftp.faults"));
        logInTo(unit_->address());
    }
    // The unit logged in to, as the unit list keeps it: its address, and the
    // name and software version it reported.
    static void logInTo(const std::string& address, const std::string& name = "KX9 Test Unit",
                        const std::string& version = "1.0.0")
    {
        setCurrentDevice(DeviceDefinition(DeviceDefinition::kDiscovered, name, address, DeviceDefinition::kNoMac, version));
    }
    // The unit's FTP server's fault switches from now on (ftp_server.py).
    void setUnitFaults(const std::vector<std::string>& faults) const { writeFtpFaults(path("ftp.faults"), faults); }
    void startCloud() { cloud_ = ServerProcess::http(path("cloud"), path("http.log")); }
    void startProxy(const std::string& user = "", const std::string& password = "")
    {
        proxy_ = ServerProcess::proxy(path("proxy"), user, password);
    }
    void useProxy(bool authenticate, const std::string& user = "", const std::string& password = "")
    {
        NetworkSettings::Values values = NetworkSettings::instance().values();
        values.ProxyEnable = true;
        values.ProxyIP = proxy_->address();
        values.ProxyPort = std::to_string(proxy_->port());
        values.ProxyAuthentication = authenticate;
        values.ProxyUser = user;
        values.ProxyPassword = password;
        NetworkSettings::instance().save(values);
    }
    void useTestMode(bool on)
    {
        NetworkSettings::Values values = NetworkSettings::instance().values();
        values.TestMode = on;
        NetworkSettings::instance().save(values);
    }

    std::string path(const std::string& relative) const { return dir_.file(relative); }
    void put(const std::string& relative, const Bytes& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        std::ofstream out(path(relative), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes read(const std::string& relative) const { return dir_.read(relative); }
    bool exists(const std::string& relative) const { return std::filesystem::exists(path(relative)); }
    std::vector<std::string> names(const std::string& folder) const { return dir_.names(folder); }

    // An equipment data file of the committed fixtures.
    static Bytes fixture(const std::string& name)
    {
        std::ifstream in(std::string(KX9_SOURCE_DIR) + "/tests/wizard/fixtures/hdf/" + name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
    // An equipment data file named name around payload, as the format has it:
    // flag 0 (plain), then the big-endian CRC-32 of the name and the payload.
    static Bytes equipmentFile(const std::string& name, const Bytes& payload)
    {
        boost::crc_32_type crc;
        crc.process_bytes(name.data(), name.size());
        crc.process_bytes(payload.data(), payload.size());
        const std::uint32_t check = crc.checksum();
        Bytes bytes(5 + payload.size());
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<std::size_t>(1 + i)] = static_cast<unsigned char>(check >> (24 - 8 * i));
        std::copy(payload.begin(), payload.end(), bytes.begin() + 5);
        return bytes;
    }
    // Bytes that differ from file to file, for files whose content is not read.
    static Bytes pattern(std::size_t size, unsigned seed)
    {
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>((i * 131 + seed * 17 + (i >> 7)) & 0xFF);
        return bytes;
    }

    std::vector<std::string> ftpLog() const { return readLines(path("ftp.log")); }
    std::vector<std::string> httpLog() const { return readLines(path("http.log")); }
    std::vector<std::string> proxyLog() const { return readLines(path("proxy/tinyproxy.log")); }

    TempDir dir_;
    std::unique_ptr<ServerProcess> unit_;
    std::unique_ptr<ServerProcess> cloud_;
    std::unique_ptr<ServerProcess> proxy_;
};

// While it lives, only the next `count` transfer handles can be made; every
// later one fails as when libcurl cannot make one.
class HandleLimit {
public:
    explicit HandleLimit(int count) { CurlEasyHandle::limitHandlesForTests(count); }
    ~HandleLimit() { CurlEasyHandle::limitHandlesForTests(-1); }
    HandleLimit(const HandleLimit&) = delete;
    HandleLimit& operator=(const HandleLimit&) = delete;
};

// Lines of a log that contain the text.
inline std::vector<std::string> linesWith(const std::vector<std::string>& lines, const std::string& text)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            found.push_back(line);
    return found;
}

// How a unit answers the clean-up of an upload ended from outside: at once,
// or not at all (its deletes held, or no new login taken), so that what the
// upload left waits in the clean-up record for the next upload of its kind.
// `fault` is the FTP test server's fault line ("" for none).
struct CleanUpAnswer {
    const char* what;
    std::string fault;
    bool cleanedAtOnce;
};
inline const CleanUpAnswer kCleanUpAnswers[] = {
    {"the unit answers the clean-up", "", true},
    {"the unit holds its deletes", "hold DELE", false},
    {"the unit takes no new login", "hold USER", false},
};

} // namespace kx9test

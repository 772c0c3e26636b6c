// The firmware service's phases against real peers: http.server as the cloud
// store with the descriptor and the image, pyftpdlib as the unit's file store,
// tinyproxy as the proxy.

#include "servers/TransferTestEnvironment.h"
#include "wizard/TransferRig.h"

#include "device/AtomicFileWriter.h"
#include "maintenance/FirmwareUpdate.h"
#include "maintenance/FirmwareVersion.h"
#include "wizard/UnitCleanUpRecord.h"

#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kx9test;
namespace fs = std::filesystem;

// Records every report of the service, as a screen would, for the test thread.
class Recorder : public FirmwareUpdateListener {
public:
    void updateProgress(int percent) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        progress_.push_back(percent);
    }
    void updateNeeded(bool available, std::string imageUrl) override
    {
        record(std::string("needed ") + (available ? "yes " : "no ") + imageUrl);
    }
    void networkError() override { record("error"); }

    std::vector<std::string> events() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    std::vector<int> progress() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return progress_;
    }

private:
    void record(const std::string& event)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
    }

    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::vector<int> progress_;
};

std::string descriptor(const std::string& revisions, const std::string& product = "KX9 Firmware")
{
    return "<?xml version=\"1.0\"?>\n<xml><config>\n"
           "  <Vendor Name=\"other\"><Product Name=\"" + product + "\"><Revision Version=\"9.9.9.9\" ImageUrl=\"http://wrong/\"/></Product></Vendor>\n"
           "  <Vendor Name=\"ktz\"><Product Name=\"" + product + "\">" + revisions + "</Product></Vendor>\n"
           "</config></xml>\n";
}

class FirmwareService : public TransferRig {
protected:
    FirmwareService()
    {
        service_.addListener(&recorder_);
        FirmwareUpdate::ShellHooks hooks;
        hooks.currentNodePath = [this] { return unitAddress_; };
        hooks.currentFirmwareVersionText = [this] { return unitVersion_; };
        hooks.currentLogin = [this](const std::string& node) { return node == unitAddress_ ? kLogin : 0; };
        hooks.holdBusyUnit = [this](const std::string& node, std::uint64_t login) -> std::shared_ptr<void> {
            noteHold("hold " + node + " " + std::to_string(login) +
                     (service_.imageBeingChecked() ? "" : " (the image not being checked)"));
            return std::shared_ptr<void>(nullptr, [this](void*) { noteHold("release"); });
        };
        hooks.rebootDeviceAndReturnToDiscovery = [this](const std::string& node, std::uint64_t login) {
            const std::lock_guard<std::mutex> lock(rebootsMutex_);
            reboots_.push_back(login == kLogin ? node : node + " in another login");
        };
        service_.setShellHooks(std::move(hooks));
    }
    ~FirmwareService() override
    {
        service_.joinWorker();
        service_.removeListener(&recorder_);
        service_.setShellHooks({});
        service_.setSizeCaps(FirmwareUpdate::SizeCaps());
        service_.setVerdictSeconds(FirmwareUpdate::kVerdictSeconds);
    }

    void startStore()
    {
        startCloud();
        service_.setCloudHost(cloud_->hostPort());
    }
    // Runs a phase to its end, exit action included.
    void runPhase(int phase)
    {
        service_.startPhase(phase);
        service_.joinWorker();
    }
    void publish(const std::string& xml, const std::string& container = "tl-kx9-update")
    {
        put("cloud/" + container + "/update.xml", text(xml));
    }
    std::string imageUrlOnStore(const std::string& name) const { return "http://" + cloud_->hostPort() + "/images/" + name; }
    // A check that finds the release at `url` newer than the unit.
    void offer(const std::string& url)
    {
        publish(descriptor("<Revision Version=\"9.0.0.0\" ImageUrl=\"" + url + "\"/>"));
        unitVersion_ = "1.0.0.0";
        runPhase(FirmwareUpdate::kPhaseCheck);
        ASSERT_EQ("needed yes " + url, recorder_.events().back());
    }
    // The image on the store, offered and downloaded.
    void download(const Bytes& image, const std::string& name = "kx9.tar")
    {
        put("cloud/images/" + name, image);
        offer(imageUrlOnStore(name));
        runPhase(FirmwareUpdate::kPhaseDownload);
        ASSERT_EQ(image, read("writable/updKx9Tar"));
        ASSERT_EQ(100, recorder_.progress().back());
    }
    // The files in the unit's folder (not its sub-folders).
    std::vector<std::string> unitFiles() const
    {
        std::vector<std::string> files;
        for (const std::string& name : names("unit"))
            if (!fs::is_directory(path("unit/" + name)))
                files.push_back(name);
        return files;
    }
    // The link's holds, in order, each with whether the upload had asked the
    // unit for the size of its copy (the step after the verdict) or had ended.
    void noteHold(const std::string& what)
    {
        const std::vector<int> progress = recorder_.progress();
        const std::vector<std::string> events = recorder_.events();
        const bool ended = std::count(progress.begin() + static_cast<long>(std::min(progressBefore_.load(), progress.size())),
                                      progress.end(), 100) > 0 ||
                           eventsBefore_ < events.size();
        const bool sized = linesWith(ftpLog(), "SIZE ").size() > sizesBefore_;
        const std::lock_guard<std::mutex> lock(holdsMutex_);
        holds_.push_back({what + (sized ? " after the size was asked" : "") + (ended ? " after the phase's end" : ""),
                          std::chrono::steady_clock::now()});
    }
    struct Hold {
        std::string what;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<Hold> holds() const
    {
        const std::lock_guard<std::mutex> lock(holdsMutex_);
        return holds_;
    }
    std::vector<std::string> reboots() const
    {
        const std::lock_guard<std::mutex> lock(rebootsMutex_);
        return reboots_;
    }

    // Polls until the condition holds, 10 s at most; whether it held.
    static bool waitFor(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    }

    static bool monotone(const std::vector<int>& values)
    {
        return std::is_sorted(values.begin(), values.end());
    }
    // Reports on the way stay below 100; the phase's success is the one 100, last.
    static void expectProgressThenSuccess(const std::vector<int>& progress, const char* what)
    {
        ASSERT_FALSE(progress.empty()) << what;
        EXPECT_TRUE(monotone(progress)) << what;
        EXPECT_EQ(100, progress.back()) << what;
        EXPECT_EQ(1, std::count(progress.begin(), progress.end(), 100)) << what;
    }

    FirmwareUpdate& service_ = FirmwareUpdate::instance();
    Recorder recorder_;
    std::string unitAddress_;
    std::string unitVersion_;
    mutable std::mutex rebootsMutex_;
    std::vector<std::string> reboots_;
    static constexpr std::uint64_t kLogin = 41;
    // The recorder's reports before the phase watched.
    std::atomic<std::size_t> eventsBefore_{0};
    std::atomic<std::size_t> progressBefore_{0};
    std::atomic<std::size_t> sizesBefore_{0};  // the size queries the unit had before it
    mutable std::mutex holdsMutex_;
    std::vector<Hold> holds_;
};

TEST(FirmwareVersions, ReadAndCompared)
{
    struct Read {
        std::string text;
        std::string numbers;
    };
    const Read reads[] = {
        {"1.2.3.4", "1.2.3.4"},  {"2.1", "2.1.0.0"},        {"", "0.0.0.0"},        {"abc", "0.0.0.0"},
        {"1.x.3.4", "1.0.0.0"},  {" 3. 4", "3.4.0.0"},      {"+5.-1.0.2", "5.-1.0.2"}, {"1.2.3.4.5", "1.2.3.4"},
        {"1 .2", "1.0.0.0"},     {"99999999999.1", "2147483647.1.0.0"},
    };
    for (const Read& r : reads)
        EXPECT_EQ(r.numbers, FirmwareVersion(r.text).toString()) << r.text;

    struct Order {
        std::string a, b;
        bool older;
    };
    const Order orders[] = {
        {"1.1.9.9", "1.2.0.0", true}, {"1.2.0.0", "1.1.5.0", false}, {"1.2.0.0", "1.2.0.0", false},
        {"1.2.0.1", "1.2.0.10", true}, {"", "0.0.0.1", true},         {"", "0.0.0.0", false},
        {"-1.0.0.0", "0.0.0.0", true},
    };
    for (const Order& o : orders)
        EXPECT_EQ(o.older, FirmwareVersion(o.a).isOlderThan(FirmwareVersion(o.b))) << o.a << " vs " << o.b;
}

TEST_F(FirmwareService, DescriptorsAreReadStrictlyWhereNeededAndLeniently)
{
    struct Case {
        const char* what;
        std::string xml;
        bool throws;
        std::string version;
        std::string imageUrl;
    };
    const std::string a = "<Revision Version=\"1.0.0.0\" ImageUrl=\"http://s/a\"/>";
    const std::string b = "<Revision Version=\"1.2.0.0\" ImageUrl=\"http://s/b\"/>";
    const std::string c = "<Revision Version=\"1.1.5.0\" ImageUrl=\"http://s/c\"/>";
    const Case cases[] = {
        {"releases in order", descriptor(a + c + b), false, "1.2.0.0", "http://s/b"},
        {"newest not last: its own image", descriptor(a + b + c), false, "1.2.0.0", "http://s/b"},
        // A release without an image cannot be installed: the newest that has one counts.
        {"newest without image", descriptor(a + "<Revision Version=\"2.0.0.0\"/>" + c), false, "1.1.5.0", "http://s/c"},
        {"newest with an empty image address", descriptor(c + "<Revision Version=\"2.0.0.0\" ImageUrl=\"\"/>"), false,
         "1.1.5.0", "http://s/c"},
        {"no release with an image", descriptor("<Revision Version=\"2.0.0.0\"/>"), false, "0.0.0.0", ""},
        {"release without version passed over",
         descriptor(a + "<Revision ImageUrl=\"http://s/x\"/><Other Version=\"5.0.0.0\"/>"), false, "1.0.0.0", "http://s/a"},
        {"two numbers", descriptor("<Revision Version=\"2.1\" ImageUrl=\"http://s/d\"/>"), false, "2.1.0.0", "http://s/d"},
        {"bad version text", descriptor("<Revision Version=\"new\" ImageUrl=\"http://s/e\"/>"), false, "0.0.0.0",
         "http://s/e"},
        {"no such product", descriptor(a, "KX7 Firmware"), false, "0.0.0.0", ""},
        {"unnamed product passed over",
         "<xml><config><V Name=\"ktz\"><Product/><Product Name=\"KX9 Firmware\">" + b + "</Product></V></config></xml>",
         false, "1.2.0.0", "http://s/b"},
        {"no ktz: the last entry",
         "<xml><config><V Name=\"x\"><Product Name=\"KX9 Firmware\">" + a + "</Product></V><V Name=\"y\"><Product "
         "Name=\"KX9 Firmware\">" + c + "</Product></V></config></xml>",
         false, "1.1.5.0", "http://s/c"},
        {"empty config", "<xml><config/></xml>", false, "0.0.0.0", ""},
        {"unnamed entry before ktz", "<xml><config><V/><V Name=\"ktz\"/></config></xml>", true, "", ""},
        {"comment before ktz", "<xml><config><!-- note --><V Name=\"ktz\"/></config></xml>", true, "", ""},
        {"attributes on config", "<xml><config Kind=\"1\"><V Name=\"ktz\"/></config></xml>", true, "", ""},
        {"no config", "<xml><other/></xml>", true, "", ""},
        {"other root", "<update><config/></update>", true, "", ""},
        {"not XML", "<xml><config>", true, "", ""},
        {"an error page", "<html><body>404 Not Found</body></html>", true, "", ""},
    };
    for (const Case& c : cases) {
        put("descriptor.xml", text(c.xml));
        if (c.throws) {
            EXPECT_ANY_THROW(FirmwareUpdate::parseUpdateXml(path("descriptor.xml"))) << c.what;
            continue;
        }
        FirmwareVersion latest;
        ASSERT_NO_THROW(latest = FirmwareUpdate::parseUpdateXml(path("descriptor.xml"))) << c.what;
        EXPECT_EQ(c.version, latest.toString()) << c.what;
        EXPECT_EQ(c.imageUrl, latest.imageUrl) << c.what;
    }
    EXPECT_ANY_THROW(FirmwareUpdate::parseUpdateXml(path("missing.xml")));
}

TEST_F(FirmwareService, CheckTellsWhetherTheUnitNeedsAnUpdate)
{
    startStore();
    const std::string releases = "<Revision Version=\"1.1.5.0\" ImageUrl=\"http://s/old\"/>"
                                 "<Revision Version=\"1.2.0.0\" ImageUrl=\"http://s/new\"/>";
    // The newest release has no image: it is never offered.
    const std::string newestWithoutImage = releases + "<Revision Version=\"1.4.0.0\"/>";
    struct Case {
        std::string releases;
        int phase;
        std::string unitVersion;
        std::string event;
    };
    const Case cases[] = {
        {releases, FirmwareUpdate::kPhaseCheck, "1.1.9.9", "needed yes http://s/new"},
        {releases, FirmwareUpdate::kPhaseCheckAfterLogin, "1.1.9.9", "needed yes http://s/new"},
        {releases, FirmwareUpdate::kPhaseCheck, "1.2.0.0", "needed no "},
        {releases, FirmwareUpdate::kPhaseCheckAfterLogin, "1.3.0.0", "needed no "},
        {releases, FirmwareUpdate::kPhaseCheck, "", "needed yes http://s/new"}, // unknown counts as 0.0.0.0
        {newestWithoutImage, FirmwareUpdate::kPhaseCheckAfterLogin, "1.1.9.9", "needed yes http://s/new"},
        {newestWithoutImage, FirmwareUpdate::kPhaseCheck, "1.2.0.0", "needed no "},
        {newestWithoutImage, FirmwareUpdate::kPhaseCheckAfterLogin, "1.3.0.0", "needed no "},
    };
    for (const Case& c : cases) {
        publish(descriptor(c.releases));
        unitVersion_ = c.unitVersion;
        const std::size_t before = recorder_.events().size();
        runPhase(c.phase);
        const std::vector<std::string> events = recorder_.events();
        ASSERT_EQ(before + 1, events.size()) << c.unitVersion;
        EXPECT_EQ(c.event, events.back()) << c.unitVersion;
        EXPECT_EQ(c.event == "needed no " ? "" : "http://s/new", service_.imageUrl()) << c.unitVersion;
        EXPECT_EQ(text(descriptor(c.releases)), read("writable/update.xml"));
    }
    EXPECT_TRUE(recorder_.progress().empty());
    EXPECT_TRUE(reboots().empty());
}

TEST_F(FirmwareService, CheckInTestModeReadsTheTestDescriptorThroughTheProxy)
{
    startStore();
    startProxy("kx9", "secret");
    publish(descriptor("<Revision Version=\"1.0.0.0\" ImageUrl=\"http://s/live\"/>"));
    publish(descriptor("<Revision Version=\"3.0.0.0\" ImageUrl=\"http://s/test\"/>"), "tl-kx9-update-test");
    useTestMode(true);
    useProxy(true, "kx9", "secret");
    unitVersion_ = "2.0.0.0";
    runPhase(FirmwareUpdate::kPhaseCheck);
    EXPECT_EQ(std::vector<std::string>{"needed yes http://s/test"}, recorder_.events());
    ASSERT_EQ(1u, httpLog().size());
    EXPECT_EQ(0u, httpLog()[0].rfind("GET /tl-kx9-update-test/update.xml via=1.1", 0)) << httpLog()[0];
    const auto requests = linesWith(proxyLog(), "Request");
    ASSERT_EQ(1u, requests.size());
    EXPECT_NE(std::string::npos, requests[0].find("GET http://" + cloud_->hostPort() + "/tl-kx9-update-test/update.xml"));
}

TEST_F(FirmwareService, CheckFailuresAreNetworkErrorsAndKeepTheStoredDescriptor)
{
    const ShortTransferLimits limits;
    const std::string stored = descriptor("<Revision Version=\"1.0.0.0\" ImageUrl=\"http://s/a\"/>");
    put("writable/update.xml", text(stored));
    unitVersion_ = "0.5.0.0";

    // Nothing listens where the store should be.
    service_.setCloudHost(ServerProcess::candidateAddress() + ":80");
    runPhase(FirmwareUpdate::kPhaseCheck);
    // The store answers with an error page, with nothing, with more than a
    // descriptor can be, or stalls half-way: the stored descriptor stays.
    startStore();
    runPhase(FirmwareUpdate::kPhaseCheck);
    EXPECT_EQ(text(stored), read("writable/update.xml"));
    publish("");
    runPhase(FirmwareUpdate::kPhaseCheck);
    EXPECT_EQ(text(stored), read("writable/update.xml"));
    service_.setSizeCaps({4096, FirmwareUpdate::SizeCaps().imageBytes});
    const std::string huge = descriptor(std::string(5000, ' ') + "<Revision Version=\"2.0.0.0\" ImageUrl=\"http://s/b\"/>");
    publish(huge);
    runPhase(FirmwareUpdate::kPhaseCheck);
    EXPECT_EQ(text(stored), read("writable/update.xml"));
    put("cloud/tl-kx9-update/update.xml.chunked", {}); // the cap holds without an announced length too
    runPhase(FirmwareUpdate::kPhaseCheck);
    EXPECT_EQ(text(stored), read("writable/update.xml"));
    fs::remove(path("cloud/tl-kx9-update/update.xml.chunked"));
    service_.setSizeCaps(FirmwareUpdate::SizeCaps());
    // Without a length or chunks only the closing connection ends the answer,
    // which proves nothing: a descriptor so sent counts neither cut nor whole.
    publish(descriptor("<Revision Version=\"2.0.0.0\" ImageUrl=\"http://s/b\"/>"));
    for (const char* cutAt : {"120", ""}) {
        put("cloud/tl-kx9-update/update.xml.unsized", text(cutAt));
        runPhase(FirmwareUpdate::kPhaseCheck);
        EXPECT_EQ(text(stored), read("writable/update.xml")) << cutAt;
    }
    fs::remove(path("cloud/tl-kx9-update/update.xml.unsized"));
    // Only a final 200 is a descriptor, whatever its bytes: not a redirect
    // with nowhere to go, not a part, not an encoding never asked for.
    struct Refused {
        const char* beside;
        const char* value;
        const char* cause;
    };
    for (const Refused& r : {Refused{"status", "302", "HTTP 302"}, Refused{"status", "206 file", "HTTP 206"},
                             Refused{"gzip", "", "encoded as \"gzip\""}}) {
        const std::string beside = "cloud/tl-kx9-update/update.xml." + std::string(r.beside);
        put(beside, text(r.value));
        runPhase(FirmwareUpdate::kPhaseCheck);
        EXPECT_EQ(text(stored), read("writable/update.xml")) << r.cause;
        EXPECT_NE(std::string::npos, service_.failure().find(r.cause)) << service_.failure();
        fs::remove(path(beside));
    }
    put("cloud/tl-kx9-update/update.xml.stall", text("100"));
    const auto started = std::chrono::steady_clock::now();
    {
        const StallLimits stall;
        runPhase(FirmwareUpdate::kPhaseCheck);
    }
    // libcurl judges the speed over its last six seconds: at most 2 s + 6 s, and slack.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(12));
    EXPECT_EQ(text(stored), read("writable/update.xml"));
    fs::remove(path("cloud/tl-kx9-update/update.xml.stall"));
    // A whole answer that is no descriptor is an error, and is not kept
    // either: it is read before it replaces the stored one.
    publish("<xml><config><Vendor/></config></xml>");
    runPhase(FirmwareUpdate::kPhaseCheckAfterLogin);
    EXPECT_EQ(text(stored), read("writable/update.xml"));

    EXPECT_EQ(std::vector<std::string>(12, "error"), recorder_.events());
    EXPECT_EQ("", service_.imageUrl());
    for (const std::string& name : names("writable"))
        EXPECT_FALSE(AC2::AtomicFileWriter::isTemporaryName(name)) << name;

    // Within the cap the large descriptor is read, also when it comes in
    // chunks, which end in a chunk of their own.
    service_.setSizeCaps({8192, FirmwareUpdate::SizeCaps().imageBytes});
    publish(huge);
    for (const bool chunked : {false, true}) {
        if (chunked)
            put("cloud/tl-kx9-update/update.xml.chunked", {});
        runPhase(FirmwareUpdate::kPhaseCheck);
        EXPECT_EQ("needed yes http://s/b", recorder_.events().back()) << chunked;
        EXPECT_EQ(text(huge), read("writable/update.xml")) << chunked;
    }
}

TEST_F(FirmwareService, DownloadWritesTheImageWholeWithProgressToHundred)
{
    startStore();
    const Bytes image = pattern(3 << 20, 7);
    put("cloud/images/kx9-1.2.tar", image);
    publish(descriptor("<Revision Version=\"1.2.0.0\" ImageUrl=\"" + imageUrlOnStore("kx9-1.2.tar") + "\"/>"));
    unitVersion_ = "1.0.0.0";
    runPhase(FirmwareUpdate::kPhaseCheck);
    ASSERT_EQ("needed yes " + imageUrlOnStore("kx9-1.2.tar"), recorder_.events().back());

    runPhase(FirmwareUpdate::kPhaseDownload);
    EXPECT_EQ(image, read("writable/updKx9Tar"));
    const std::vector<int> progress = recorder_.progress();
    ASSERT_GE(progress.size(), 2u);
    expectProgressThenSuccess(progress, "download");
    EXPECT_GE(progress.front(), 0);
    EXPECT_EQ(1u, recorder_.events().size()); // no further call than the progress

    // Served in chunks, without a length, the download reports nothing on
    // the way, and still its success: the last chunk proves the end.
    const Bytes other = pattern(1 << 20, 8);
    put("cloud/images/kx9-1.2.tar", other);
    put("cloud/images/kx9-1.2.tar.chunked", {});
    runPhase(FirmwareUpdate::kPhaseDownload);
    EXPECT_EQ(other, read("writable/updKx9Tar"));
    EXPECT_EQ(progress.size() + 1, recorder_.progress().size());
    EXPECT_EQ(100, recorder_.progress().back());

    // Redirects are followed: the final answer, a 200, is the image.
    const Bytes moved = pattern(1 << 20, 9);
    put("cloud/images/kx9-1.3.tar", moved);
    put("cloud/images/kx9-1.2.tar.redirect", text("/images/kx9-1.3.tar"));
    runPhase(FirmwareUpdate::kPhaseDownload);
    EXPECT_EQ(moved, read("writable/updKx9Tar"));
    EXPECT_EQ(100, recorder_.progress().back());
    EXPECT_EQ(1u, recorder_.events().size());
}

// A download that fails ends in a network error, keeps the image stored
// before, and leaves nothing for the upload to send: not the older image, not
// the one a download before it put in place.
TEST_F(FirmwareService, AFailedDownloadKeepsTheOldImageAndLeavesNothingToSend)
{
    // Every transfer here is of a few megabytes at most, or stalls.
    const StallLimits limits;
    startStore();
    startUnit();
    unitAddress_ = unit_->address();
    struct Case {
        const char* what;
        std::string name;   // of the image on the store
        std::size_t size;
        std::string beside; // a switch file beside it (http_server.py)
        std::string value;
        std::string url;    // when not the store's address of `name`
        std::string cause;  // what the service's failure says
    };
    const Case cases[] = {
        {"cut half-way, its length announced", "cut.tar", 1 << 20, "cut", "500000", "", "Transferred a partial file"},
        // Without a length or chunks libcurl calls any end a success.
        {"sent without a length and closed after part of it", "unsized-cut.tar", 1 << 20, "unsized", "400000", "",
         "end is not proven"},
        {"sent whole, but with nothing to prove its end", "unsized.tar", 1 << 20, "unsized", "", "",
         "end is not proven"},
        {"sent in chunks and cut before the last", "chunked-cut.tar", 1 << 20, "chunked", "500000", "", ""},
        {"an error page with a length", "status.tar", 1 << 20, "status", "500", "", "HTTP 500"},
        // Only a final 200 is the image: a redirect with nowhere to go, a
        // part of the image, and an image in an encoding never asked for
        // are not, however whole their bytes.
        {"a redirect without a Location", "moved.tar", 1 << 20, "status", "302", "", "HTTP 302"},
        {"a part of the image, as a range answer", "part.tar", 1 << 20, "status", "206 file", "", "HTTP 206"},
        {"the image compressed, unasked", "gzip.tar", 1 << 20, "gzip", "", "", "encoded as \"gzip\""},
        {"redirected to an error page", "to-missing.tar", 1 << 20, "redirect", "/images/missing.tar", "", "HTTP 404"},
        {"a store that stalls", "stall.tar", 1 << 20, "stall", "200000", "", "stalled"},
        {"an image beyond the cap", "huge.tar", 3 << 20, "", "", "", ""},
        {"an image beyond the cap without a length", "chunked.tar", 3 << 20, "chunked", "", "", ""},
        {"an image the store does not have", "gone.tar", 1 << 20, "", "", "", "HTTP 404"},
        {"an address outside HTTP", "file.tar", 1 << 20, "", "", "file:///etc/hostname", ""},
    };
    service_.setSizeCaps({FirmwareUpdate::SizeCaps().descriptorBytes, 2 << 20});
    const Bytes older = pattern(5000, 1);
    for (const Case& c : cases) {
        download(older, "older.tar");
        put("cloud/images/" + c.name, pattern(c.size, 3));
        if (!c.beside.empty())
            put("cloud/images/" + c.name + "." + c.beside, text(c.value));
        if (c.name == "gone.tar")
            fs::remove(path("cloud/images/gone.tar"));
        offer(c.url.empty() ? imageUrlOnStore(c.name) : c.url);
        const std::size_t progressBefore = recorder_.progress().size();

        runPhase(FirmwareUpdate::kPhaseDownload);
        EXPECT_EQ("error", recorder_.events().back()) << c.what;
        EXPECT_NE(std::string::npos, service_.failure().find(c.cause)) << c.what << ": " << service_.failure();
        EXPECT_EQ(older, read("writable/updKx9Tar")) << c.what;
        for (const std::string& name : names("writable"))
            EXPECT_FALSE(AC2::AtomicFileWriter::isTemporaryName(name)) << c.what << ": " << name;
        const std::vector<int> progress = recorder_.progress();
        EXPECT_TRUE(std::all_of(progress.begin() + static_cast<long>(progressBefore), progress.end(),
                                [](int percent) { return percent < 100; }))
            << c.what;

        const std::size_t events = recorder_.events().size();
        runPhase(FirmwareUpdate::kPhaseUpload);
        EXPECT_EQ(events + 1, recorder_.events().size()) << c.what;
        EXPECT_EQ("error", recorder_.events().back()) << c.what;
        EXPECT_FALSE(exists("unit/updKX9Tar")) << c.what;
    }
    EXPECT_TRUE(linesWith(ftpLog(), "STOR").empty());
    EXPECT_TRUE(reboots().empty());
}

// A store that trickles (40 bytes/s) below the program's speed bound fails
// the check and the download within the bound's window (2 s here instead of
// the program's 20 s, which ends such a transfer within half a minute): the
// stored descriptor and image stay, and nothing is left to send.
TEST_F(FirmwareService, AStoreThatTricklesFailsTheCheckAndTheDownloadWithinTheStallWindow)
{
    const TransferLimits program;
    EXPECT_GE(program.stallBytesPerSecond, 1024);
    EXPECT_LE(program.stallSeconds + 6, 30); // libcurl's speed span is six seconds
    const ShortStallWindow limits;
    startStore();
    startUnit();
    unitAddress_ = unit_->address();
    const Bytes older = pattern(5000, 1);
    download(older, "older.tar");
    const Bytes stored = read("writable/update.xml");
    put("cloud/images/kx9.tar", pattern(1 << 20, 2));
    put("cloud/images/kx9.tar.trickle", text("40"));

    for (const bool check : {true, false}) {
        if (check)
            put("cloud/tl-kx9-update/update.xml.trickle", text("40 100"));
        else
            offer(imageUrlOnStore("kx9.tar"));
        const std::size_t events = recorder_.events().size();
        const auto start = std::chrono::steady_clock::now();
        runPhase(check ? FirmwareUpdate::kPhaseCheck : FirmwareUpdate::kPhaseDownload);
        // 2 s of the window after libcurl's six seconds of speed span, and slack.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(12)) << check;
        EXPECT_EQ(events + 1, recorder_.events().size()) << check;
        EXPECT_EQ("error", recorder_.events().back()) << check;
        EXPECT_NE(std::string::npos, service_.failure().find("stalled")) << service_.failure();
        if (check) {
            EXPECT_EQ(stored, read("writable/update.xml"));
        }
        EXPECT_EQ(older, read("writable/updKx9Tar")) << check;
        fs::remove(path("cloud/tl-kx9-update/update.xml.trickle"));
    }
    runPhase(FirmwareUpdate::kPhaseUpload);
    EXPECT_EQ("error", recorder_.events().back());
    EXPECT_TRUE(linesWith(ftpLog(), "STOR").empty());
    EXPECT_TRUE(reboots().empty());
}

TEST_F(FirmwareService, ADownloadWithoutAnImageAddressEndsInAnError)
{
    startStore();
    publish(descriptor("<Revision Version=\"1.2.0.0\" ImageUrl=\"http://s/b\"/>"));
    unitVersion_ = "1.2.0.0";
    runPhase(FirmwareUpdate::kPhaseCheck); // no update: the address stays empty
    ASSERT_EQ(std::vector<std::string>{"needed no "}, recorder_.events());
    runPhase(FirmwareUpdate::kPhaseDownload);
    EXPECT_EQ((std::vector<std::string>{"needed no ", "error"}), recorder_.events());
    EXPECT_TRUE(recorder_.progress().empty());
    EXPECT_EQ(1u, httpLog().size());
}

TEST_F(FirmwareService, TheUnitThatConfirmedTheWholeImageIsAskedToReboot)
{
    startStore();
    startUnit();
    unitAddress_ = unit_->address();
    const Bytes image = pattern(2 << 20, 11);
    download(image);
    const std::size_t progressBefore = recorder_.progress().size();
    runPhase(FirmwareUpdate::kPhaseUpload);
    EXPECT_EQ(image, read("unit/updKX9Tar"));
    const std::vector<int> all = recorder_.progress();
    const std::vector<int> progress(all.begin() + static_cast<long>(progressBefore), all.end());
    ASSERT_GE(progress.size(), 2u);
    expectProgressThenSuccess(progress, "upload");
    EXPECT_EQ(std::vector<std::string>{"needed yes " + imageUrlOnStore("kx9.tar")}, recorder_.events());
    EXPECT_EQ(std::vector<std::string>{unit_->address()}, reboots());
    EXPECT_EQ("", service_.imageUrl());
    const std::vector<std::string> log = ftpLog();
    EXPECT_EQ(1u, linesWith(log, "STOR updKX9Tar").size());
    EXPECT_EQ(std::vector<std::string>{"received updKX9Tar.kx9part " + std::to_string(image.size())},
              linesWith(log, "received"));
    EXPECT_EQ(std::vector<std::string>{"updKX9Tar"}, unitFiles()); // under its own name only

    // The image went to the unit: a second upload has nothing to send.
    runPhase(FirmwareUpdate::kPhaseUpload);
    EXPECT_EQ("error", recorder_.events().back());
    EXPECT_EQ(1u, linesWith(ftpLog(), "STOR updKX9Tar").size());
    EXPECT_EQ(1u, reboots().size());
}

// The upload keeps its login to the unit from one request to the next; at
// its end that connection is cut, not closed with a QUIT whose reply a
// silent unit never sends (the program's reply bound is 20 s): the reboot is
// asked for at once, and the program's end keeps its bound.
TEST_F(FirmwareService, TheUploadsConnectionIsCutNotClosedWithAFarewell)
{
    using namespace std::chrono_literals;
    startStore();
    startUnit();
    unitAddress_ = unit_->address();
    download(pattern(300000, 4));
    setUnitFaults({"hold QUIT"});
    auto start = std::chrono::steady_clock::now();
    runPhase(FirmwareUpdate::kPhaseUpload);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(std::vector<std::string>{unit_->address()}, reboots());
    EXPECT_EQ(pattern(300000, 4), read("unit/updKX9Tar"));

    // The program ends while the unit holds its verdict.
    download(pattern(300000, 5));
    setUnitFaults({"hold QUIT", "store_hold"});
    service_.startPhase(FirmwareUpdate::kPhaseUpload);
    ASSERT_TRUE(waitFor([&] { return service_.imageBeingChecked(); }));
    start = std::chrono::steady_clock::now();
    EXPECT_TRUE(service_.stopWorkers(1500ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_EQ("error", recorder_.events().back());
    EXPECT_EQ(1u, reboots().size());
    setUnitFaults({});
}

// Every upload the unit has not confirmed whole ends in one network error and
// never in a reboot: the unit keeps the firmware it runs, and the image it
// held before; nothing of the new one stays.
TEST_F(FirmwareService, AnUploadTheUnitDidNotConfirmNeverAsksForTheReboot)
{
    const ShortTransferLimits limits;
    service_.setVerdictSeconds(3);
    startStore();
    startUnit();
    // The unit's verdict waits until the test lets it come.
    const std::string heldVerdict = "store_hold";
    struct Case {
        const char* what;
        std::size_t imageSize;
        std::vector<std::string> faults;
        std::function<void()> meanwhile; // between the download and the upload
        bool olderKept;                  // the unit's older image stays (else it is gone)
    };
    const Bytes otherImage = pattern(1000, 2);
    const Bytes olderOnTheUnit = pattern(7000, 6);
    const Case cases[] = {
        // The verdict is held until every byte has arrived.
        {"every byte taken, then refused", 300000, {heldVerdict, "store_reply 451 Refused."}, {}, true},
        {"refused at once", 300000, {"store_reply 550 No space."}, {}, true},
        // What an earlier upload could not clean up goes first (it may take
        // the room the unit lacks).
        {"refused at its start, with a part an earlier upload left", 300000, {"refuse STOR"},
         [this] { put("unit/updKX9Tar.kx9part", pattern(100000, 4)); }, true},
        // More than the sockets hold, so that the cut shows while sending.
        {"the data connection cut half-way", 16 << 20, {"cut STOR 8388608"}, {}, true},
        // Less: every byte leaves, the unit drops the rest and answers 226;
        // the size it then reports for the file tells.
        {"the data connection cut with all bytes sent", 300000, {"cut STOR 150000"}, {}, true},
        {"the end lost, and the size told by the listing only", 300000, {"store_keep 150000", "unknown SIZE"}, {},
         true},
        {"the end lost, and no size told", 300000, {"store_keep 150000", "refuse SIZE", "list_without_size"}, {}, true},
        {"no size told for the whole image either", 300000, {"unknown SIZE", "list_without_size"}, {}, true},
        // The unit says it renamed the image and still holds the older one
        // under the name: no reboot, and the older image stays.
        {"the rename answered, nothing renamed", 300000, {"pretend RNTO"}, {}, true},
        // More than the sockets hold, so that the stall holds back bytes.
        {"a unit that stalls mid-upload", 16 << 20, {"stall STOR 500000"}, {}, true},
        {"a unit that never gives its verdict", 300000, {"store_delay 30"}, {}, true},
        // Without a rename the image is stored under its name: the older one
        // is overwritten from the first byte, and a cut copy goes.
        {"no rename, and the image under its name cut", 300000, {"refuse RNFR", "cut STOR 150000 updKX9Tar"}, {},
         false},
        {"a unit that cannot be reached", 300000, {}, [this] { unitAddress_ = ServerProcess::candidateAddress(); }, true},
        {"the image gone from the disk", 300000, {}, [this] { fs::remove(path("writable/updKx9Tar")); }, true},
        {"the image replaced", 300000, {}, [&] { put("writable/updKx9Tar", otherImage); }, true},
    };
    for (const Case& c : cases) {
        unitAddress_ = unit_->address();
        setUnitFaults({});
        download(pattern(c.imageSize, 5));
        put("unit/updKX9Tar", olderOnTheUnit);
        setUnitFaults(c.faults);
        if (c.meanwhile)
            c.meanwhile();
        const std::size_t progressBefore = recorder_.progress().size();
        const std::size_t eventsBefore = recorder_.events().size();
        const auto started = std::chrono::steady_clock::now();

        {
            // The image's uploads here all fail: none runs for long unless it stalls.
            const StallLimits stall;
            const std::size_t received = linesWith(ftpLog(), "received ").size();
            service_.startPhase(FirmwareUpdate::kPhaseUpload);
            if (std::find(c.faults.begin(), c.faults.end(), heldVerdict) != c.faults.end()) {
                ASSERT_TRUE(waitFor([&] { return linesWith(ftpLog(), "received ").size() > received; })) << c.what;
                std::vector<std::string> released = c.faults;
                released.erase(std::find(released.begin(), released.end(), heldVerdict));
                setUnitFaults(released);
            }
            service_.joinWorker();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(12)) << c.what;
        const std::vector<std::string> events = recorder_.events();
        EXPECT_EQ(std::vector<std::string>{"error"},
                  std::vector<std::string>(events.begin() + static_cast<long>(eventsBefore), events.end()))
            << c.what;
        const std::vector<int> progress = recorder_.progress();
        EXPECT_TRUE(std::all_of(progress.begin() + static_cast<long>(progressBefore), progress.end(),
                                [](int percent) { return percent < 100; }))
            << c.what;
        EXPECT_TRUE(reboots().empty()) << c.what;
        EXPECT_EQ(c.olderKept ? std::vector<std::string>{"updKX9Tar"} : std::vector<std::string>{}, unitFiles())
            << c.what;
        if (c.olderKept) {
            EXPECT_EQ(olderOnTheUnit, read("unit/updKX9Tar")) << c.what;
        }
    }
    EXPECT_EQ(12u, linesWith(ftpLog(), "STOR updKX9Tar.kx9part").size());
}

// The program ends while the unit, which refused the rename, takes the image
// under its own name (the older image already overwritten): the upload
// deletes the cut image before its worker ends, within the bound. One the
// unit does not let it delete stays recorded, and the next upload to that
// unit deletes it first, whatever becomes of that upload.
TEST_F(FirmwareService, TheProgramsEndLeavesNoCutImageUnderItsName)
{
    using namespace std::chrono_literals;
    startStore();
    startUnit();
    unitAddress_ = unit_->address();
    const UnitCleanUpRecord record = UnitCleanUpRecord::in(path("writable") + "/");
    const std::string folderUrl = "ftp://" + unit_->address() + "/";
    const std::vector<std::string> cutAndPart = {"updKX9Tar", "updKX9Tar.kx9part"};
    for (const CleanUpAnswer& c : kCleanUpAnswers) {
        SCOPED_TRACE(c.what);
        setUnitFaults({});
        download(pattern(300000, 3));
        put("unit/updKX9Tar", pattern(7000, 6));
        const std::vector<std::string> faults = {"refuse RNFR", "stall STOR 100000 updKX9Tar"};
        setUnitFaults(faults);
        const std::size_t eventsBefore = recorder_.events().size();
        const std::size_t logged = ftpLog().size();
        service_.startPhase(FirmwareUpdate::kPhaseUpload);
        const auto storing = [this, logged] {
            const std::vector<std::string> log = ftpLog();
            return std::find(log.begin() + static_cast<long>(std::min(logged, log.size())), log.end(),
                             "STOR updKX9Tar") != log.end();
        };
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!storing() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(storing());
        std::vector<std::string> ending = faults;
        ending.push_back(c.fault);
        setUnitFaults(ending);

        // A shorter bound than the program's own 3 s, to keep the test short.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(service_.stopWorkers(1500ms));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
        const std::vector<std::string> events = recorder_.events();
        EXPECT_EQ(std::vector<std::string>{"error"},
                  std::vector<std::string>(events.begin() + static_cast<long>(eventsBefore), events.end()));
        EXPECT_EQ(c.cleanedAtOnce ? std::vector<std::string>() : cutAndPart, unitFiles());
        EXPECT_EQ(c.cleanedAtOnce ? std::vector<std::string>() : cutAndPart, record.names(folderUrl));

        // The next upload to the unit: refused, but what the record held goes first.
        setUnitFaults({"refuse STOR"});
        runPhase(FirmwareUpdate::kPhaseUpload);
        EXPECT_EQ("error", recorder_.events().back());
        EXPECT_TRUE(unitFiles().empty());
        EXPECT_TRUE(record.names(folderUrl).empty());
    }
    EXPECT_TRUE(reboots().empty());
}

// A unit checks the image before it gives its verdict: that may take far
// longer than any other reply, up to the service's own bound.
TEST_F(FirmwareService, TheUnitsVerdictMayTakeLongerThanAnyOtherReply)
{
    const ShortTransferLimits limits; // 2 s for a reply
    startStore();
    startUnit();
    unitAddress_ = unit_->address();
    struct Case {
        long verdictSeconds;
        bool confirmed;
    };
    for (const Case& c : {Case{10, true}, Case{2, false}}) {
        setUnitFaults({});
        fs::remove(path("unit/updKX9Tar"));
        const Bytes image = pattern(300000, static_cast<unsigned>(c.verdictSeconds));
        download(image);
        setUnitFaults({"store_delay 4"});
        service_.setVerdictSeconds(c.verdictSeconds);
        const std::size_t eventsBefore = recorder_.events().size();
        const std::size_t rebootsBefore = reboots().size();
        runPhase(FirmwareUpdate::kPhaseUpload);
        EXPECT_EQ(c.confirmed ? eventsBefore : eventsBefore + 1, recorder_.events().size()) << c.verdictSeconds;
        EXPECT_EQ(c.confirmed ? rebootsBefore + 1 : rebootsBefore, reboots().size()) << c.verdictSeconds;
        EXPECT_EQ(c.confirmed ? std::vector<std::string>{"updKX9Tar"} : std::vector<std::string>{}, unitFiles())
            << c.verdictSeconds;
        if (c.confirmed) {
            EXPECT_EQ(image, read("unit/updKX9Tar"));
        }
    }
}

// From the moment the last byte of the image has left until the unit's
// verdict comes or the store's connection ends, the link of the login the
// upload serves is held from giving the silent unit up; never before the
// last byte, and released before the phase reports its end, however the
// upload goes on.
TEST_F(FirmwareService, TheUnitsLinkIsHeldWhileItChecksTheImage)
{
    const ShortTransferLimits limits;
    service_.setVerdictSeconds(30);
    startStore();
    startUnit();
    struct Case {
        const char* what;
        std::size_t imageSize;
        std::vector<std::string> faults;
        std::function<void()> whileHeld; // once the hold is taken
        bool held;
        bool confirmed;
    };
    const Case cases[] = {
        {"the verdict comes", 300000, {"store_delay 1"}, {}, true, true},
        {"the verdict refuses the image", 300000, {"store_delay 1", "store_reply 451 Refused."}, {}, true, false},
        {"the service is stopped meanwhile", 300000, {"store_delay 30"},
         [this] { EXPECT_TRUE(service_.stopWorkers(std::chrono::seconds(3))); }, true, false},
        // More than the sockets hold: the last byte never leaves.
        {"the store cut before its last byte", 16 << 20, {"cut STOR 8388608"}, {}, false, false},
        {"the file store gone meanwhile", 300000, {"store_delay 30"}, [this] { unit_->stop(); }, true, false},
    };
    for (const Case& c : cases) {
        unitAddress_ = unit_->address();
        setUnitFaults({});
        download(pattern(c.imageSize, 3));
        setUnitFaults(c.faults);
        {
            const std::lock_guard<std::mutex> lock(holdsMutex_);
            holds_.clear();
        }
        eventsBefore_ = recorder_.events().size();
        progressBefore_ = recorder_.progress().size();
        sizesBefore_ = linesWith(ftpLog(), "SIZE ").size();
        const std::size_t rebootsBefore = reboots().size();
        service_.startPhase(FirmwareUpdate::kPhaseUpload);
        if (c.whileHeld) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (holds().empty() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_FALSE(holds().empty()) << c.what;
            c.whileHeld();
        }
        service_.joinWorker();
        const std::vector<Hold> seen = holds();
        std::vector<std::string> whats;
        for (const Hold& hold : seen)
            whats.push_back(hold.what);
        const std::vector<std::string> heldThenReleased = {"hold " + unitAddress_ + " 41", "release"};
        EXPECT_EQ(c.held ? heldThenReleased : std::vector<std::string>(), whats) << c.what;
        if (c.held && seen.size() == 2 && c.faults.front() == "store_delay 1") {
            // Held through the whole check, which took the unit a second.
            EXPECT_GE(seen[1].at - seen[0].at, std::chrono::milliseconds(950)) << c.what;
        }
        EXPECT_EQ(c.confirmed ? rebootsBefore + 1 : rebootsBefore, reboots().size()) << c.what;
    }
    EXPECT_EQ(std::vector<std::string>{unitAddress_}, reboots()); // in the login of the upload
}

// Nothing the service prints shows the unit's password, the proxy's or one
// in an image address.
TEST_F(FirmwareService, NothingPrintedShowsACredential)
{
    startStore();
    startUnit();
    startProxy("kx9", "proxy-secret");
    useProxy(true, "kx9", "proxy-secret");
    unitAddress_ = unit_->address();
    put("cloud/images/kx9.tar", pattern(100000, 9));
    const std::string url = "http://fetch:url-secret@" + cloud_->hostPort() + "/images/kx9.tar";

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    offer(url);
    runPhase(FirmwareUpdate::kPhaseDownload);
    runPhase(FirmwareUpdate::kPhaseUpload);
    setUnitFaults({"store_reply 451 Refused."});
    offer(url);
    runPhase(FirmwareUpdate::kPhaseDownload);
    runPhase(FirmwareUpdate::kPhaseUpload);
    const std::string printed = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(1u, reboots().size()); // the first upload went through
    EXPECT_EQ("error", recorder_.events().back());
    EXPECT_NE(std::string::npos, printed.find("UPLOAD PHASE STARTS")) << printed;
    for (const char* secret : {"rigtower", "proxy-secret", "url-secret"})
        EXPECT_EQ(std::string::npos, printed.find(secret)) << secret;
    // Nor what a transfer receives: the unit's answer to the size query.
    EXPECT_EQ(std::string::npos, printed.find("Content-Length")) << printed;
}

// A download cut off by the end of the program leaves its temporary file, up
// to the size of an image; the next download of the same file removes it.
TEST_F(FirmwareService, ADownloadStartRemovesWhatAnInterruptedOneLeft)
{
    startStore();
    const std::vector<std::string> leftovers = {".updKx9Tar.kx9tmp-4321-0-0", ".update.xml.kx9tmp-4321-1-0"};
    const std::vector<std::string> others = {".presets.kx9tmp-4321-2-0", "notes", ".updKx9Tar.kx9tmp-4321"};
    for (const std::string& name : leftovers)
        put("writable/" + name, pattern(300000, 1));
    for (const std::string& name : others)
        put("writable/" + name, text("keep"));
    download(pattern(5000, 2));
    for (const std::string& name : leftovers)
        EXPECT_FALSE(exists("writable/" + name)) << name;
    for (const std::string& name : others)
        EXPECT_EQ(text("keep"), read("writable/" + name)) << name;
}

} // namespace

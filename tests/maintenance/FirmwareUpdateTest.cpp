// The firmware service's phases against real peers: http.server as the cloud
// store with the descriptor and the image, pyftpdlib as the unit's file store,
// tinyproxy as the proxy.

#include "wizard/TransferRig.h"

#include "device/AtomicFileWriter.h"
#include "maintenance/FirmwareUpdate.h"
#include "maintenance/FirmwareVersion.h"

#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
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
        service_.setShellHooks({[this] { return unitAddress_; }, [this] { return unitVersion_; },
                                [this] { ++exits_; }});
    }
    ~FirmwareService() override
    {
        service_.joinWorker();
        service_.removeListener(&recorder_);
        service_.setShellHooks({});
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

    static bool monotone(const std::vector<int>& values)
    {
        return std::is_sorted(values.begin(), values.end());
    }

    FirmwareUpdate& service_ = FirmwareUpdate::instance();
    Recorder recorder_;
    std::string unitAddress_;
    std::string unitVersion_;
    std::atomic<int> exits_{0};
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
        {"newest without image", descriptor(a + "<Revision Version=\"2.0.0.0\"/>"), false, "2.0.0.0", ""},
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
    publish(descriptor("<Revision Version=\"1.1.5.0\" ImageUrl=\"http://s/old\"/>"
                       "<Revision Version=\"1.2.0.0\" ImageUrl=\"http://s/new\"/>"));
    struct Case {
        int phase;
        std::string unitVersion;
        std::string event;
    };
    const Case cases[] = {
        {FirmwareUpdate::kPhaseCheck, "1.1.9.9", "needed yes http://s/new"},
        {FirmwareUpdate::kPhaseCheckAfterLogin, "1.1.9.9", "needed yes http://s/new"},
        {FirmwareUpdate::kPhaseCheck, "1.2.0.0", "needed no "},
        {FirmwareUpdate::kPhaseCheckAfterLogin, "1.3.0.0", "needed no "},
        {FirmwareUpdate::kPhaseCheck, "", "needed yes http://s/new"}, // unknown counts as 0.0.0.0
    };
    for (const Case& c : cases) {
        unitVersion_ = c.unitVersion;
        const std::size_t before = recorder_.events().size();
        runPhase(c.phase);
        const std::vector<std::string> events = recorder_.events();
        ASSERT_EQ(before + 1, events.size()) << c.unitVersion;
        EXPECT_EQ(c.event, events.back()) << c.unitVersion;
        EXPECT_EQ(c.event == "needed no " ? "" : "http://s/new", service_.imageUrl()) << c.unitVersion;
    }
    EXPECT_EQ(text(descriptor("<Revision Version=\"1.1.5.0\" ImageUrl=\"http://s/old\"/>"
                              "<Revision Version=\"1.2.0.0\" ImageUrl=\"http://s/new\"/>")),
              read("writable/update.xml"));
    EXPECT_TRUE(recorder_.progress().empty());
    EXPECT_EQ(0, exits_.load());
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
    const std::string stored = descriptor("<Revision Version=\"1.0.0.0\" ImageUrl=\"http://s/a\"/>");
    put("writable/update.xml", text(stored));
    unitVersion_ = "0.5.0.0";

    // Nothing listens where the store should be.
    service_.setCloudHost(ServerProcess::candidateAddress() + ":80");
    runPhase(FirmwareUpdate::kPhaseCheck);
    // The store answers with an error page, with nothing, with no descriptor.
    startStore();
    runPhase(FirmwareUpdate::kPhaseCheck);
    EXPECT_EQ(text(stored), read("writable/update.xml"));
    publish("");
    runPhase(FirmwareUpdate::kPhaseCheck);
    EXPECT_EQ(text(stored), read("writable/update.xml"));
    publish("<xml><config><Vendor/></config></xml>");
    runPhase(FirmwareUpdate::kPhaseCheckAfterLogin);

    EXPECT_EQ(std::vector<std::string>(4, "error"), recorder_.events());
    EXPECT_EQ("", service_.imageUrl());
    for (const std::string& name : names("writable"))
        EXPECT_FALSE(AC2::AtomicFileWriter::isTemporaryName(name)) << name;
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
    EXPECT_TRUE(monotone(progress));
    EXPECT_EQ(100, progress.back());
    EXPECT_GE(progress.front(), 0);
    EXPECT_EQ(1u, recorder_.events().size()); // no further call than the progress
}

TEST_F(FirmwareService, InterruptedDownloadKeepsTheOldImage)
{
    startStore();
    const Bytes image = pattern(1 << 20, 3);
    put("cloud/images/kx9.tar", image);
    put("cloud/images/kx9.tar.cut", text("400000"));
    const Bytes older = pattern(5000, 1);
    put("writable/updKx9Tar", older);
    publish(descriptor("<Revision Version=\"1.2.0.0\" ImageUrl=\"" + imageUrlOnStore("kx9.tar") + "\"/>"));
    unitVersion_ = "1.0.0.0";
    runPhase(FirmwareUpdate::kPhaseCheck);

    runPhase(FirmwareUpdate::kPhaseDownload);
    EXPECT_EQ("error", recorder_.events().back());
    EXPECT_EQ(older, read("writable/updKx9Tar"));
    for (const std::string& name : names("writable"))
        EXPECT_FALSE(AC2::AtomicFileWriter::isTemporaryName(name)) << name;
    const std::vector<int> progress = recorder_.progress();
    EXPECT_TRUE(monotone(progress));
    EXPECT_TRUE(progress.empty() || progress.back() < 100);

    // An image address the store does not know is a network error too.
    fs::remove(path("cloud/images/kx9.tar"));
    runPhase(FirmwareUpdate::kPhaseDownload);
    EXPECT_EQ("error", recorder_.events().back());
    EXPECT_EQ(older, read("writable/updKx9Tar"));
}

TEST_F(FirmwareService, DownloadWithoutAnImageAddressDoesNothing)
{
    startStore();
    publish(descriptor("<Revision Version=\"1.2.0.0\" ImageUrl=\"http://s/b\"/>"));
    unitVersion_ = "1.2.0.0";
    runPhase(FirmwareUpdate::kPhaseCheck); // no update: the address stays empty
    ASSERT_EQ(std::vector<std::string>{"needed no "}, recorder_.events());
    runPhase(FirmwareUpdate::kPhaseDownload);
    EXPECT_EQ(1u, recorder_.events().size());
    EXPECT_TRUE(recorder_.progress().empty());
    EXPECT_EQ(1u, httpLog().size());
}

TEST_F(FirmwareService, UploadSendsTheImageToTheUnitAndAlwaysEndsWithTheReboot)
{
    startUnit();
    unitAddress_ = unit_->address();
    const Bytes image = pattern(2 << 20, 11);
    put("writable/updKx9Tar", image);
    runPhase(FirmwareUpdate::kPhaseUpload);
    EXPECT_EQ(image, read("unit/updKX9Tar"));
    const std::vector<int> progress = recorder_.progress();
    ASSERT_GE(progress.size(), 2u);
    EXPECT_TRUE(monotone(progress));
    EXPECT_EQ(100, progress.back());
    EXPECT_TRUE(recorder_.events().empty());
    EXPECT_EQ(1, exits_.load());
    EXPECT_EQ("", service_.imageUrl());
    EXPECT_EQ(1u, linesWith(ftpLog(), "STOR updKX9Tar").size());

    // An empty image: no progress on the way, 100 at the end.
    put("writable/updKx9Tar", {});
    runPhase(FirmwareUpdate::kPhaseUpload);
    EXPECT_EQ(Bytes(), read("unit/updKX9Tar"));
    EXPECT_EQ(progress.size() + 1, recorder_.progress().size());
    EXPECT_EQ(100, recorder_.progress().back());
    EXPECT_EQ(2, exits_.load());

    // A unit that cannot be reached: a network error, and still the reboot.
    unit_->stop();
    put("writable/updKx9Tar", image);
    runPhase(FirmwareUpdate::kPhaseUpload);
    EXPECT_EQ(std::vector<std::string>{"error"}, recorder_.events());
    EXPECT_EQ(3, exits_.load());

    // No image at all: nothing is reported, the exit action still runs.
    fs::remove(path("writable/updKx9Tar"));
    runPhase(FirmwareUpdate::kPhaseUpload);
    EXPECT_EQ(std::vector<std::string>{"error"}, recorder_.events());
    EXPECT_EQ(4, exits_.load());
}

} // namespace

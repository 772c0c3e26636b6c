// A binding's subscription object: it pairs registrations at the handle with
// its own marks and withdraws everything when it goes.

#include "device/AC2Exception.h"
#include "device/GuiSVCallback.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Crossroads;

namespace {

// Records the registration calls a GuiSVCallback makes.
class RecordingSV : public GuiSV {
public:
    // The log is held by reference and written even in the destructor, so a test must declare it
    // before the binding that may own this handle.
    explicit RecordingSV(std::vector<std::string>& calls, int flags = 0) : GuiSV(NetPath(), flags), calls_(calls) {}
    // Put in the log so that a test can see the order at the end: removals have to come before
    // this entry, while the handle still exists.
    ~RecordingSV() override { calls_.push_back("destroyed"); }

    void addCallback(const SVCallback* cb, SV_ASPECT_TYPE aspect, int requestFlags) override
    {
        calls_.push_back("add " + std::to_string(aspect));
        last = cb;
        lastRequestFlags = requestFlags;
    }
    void removeCallback(const SVCallback* cb, SV_ASPECT_TYPE aspect) override
    {
        calls_.push_back("remove " + std::to_string(aspect));
        // A removal can arrive with no registration before it, as when an aspect was never
        // subscribed; there is then no address to compare.
        if (last != nullptr) {
            EXPECT_EQ(last, cb); // the very address that was registered
        }
    }
    // These overrides do nothing and log nothing, so the recorded list holds registrations,
    // removals and the destruction and can be compared as a whole.
    void getEnumList(std::vector<std::string>&) const override {}
    void get(SV_ASPECT_TYPE) override {}
    void asyncGet(SV_ASPECT_TYPE) override {}
    AC2::ZolValue getValue(SV_ASPECT_TYPE) const override { return AC2::ZolValue(); }
    bool isValid(SV_ASPECT_TYPE) const override { return false; }
    void set(SV_ASPECT_TYPE, const AC2::ZolValue&) override {}
    void bump(SV_ASPECT_TYPE, const AC2::ZolValue&) override {}
    void getPlain() override {}
    void lock() override {}
    void unlock() override {}
    int rawType() const override { return 11; }
    void setRawType(int) override {}
    void subscribe(SV_ASPECT_TYPE, bool) override {}
    bool unsubscribeAll() override { return true; }
    void unsubscribe(SV_ASPECT_TYPE, bool) override {}
    void resubscribe() override {}

    const SVCallback* last = nullptr;
    int lastRequestFlags = -1;

private:
    std::vector<std::string>& calls_;
};

using Calls = std::vector<std::string>;

void noop(const GuiSV&, SV_ASPECT_TYPE) {}

TEST(GuiSVCallback, SourceIsNullUntilBound)
{
    Calls calls;
    GuiSVCallback binding;
    EXPECT_EQ(nullptr, binding.source());
    auto sv = std::make_shared<RecordingSV>(calls);
    binding.bind(sv, noop);
    EXPECT_EQ(sv.get(), binding.source());
    EXPECT_TRUE(calls.empty()); // binding registers nothing
}

TEST(GuiSVCallback, DestructionWithdrawsExactlyItsRegistrationsThenReleasesTheHandle)
{
    Calls calls;
    {
        GuiSVCallback binding;
        // The binding becomes the only owner of the handle, so leaving the scope must destroy both
        // before the list is checked.
        binding.bind(std::make_shared<RecordingSV>(calls), noop);
        binding.subscribe(SV_ASPECT_ENABLED);
        binding.subscribe(SV_ASPECT_UNITS);
        binding.subscribe(SV_ASPECT_UNITS); // marked once
        EXPECT_TRUE(binding.isSubscribed(SV_ASPECT_UNITS));
    }
    // The two registrations of aspect 1 need one removal, since a mark is either set or not.
    // Removals run in ascending aspect order, 1 before 6, although 6 was registered first.
    EXPECT_EQ((Calls{"add 6", "add 1", "add 1", "remove 1", "remove 6", "destroyed"}), calls);
}

// The handle keeps its first requester's flags; each registration tells it
// what its own binding asked for.
TEST(GuiSVCallback, RegistrationsCarryTheFlagsTheirBindingAskedFor)
{
    Calls calls;
    const auto polledOnly = std::make_shared<RecordingSV>(calls, SV_FLAG_POLL);
    GuiSVCallback binding;
    binding.bind(polledOnly, noop, SV_FLAG_POLL | SV_FLAG_POLL_ON_SUBSCRIBE);
    binding.subscribe(SV_ASPECT_PERCENT);
    EXPECT_EQ(SV_FLAG_POLL | SV_FLAG_POLL_ON_SUBSCRIBE, polledOnly->lastRequestFlags);

    binding.bind(polledOnly, noop); // bound again without flags: the handle's own from now on
    binding.subscribe(SV_ASPECT_UNITS);
    // Without flags the binding falls back on those the handle was made with, here SV_FLAG_POLL,
    // and not on 0 or the pair given to the earlier bind.
    EXPECT_EQ(SV_FLAG_POLL, polledOnly->lastRequestFlags);
}

TEST(GuiSVCallback, UnsubscribingAnUnsubscribedAspectStillAsksTheHandle)
{
    Calls calls;
    GuiSVCallback binding;
    binding.bind(std::make_shared<RecordingSV>(calls), noop);
    binding.unsubscribe(SV_ASPECT_PERCENT);
    EXPECT_FALSE(binding.isSubscribed(SV_ASPECT_PERCENT));
    // The removal of aspect 2 reaches the handle although no mark was set; the mark does not
    // filter the call.
    EXPECT_EQ(Calls{"remove 2"}, calls);
}

TEST(GuiSVCallback, AspectOutsideTheRangeIsRefusedBeforeAnythingIsRegistered)
{
    Calls calls;
    GuiSVCallback binding;
    binding.bind(std::make_shared<RecordingSV>(calls), noop);
    // Valid aspects run from 0 to 9: 10 is the first above and -1 lies below, which a check of the
    // upper bound alone could let through.
    for (const int aspect : {10, 11, -1}) {
        EXPECT_THROW(binding.subscribe(static_cast<SV_ASPECT_TYPE>(aspect)), std::out_of_range);
        EXPECT_THROW(binding.unsubscribe(static_cast<SV_ASPECT_TYPE>(aspect)), std::out_of_range);
    }
    EXPECT_TRUE(calls.empty());
}

TEST(GuiSVCallback, SubscribingWithoutASourceIsAnError)
{
    GuiSVCallback binding;
    EXPECT_THROW(binding.subscribe(SV_ASPECT_UNITS), AC2::AC2Exception);
    binding.unsubscribe(SV_ASPECT_UNITS); // nothing to withdraw
    EXPECT_FALSE(binding.isSubscribed(SV_ASPECT_UNITS));
}

TEST(GuiSVCallback, RebindingWithdrawsFromTheEarlierHandle)
{
    Calls first;
    Calls second;
    GuiSVCallback binding;
    binding.bind(std::make_shared<RecordingSV>(first), noop);
    binding.subscribe(SV_ASPECT_UNITS);
    binding.bind(std::make_shared<RecordingSV>(second), noop);
    EXPECT_EQ((Calls{"add 1", "remove 1", "destroyed"}), first);
    // Marks belong to the handle they were made at: the new one starts with none, and the caller
    // has to subscribe again.
    EXPECT_FALSE(binding.isSubscribed(SV_ASPECT_UNITS));
    EXPECT_TRUE(second.empty());
}

TEST(GuiSVCallback, EmptyCallbackIsWithdrawnToo)
{
    Calls calls;
    {
        GuiSVCallback binding;
        // Withdrawal has to follow the marks and not whether the callback can be called; otherwise
        // the handle would keep a pointer to a callback that is gone.
        binding.bind(std::make_shared<RecordingSV>(calls), SVCallback());
        binding.subscribe(SV_ASPECT_UNITS);
    }
    EXPECT_EQ((Calls{"add 1", "remove 1", "destroyed"}), calls);
}

} // namespace

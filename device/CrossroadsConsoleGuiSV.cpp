/*
 * Turns requests on a state variable into command lines for its console link and keeps, per
 * aspect, the last value and the marks of what is under way. Registrations drive the traffic:
 * addCallback leads to subscribe and removeCallback to unsubscribe. On a polling handle, subscribe
 * starts a chain in which asyncGet asks and pollAgain asks again after the answer, at once or
 * through resumePoll in a later frame. Operations that queue a line hold a Guard, and nested ones
 * take their own. After a lost connection resetHandle has to clear the marks before resubscribe
 * runs.
 */
#include "device/CrossroadsConsoleGuiSV.h"

#include "device/AC2Exception.h"
#include "device/ControllerManager.h"
#include "device/CrossroadsConsoleDevice.h"

#include <algorithm>
#include <mutex>

namespace Crossroads {

namespace {

std::string_view commandSuffix(int aspect)
{
    switch (aspect) {
    case SV_ASPECT_UNITS: return "\\f";
    case SV_ASPECT_PERCENT: return "\\%";
    case SV_ASPECT_RAW: return "\\r";
    case SV_ASPECT_ALL: return "\\*";
    case SV_ASPECT_ENUM: return "\\EN";
    case SV_ASPECT_ENABLED:
    case SV_ASPECT_AVAILABLE: return "\\Enabled";
    case SV_ASPECT_STEP: return "\\step";
    default: return "\\$"; // text, plain, and any number outside 0 to 9
    }
}

// Relies on the numbering of the enum: 0 to 4 are polled, while the enumeration list and
// everything above it never join a poll chain.
bool polledAspect(int aspect) { return aspect >= SV_ASPECT_STRING && aspect <= SV_ASPECT_ALL; }

// For these aspects subscribe and unsubscribe queue no line.
bool localAspect(int aspect)
{
    return aspect == SV_ASPECT_ENABLED || aspect == SV_ASPECT_AVAILABLE || aspect == SV_ASPECT_STEP;
}

// A binding that asked with these flags expects values without asking for
// each one itself: it subscribes, or it polls on subscribing.
bool wantsValuesUnasked(int requestFlags)
{
    // Flags 0 and 3 give true, 1 alone gives false: such a binding sends its own requests.
    return (requestFlags & SV_FLAG_POLL) == 0 || (requestFlags & SV_FLAG_POLL_ON_SUBSCRIBE) != 0;
}

} // namespace

// Holds the link and the manager's lock for one handle operation. Without a
// link (it was forgotten) nothing is locked and nothing can be queued.
class CrossroadsConsoleGuiSV::Guard {
public:
    // The shared pointer keeps the link alive until the operation ends. The mutex is recursive
    // because operations nest: addCallback calls subscribe, which may call asyncGet, and each
    // builds its own Guard.
    explicit Guard(const CrossroadsConsoleGuiSV& handle) : device_(handle.device_.lock())
    {
        if (device_ != nullptr)
            lock_ = std::unique_lock<std::recursive_mutex>(device_->manager()->mutex());
    }
    CrossroadsConsoleDevice* device() const { return device_.get(); }

private:
    std::shared_ptr<CrossroadsConsoleDevice> device_;
    // Declared after device_ and so destroyed first: the mutex is released before what may be the
    // last reference to the link goes.
    std::unique_lock<std::recursive_mutex> lock_;
};

CrossroadsConsoleGuiSV::CrossroadsConsoleGuiSV(std::weak_ptr<CrossroadsConsoleDevice> device, const NetPath& path,
                                               int flags)
    : GuiSV(path, flags), device_(std::move(device))
{
    // The records start with typed values, so getValue has something to return before the first
    // answer; isValid tells whether a value counts. The two flags start as UByte 0, so setting
    // them to false on a new handle notifies nobody.
    records_[SV_ASPECT_STRING].value = records_[SV_ASPECT_STRING].parkedValue = AC2::ZolValue(std::string());
    records_[8].value = records_[8].parkedValue = AC2::ZolValue(std::string()); // aspect 9
    records_[SV_ASPECT_UNITS].value = records_[SV_ASPECT_UNITS].parkedValue = AC2::ZolValue(0.0);
    for (const int aspect : {SV_ASPECT_PERCENT, SV_ASPECT_ENABLED, SV_ASPECT_AVAILABLE})
        records_[aspect].value = records_[aspect].parkedValue = AC2::ZolValue(static_cast<unsigned char>(0));
    // Built from path_, whose node the base constructor has cleared, and not from the argument.
    path_.toText(pathText_, false, false);
}

CrossroadsConsoleGuiSV::~CrossroadsConsoleGuiSV()
{
    try {
        unsubscribeAll();
    } catch (...) {
        // Nothing a destructor could do about a line that cannot be queued.
    }
}

AspectRecord& CrossroadsConsoleGuiSV::sharedStepRecord()
{
    static AspectRecord record;
    return record;
}

// Maps an aspect to its record: 0 to 7 by index, 9 to index 8, and 8 to the record shared by all
// handles. Any other number, such as -1 or 12, lands on the text record, matching the default
// suffix of commandSuffix.
AspectRecord& CrossroadsConsoleGuiSV::record(int aspect)
{
    if (aspect == SV_ASPECT_STEP)
        return sharedStepRecord();
    if (aspect == SV_ASPECT_PLAIN)
        return records_[8];
    if (aspect < 0 || aspect > SV_ASPECT_PLAIN)
        return records_[SV_ASPECT_STRING];
    return records_[static_cast<std::size_t>(aspect)];
}

const AspectRecord& CrossroadsConsoleGuiSV::record(int aspect) const
{
    // The cast only reuses the mapping above, which changes nothing in the handle.
    return const_cast<CrossroadsConsoleGuiSV*>(this)->record(aspect);
}

void CrossroadsConsoleGuiSV::queue(const Guard& guard, const char* word, std::string_view suffix,
                                   const std::string* value, bool unique) const
{
    if (guard.device() != nullptr)
        guard.device()->queueCommand(word, pathText_, suffix, value, unique);
}

void CrossroadsConsoleGuiSV::noteRequest(const Guard& guard, int aspect, bool subscribe) const
{
    if (guard.device() != nullptr)
        guard.device()->noteSubscriptionRequest(path_, aspect, subscribe);
}

bool CrossroadsConsoleGuiSV::holdsSubscription() const
{
    // The step aspect takes no part, since its record lives outside this array.
    return std::any_of(records_.begin(), records_.end(), [](const AspectRecord& r) { return r.subscribed; });
}

bool CrossroadsConsoleGuiSV::hasCallbackFor(int aspect) const
{
    return std::any_of(callbacks_.begin(), callbacks_.end(),
                       [aspect](const CallbackEntry& entry) { return entry.aspect == aspect; });
}

// The handle's own flag settles it for every aspect; otherwise one registration of this aspect
// that wants values unasked is enough.
bool CrossroadsConsoleGuiSV::pollsOnSubscribe(int aspect) const
{
    if ((flags_ & SV_FLAG_POLL_ON_SUBSCRIBE) != 0)
        return true;
    return std::any_of(callbacks_.begin(), callbacks_.end(), [aspect](const CallbackEntry& entry) {
        return entry.aspect == aspect && wantsValuesUnasked(entry.requestFlags);
    });
}

bool CrossroadsConsoleGuiSV::isRegistered(const CallbackEntry& entry) const
{
    // The request flags are not compared: registering the same callback and aspect again with
    // other flags keeps the first entry and its flags.
    return std::any_of(callbacks_.begin(), callbacks_.end(), [&entry](const CallbackEntry& e) {
        return e.aspect == entry.aspect && e.callback == entry.callback;
    });
}

// ---- callbacks ---------------------------------------------------------------

void CrossroadsConsoleGuiSV::addCallback(const SVCallback* callback, SV_ASPECT_TYPE aspect, int requestFlags)
{
    const Guard guard(*this);
    const CallbackEntry entry{aspect, callback, requestFlags};
    if (isRegistered(entry))
        return;
    // Stored before subscribing, because on a polling handle pollsOnSubscribe searches the
    // registrations and must find this one.
    callbacks_.push_back(entry);
    // One "\*" subscription serves several aspects: callbacks for units and then percent on a
    // subscribing, non-text handle queue a single "sub", since the second call finds the mark set.
    subscribe(servesWithAll(aspect) ? SV_ASPECT_ALL : aspect, false);
}

void CrossroadsConsoleGuiSV::removeCallback(const SVCallback* callback, SV_ASPECT_TYPE aspect)
{
    const Guard guard(*this);
    const auto it = std::find_if(callbacks_.begin(), callbacks_.end(), [&](const CallbackEntry& e) {
        return e.aspect == aspect && e.callback == callback;
    });
    if (it != callbacks_.end())
        callbacks_.erase(it);
    if (!hasCallbackFor(aspect)) {
        // An aspect served through "\*" carries no mark of its own, so this call returns early for
        // it; the shared subscription is dropped below with the last registration.
        unsubscribe(aspect, false);
    } else if (pollMode() && polledAspect(aspect) && !pollsOnSubscribe(aspect)) {
        // The registrations left ask for their readings themselves: the poll
        // chain ends with the answer on its way.
        record(aspect).subscribed = false;
    }
    if (callbacks_.empty() && !textHandle())
        unsubscribe(SV_ASPECT_ALL, false);
}

void CrossroadsConsoleGuiSV::notify(SV_ASPECT_TYPE aspect, SV_ASPECT_TYPE reported)
{
    // A callback may cause another notify, so each nesting level needs its own copy. The deque
    // matters: growing it at the end leaves the outer levels' vectors in place, and their loops
    // still hold references to them.
    if (notifyCopies_.size() <= notifyDepth_)
        notifyCopies_.emplace_back();
    std::vector<CallbackEntry>& walk = notifyCopies_[notifyDepth_];
    walk.assign(callbacks_.begin(), callbacks_.end());
    // Restores the depth even when a callback throws; otherwise later calls would go on using ever
    // deeper copies.
    struct Depth {
        std::size_t& depth;
        explicit Depth(std::size_t& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } const depth(notifyDepth_);

    const bool everyone = aspect == SV_ASPECT_ENABLED || aspect == SV_ASPECT_AVAILABLE;
    for (const CallbackEntry& entry : walk) {
        if (!everyone && entry.aspect != aspect)
            continue;
        // A callback earlier in this walk may have removed this one, and its
        // owner may be gone with it.
        if (!isRegistered(entry))
            continue;
        (*entry.callback)(*this, reported);
    }
}

// Indexes records_ directly, so it is meant for aspects 6 and 7 only; 8 would reach the record of
// aspect 9.
void CrossroadsConsoleGuiSV::setFlag(SV_ASPECT_TYPE aspect, bool on)
{
    AC2::ZolValue& value = records_[static_cast<std::size_t>(aspect)].value;
    const auto flag = static_cast<unsigned char>(on ? 1 : 0);
    if (value.typeCode() == AC2::ZolType::UByte && value.getUByte() == flag)
        return;
    // Stored before notifying, so a callback that calls getValue sees the new flag.
    value.setUByte(flag);
    notify(aspect, aspect);
}

void CrossroadsConsoleGuiSV::setEnabledFlag(bool enabled)
{
    setFlag(SV_ASPECT_ENABLED, enabled);
}

void CrossroadsConsoleGuiSV::setAvailableFlag(bool available)
{
    setFlag(SV_ASPECT_AVAILABLE, available);
}

void CrossroadsConsoleGuiSV::resetHandle()
{
    // Leaves out 6 and 7, which go through their setters below so that callbacks hear of a change,
    // and 8, whose record belongs to other handles too. The values themselves stay.
    for (const int aspect : {0, 1, 2, 3, 4, 5, 9}) {
        AspectRecord& r = record(aspect);
        r.setInFlight = r.asyncGetInFlight = r.hasParked = r.subscribed = r.valid = false;
    }
    // Comes after the loop, so callbacks run from here already find the marks cleared.
    setEnabledFlag(false);
    setAvailableFlag(false);
}

void CrossroadsConsoleGuiSV::replaceEnumList(std::vector<std::string>& entries)
{
    // A null list means that none has arrived yet, which getEnumList relies on to leave its output
    // alone.
    if (enumList_ == nullptr)
        enumList_ = std::make_unique<std::vector<std::string>>();
    enumList_->swap(entries);
}

void CrossroadsConsoleGuiSV::getEnumList(std::vector<std::string>& out) const
{
    if (enumList_ != nullptr)
        out = *enumList_;
}

// ---- requests ----------------------------------------------------------------

void CrossroadsConsoleGuiSV::get(SV_ASPECT_TYPE aspect)
{
    const Guard guard(*this);
    // Sets no mark, so repeated calls each hand a line to the link, unlike asyncGet.
    queue(guard, aspect == SV_ASPECT_ENUM ? "lc" : "get", commandSuffix(aspect), nullptr, false);
}

void CrossroadsConsoleGuiSV::asyncGet(SV_ASPECT_TYPE aspect)
{
    const Guard guard(*this);
    AspectRecord& r = record(aspect);
    if (r.asyncGetInFlight)
        return;
    // Queued before the mark is set: if queueing throws, the aspect is not left waiting for an
    // answer that cannot come.
    queue(guard, "asyncget", commandSuffix(aspect), nullptr, true);
    r.asyncGetInFlight = true;
    if (guard.device() != nullptr)
        r.askedInFrame = guard.device()->manager()->frame();
}

void CrossroadsConsoleGuiSV::pollAgain(SV_ASPECT_TYPE aspect)
{
    const Guard guard(*this);
    AspectRecord& r = record(aspect);
    // This is where a chain ends: once unsubscribe or removeCallback has cleared the mark, the
    // next answer asks for nothing more.
    if (!pollMode() || !polledAspect(aspect) || !r.subscribed || guard.device() == nullptr)
        return;
    ControllerManager* const manager = guard.device()->manager();
    // Asked in frame 7 and answered in frame 7, the next request is deferred; answered in frame 8,
    // it goes out at once and askedInFrame becomes 8.
    if (r.askedInFrame == manager->frame()) {
        // On loopback (or behind a busy frame) the answer can come while the
        // frame still dispatches: asking at once would poll as fast as the
        // link turns round.
        if (!r.pollWaits) {
            r.pollWaits = true;
            // weak_from_this is empty unless a shared_ptr owns the handle, so polling handles have
            // to be created as shared.
            manager->deferPoll(weak_from_this(), aspect);
        }
        return;
    }
    // The answer's handling must have cleared asyncGetInFlight by now, or asyncGet returns without
    // asking and the chain stops.
    asyncGet(aspect);
}

void CrossroadsConsoleGuiSV::resumePoll(SV_ASPECT_TYPE aspect)
{
    {
        const Guard guard(*this);
        // Cleared first so that pollAgain can defer again. It also repeats its checks, as the
        // subscription may have ended during the wait.
        record(aspect).pollWaits = false;
    }
    pollAgain(aspect);
}

AC2::ZolValue CrossroadsConsoleGuiSV::getValue(SV_ASPECT_TYPE aspect) const
{
    const Guard guard(*this);
    return record(aspect).value;
}

bool CrossroadsConsoleGuiSV::isValid(SV_ASPECT_TYPE aspect) const
{
    const Guard guard(*this);
    return record(aspect).valid;
}

// Keeps one "set" in flight per aspect and parks only the latest value behind it: with 1 in
// flight, setting 2 and then 3 leaves 3 parked and 2 is dropped.
void CrossroadsConsoleGuiSV::set(SV_ASPECT_TYPE aspect, const AC2::ZolValue& value)
{
    const Guard guard(*this);
    AspectRecord& r = record(aspect);
    const std::string text = value.toText();
    if (r.setInFlight) {
        // Checked now, while the caller can still hear about it.
        CrossroadsConsoleDevice::checkValueField(text);
        r.parkedValue = value;
        r.hasParked = true;
        return;
    }
    queue(guard, "set", commandSuffix(aspect), &text, false);
    r.setInFlight = true;
    // A value can still be parked here, because unsubscribe clears setInFlight but not hasParked.
    // It is older than the one just queued and must not follow it.
    r.hasParked = false;
}

void CrossroadsConsoleGuiSV::bump(SV_ASPECT_TYPE aspect, const AC2::ZolValue& value)
{
    const Guard guard(*this);
    const std::string text = value.toText();
    // Nothing is parked or replaced here: each bump hands over its own line, even while a "set" is
    // in flight.
    queue(guard, "bump", commandSuffix(aspect), &text, false);
}

void CrossroadsConsoleGuiSV::getPlain()
{
    const Guard guard(*this);
    // The empty suffix leaves the bare path on the line.
    queue(guard, "get", std::string_view(), nullptr, true);
}

void CrossroadsConsoleGuiSV::lock()
{
    const Guard guard(*this);
    queue(guard, "lock", std::string_view(), nullptr, false);
}

void CrossroadsConsoleGuiSV::unlock()
{
    const Guard guard(*this);
    queue(guard, "unlock", std::string_view(), nullptr, false);
}

int CrossroadsConsoleGuiSV::rawType() const
{
    return records_[SV_ASPECT_RAW].value.typeCode();
}

void CrossroadsConsoleGuiSV::setRawType(int typeCode)
{
    // The range is tested before the cast, since a negative code would turn into a huge unsigned
    // number. A refused code leaves the raw value as it was.
    if (typeCode < 0 || typeCode > 255 || !AC2::ZolType::isType(static_cast<unsigned>(typeCode)))
        throw AC2::ZolValueTypeException();
    // Changing to or from String also changes textHandle, and with it whether later registrations
    // share "\*" or subscribe aspect by aspect.
    records_[SV_ASPECT_RAW].value = AC2::ZolValue(static_cast<AC2::ZolType::Code>(typeCode));
}

// ---- subscriptions -----------------------------------------------------------

void CrossroadsConsoleGuiSV::subscribe(SV_ASPECT_TYPE aspect, bool force)
{
    const Guard guard(*this);
    AspectRecord& r = record(aspect);
    if (pollMode() && polledAspect(aspect)) {
        if (pollsOnSubscribe(aspect) && (force || !r.subscribed)) {
            // Marked before asking, because pollAgain continues the chain only for a subscribed
            // aspect. When no one wants unasked values, the aspect stays unmarked and nothing is
            // sent.
            r.subscribed = true;
            if (guard.device() != nullptr)
                guard.device()->reservePollRoom();
            asyncGet(aspect);
        }
        return;
    }
    if (!force && r.subscribed)
        return;
    // Returns before the mark is set, which also keeps the shared step record from looking
    // subscribed to every handle.
    if (localAspect(aspect))
        return;
    if (aspect == SV_ASPECT_ENUM) {
        // The list is requested, not subscribed: the mark only stops a second unforced request,
        // and unsubscribe has no "unsub" to send for it.
        queue(guard, "lc", commandSuffix(aspect), nullptr, false);
    } else {
        queue(guard, "sub", commandSuffix(aspect), nullptr, false);
        noteRequest(guard, aspect, true);
    }
    r.subscribed = true;
}

void CrossroadsConsoleGuiSV::unsubscribe(SV_ASPECT_TYPE aspect, bool force)
{
    const Guard guard(*this);
    AspectRecord& r = record(aspect);
    if (!force && !r.subscribed)
        return;
    if (!pollMode() && aspect != SV_ASPECT_ENUM && !localAspect(aspect)) {
        queue(guard, "unsub", commandSuffix(aspect), nullptr, false);
        noteRequest(guard, aspect, false);
    }
    // With setInFlight cleared, the next set is queued at once instead of being parked behind an
    // answer.
    r.subscribed = r.setInFlight = false;
    // A polled reading on its way still comes, and its answer clears the
    // mark: asking again before it (a binding that goes and comes back)
    // would put two readings in flight, and each answer would keep a chain
    // of its own going.
    if (!pollMode() || !polledAspect(aspect))
        r.asyncGetInFlight = false;
}

bool CrossroadsConsoleGuiSV::unsubscribeAll()
{
    const Guard guard(*this);
    if (!pollMode() && !textHandle()) {
        unsubscribe(SV_ASPECT_ALL, false);
    } else {
        // Unforced, so aspects without a mark are passed over and queue nothing.
        for (int aspect = 0; aspect < kAspectCount; ++aspect)
            unsubscribe(static_cast<SV_ASPECT_TYPE>(aspect), false);
    }
    return true;
}

void CrossroadsConsoleGuiSV::resubscribe()
{
    const Guard guard(*this);
    if (!pollMode() && !textHandle()) {
        // Forced, so "\*" is requested again whatever the mark says and even without a callback.
        subscribe(SV_ASPECT_ALL, true);
        if (hasCallbackFor(SV_ASPECT_ENUM))
            subscribe(SV_ASPECT_ENUM, true);
        return;
    }
    for (int aspect = 0; aspect < kAspectCount; ++aspect) {
        // On a polling handle a reading still marked in flight would make asyncGet return and no
        // chain would start, hence the need for resetHandle beforehand.
        if (hasCallbackFor(aspect))
            subscribe(static_cast<SV_ASPECT_TYPE>(aspect), true);
    }
}

} // namespace Crossroads

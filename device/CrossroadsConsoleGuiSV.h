#pragma once

#include "device/AspectRecord.h"
#include "device/GuiSV.h"

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Crossroads {

class CrossroadsConsoleDevice;

// The handle of a state variable on a unit reached through a console link.
// It holds the link weakly: once the link is gone every operation that would
// send a line does nothing, and the values stay readable.
//
// Polling keeps the unit's load to what the screen can show: one reading of
// an aspect in flight at a time, and a poll chain (the next "asyncget" after
// each answer) asks at most once per frame of the controller manager's poll;
// an answer dispatched in the frame of the last request asks again at the
// start of the next frame.
class CrossroadsConsoleGuiSV : public GuiSV, public std::enable_shared_from_this<CrossroadsConsoleGuiSV> {
public:
    CrossroadsConsoleGuiSV(std::weak_ptr<CrossroadsConsoleDevice> device, const NetPath& path, int flags);
    // Unsubscribes, so that the unit stops pushing values for it.
    ~CrossroadsConsoleGuiSV() override;

    using GuiSV::addCallback;
    void addCallback(const SVCallback* callback, SV_ASPECT_TYPE aspect, int requestFlags) override;
    void removeCallback(const SVCallback* callback, SV_ASPECT_TYPE aspect) override;
    void getEnumList(std::vector<std::string>& out) const override;
    void get(SV_ASPECT_TYPE aspect) override;
    void asyncGet(SV_ASPECT_TYPE aspect) override;
    AC2::ZolValue getValue(SV_ASPECT_TYPE aspect) const override;
    bool isValid(SV_ASPECT_TYPE aspect) const override;
    void set(SV_ASPECT_TYPE aspect, const AC2::ZolValue& value) override;
    void bump(SV_ASPECT_TYPE aspect, const AC2::ZolValue& value) override;
    void getPlain() override;
    void lock() override;
    void unlock() override;
    int rawType() const override;
    void setRawType(int typeCode) override;
    void subscribe(SV_ASPECT_TYPE aspect, bool force) override;
    bool unsubscribeAll() override;
    void unsubscribe(SV_ASPECT_TYPE aspect, bool force) override;
    void resubscribe() override;

    // Calls, in registration order, every callback registered for `aspect`
    // (every callback for the enabled and available aspects) with `reported`.
    // It walks a copy of the registrations, so callbacks may add or remove
    // registrations; one removed during the walk is not called.
    virtual void notify(SV_ASPECT_TYPE aspect, SV_ASPECT_TYPE reported);

    // For the link's reply dispatch and reset, on the GUI thread under the
    // manager's lock.
    AspectRecord& record(int aspect);
    void setEnabledFlag(bool enabled);
    void setAvailableFlag(bool available);
    // Whether some aspect is subscribed (or polled).
    bool holdsSubscription() const;
    // A "get" answer of `aspect` arrived: a poll chain asks again, in this
    // frame when it has not asked in it yet, else it waits for the next
    // frame's start (once, however many answers come meanwhile), where the
    // controller manager calls resumePoll.
    void pollAgain(SV_ASPECT_TYPE aspect);
    void resumePoll(SV_ASPECT_TYPE aspect);
    // After a lost connection: no marks, nothing valid, neither enabled nor available.
    void resetHandle();
    // Takes a complete enumeration list (the caller's vector comes back with
    // the replaced entries).
    void replaceEnumList(std::vector<std::string>& entries);
    // The path with its keyword and without node, as every command line carries it.
    const std::string& pathText() const { return pathText_; }

    // Aspect 8 has one record for every handle of the process.
    static AspectRecord& sharedStepRecord();

private:
    class Guard;
    struct CallbackEntry {
        int aspect;
        const SVCallback* callback;
        int requestFlags; // the flags its binding asked for
    };

    bool pollMode() const { return (flags_ & SV_FLAG_POLL) != 0; }
    bool textHandle() const { return rawType() == AC2::ZolType::String; }
    bool servesWithAll(int aspect) const { return !pollMode() && aspect != SV_ASPECT_ENUM && !textHandle(); }
    bool hasCallbackFor(int aspect) const;
    // Whether a poll-mode handle polls the aspect by itself once subscribed:
    // its own flags ask for it, or a registration of the aspect does.
    bool pollsOnSubscribe(int aspect) const;
    // Stores the enabled or available flag; notifies everyone when it changed.
    void setFlag(SV_ASPECT_TYPE aspect, bool on);
    bool isRegistered(const CallbackEntry& entry) const;
    const AspectRecord& record(int aspect) const;
    // Queues "<word> "<path><suffix>"" (and the value field) on the link.
    void queue(const Guard& guard, const char* word, std::string_view suffix, const std::string* value,
               bool unique) const;
    // Tells the link that a "sub" (or "unsub") of `aspect` was queued, so
    // that it can tell the unit's answer to it from the unit's own "unsub".
    void noteRequest(const Guard& guard, int aspect, bool subscribe) const;

    std::weak_ptr<CrossroadsConsoleDevice> device_;
    // Aspects 0 to 7, then 9 at index 8.
    std::array<AspectRecord, 9> records_;
    std::unique_ptr<std::vector<std::string>> enumList_;
    std::string pathText_;
    std::vector<CallbackEntry> callbacks_;
    // One copy of the registrations per nesting level of notify, kept for reuse.
    std::deque<std::vector<CallbackEntry>> notifyCopies_;
    std::size_t notifyDepth_ = 0;
};

} // namespace Crossroads

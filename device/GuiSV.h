#pragma once

#include "device/NetPath.h"
#include "device/ZolValue.h"

#include <functional>
#include <string>
#include <vector>

namespace Crossroads {

// The representation of a state variable that a request, a stored value or a
// callback concerns. Command lines append the suffix after the path.
enum SV_ASPECT_TYPE : int {
    SV_ASPECT_STRING = 0,    // "\$"  the text the unit displays
    SV_ASPECT_UNITS = 1,     // "\f"  engineering units, Float64
    SV_ASPECT_PERCENT = 2,   // "\%"  percent of the range, Float64
    SV_ASPECT_RAW = 3,       // "\r"  the raw value in the handle's raw type
    SV_ASPECT_ALL = 4,       // "\*"  text, units, percent and raw in one answer
    SV_ASPECT_ENUM = 5,      // "\EN" the enumeration entries ("lc" ... "endlc")
    SV_ASPECT_ENABLED = 6,   // "\Enabled"
    SV_ASPECT_AVAILABLE = 7, // whether the unit answers for the path (local)
    SV_ASPECT_STEP = 8,      // "\step"
    SV_ASPECT_PLAIN = 9,     // the value of an attribute path
};

constexpr int kAspectCount = 10;

// Handle flags, fixed by the first requester of a handle.
constexpr int SV_FLAG_POLL = 1;              // aspects 0-4 polled with "asyncget", never subscribed
constexpr int SV_FLAG_POLL_ON_SUBSCRIBE = 2; // with SV_FLAG_POLL: subscribing starts the polling
constexpr int SV_FLAG_NOTIFY_ALWAYS = 4;     // callbacks run on every answer with a value

class GuiSV;

// A handle calls a callback with itself and the aspect reported. Handles tell
// registrations apart by the callback's address and the aspect.
using SVCallback = std::function<void(const GuiSV&, SV_ASPECT_TYPE)>;

// One state variable (or attribute) of one unit: the last values the unit
// reported per aspect, the requests under way, and the callbacks to run when
// a value changes. Every operation but the four named below takes the
// controller manager's recursive lock.
class GuiSV {
public:
    GuiSV(const NetPath& path, int flags);
    GuiSV(const GuiSV&) = delete;
    GuiSV& operator=(const GuiSV&) = delete;
    virtual ~GuiSV();

    // Registers (callback, aspect) once and subscribes what serves it, for a
    // binding that asked for the handle with the handle's own flags.
    void addCallback(const SVCallback* callback, SV_ASPECT_TYPE aspect) { addCallback(callback, aspect, flags_); }
    // The same for a binding that asked for the handle with `requestFlags`.
    // The flags of the handle are its first requester's; a handle that polls
    // still polls an aspect on its own for as long as some registration of it
    // asked for values without asking for each one: subscribed (no poll
    // flag) or polled on subscribing. A registration that asks itself (poll
    // flag alone) starts nothing.
    virtual void addCallback(const SVCallback* callback, SV_ASPECT_TYPE aspect, int requestFlags) = 0;
    virtual void removeCallback(const SVCallback* callback, SV_ASPECT_TYPE aspect) = 0;
    // Copies the enumeration entries; leaves `out` alone before the first list arrived. No lock.
    virtual void getEnumList(std::vector<std::string>& out) const = 0;
    virtual void get(SV_ASPECT_TYPE aspect) = 0;
    virtual void asyncGet(SV_ASPECT_TYPE aspect) = 0;
    virtual AC2::ZolValue getValue(SV_ASPECT_TYPE aspect) const = 0;
    virtual bool isValid(SV_ASPECT_TYPE aspect) const = 0;
    // Throws AC2Exception when the value's text would break the command line.
    virtual void set(SV_ASPECT_TYPE aspect, const AC2::ZolValue& value) = 0;
    virtual void bump(SV_ASPECT_TYPE aspect, const AC2::ZolValue& value) = 0;
    virtual void getPlain() = 0;
    virtual void lock() = 0;
    virtual void unlock() = 0;
    // The raw aspect's type code; 9 (String) marks a text state variable. No lock.
    virtual int rawType() const = 0;
    // Replaces the raw value by an empty value of that type; notifies nothing. No lock.
    virtual void setRawType(int typeCode) = 0;
    // No lock.
    virtual void setFlags(int flags);
    virtual void subscribe(SV_ASPECT_TYPE aspect, bool force) = 0;
    virtual bool unsubscribeAll() = 0;
    virtual void unsubscribe(SV_ASPECT_TYPE aspect, bool force) = 0;
    // After a reconnection: sends every subscription again.
    virtual void resubscribe() = 0;

    // The path without node.
    const NetPath& path() const { return path_; }
    int flags() const { return flags_; }

protected:
    NetPath path_;
    int flags_;
};

} // namespace Crossroads

#pragma once

#include "device/GuiSV.h"

#include <bitset>
#include <memory>
#include <optional>

namespace Crossroads {

// A binding's subscription to one shared handle: it keeps the handle alive,
// owns the callback, and remembers for which aspects the callback is
// registered, so that everything is withdrawn when it goes. The handle knows
// the registration by this object's callback address: it never moves.
class GuiSVCallback {
public:
    GuiSVCallback();
    GuiSVCallback(const GuiSVCallback&) = delete;
    GuiSVCallback& operator=(const GuiSVCallback&) = delete;
    virtual ~GuiSVCallback();

    // Takes the handle and the callback. Registrations at an earlier handle
    // are withdrawn first: they would otherwise outlive this object there.
    // The registrations ask for the handle's own flags.
    void bind(std::shared_ptr<GuiSV> source, SVCallback callback);
    // The same for a binding that asked the manager for the handle with
    // `requestFlags`: the handle serves the registrations as those flags say,
    // whoever made it first (GuiSV::addCallback).
    void bind(std::shared_ptr<GuiSV> source, SVCallback callback, int requestFlags);
    // Aspects above 9 (or below 0) throw std::out_of_range before anything is
    // registered; without a source AC2Exception.
    void subscribe(SV_ASPECT_TYPE aspect);
    // Aspects outside 0 to 9 throw std::out_of_range; without a source nothing happens.
    void unsubscribe(SV_ASPECT_TYPE aspect);
    // Withdraws every registration, lowest aspect first, and releases the handle.
    void unsubscribeAll();

    GuiSV* source() const { return source_.get(); }
    bool isSubscribed(SV_ASPECT_TYPE aspect) const;

private:
    void withdrawAll();

    std::shared_ptr<GuiSV> source_;
    std::bitset<kAspectCount> aspects_;
    SVCallback callback_;
    std::optional<int> requestFlags_; // none: the handle's own
};

} // namespace Crossroads

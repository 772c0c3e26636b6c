#include "device/GuiSVCallback.h"

#include "device/AC2Exception.h"

#include <stdexcept>

namespace Crossroads {

namespace {

void checkAspect(SV_ASPECT_TYPE aspect)
{
    if (aspect < 0 || aspect >= kAspectCount)
        throw std::out_of_range("invalid bitset<N> position");
}

} // namespace

GuiSVCallback::GuiSVCallback() = default;

GuiSVCallback::~GuiSVCallback()
{
    try {
        unsubscribeAll();
    } catch (...) {
        // A destructor cannot report it; the handle goes with the source reference regardless.
    }
}

void GuiSVCallback::bind(std::shared_ptr<GuiSV> source, SVCallback callback)
{
    if (source_ != nullptr && source_ != source)
        withdrawAll();
    source_ = std::move(source);
    callback_ = std::move(callback);
    requestFlags_.reset();
}

void GuiSVCallback::bind(std::shared_ptr<GuiSV> source, SVCallback callback, int requestFlags)
{
    bind(std::move(source), std::move(callback));
    requestFlags_ = requestFlags;
}

void GuiSVCallback::subscribe(SV_ASPECT_TYPE aspect)
{
    checkAspect(aspect);
    if (source_ == nullptr)
        throw AC2::AC2Exception("GuiSVCallback is not bound");
    source_->addCallback(&callback_, aspect, requestFlags_.value_or(source_->flags()));
    aspects_.set(static_cast<std::size_t>(aspect));
}

void GuiSVCallback::unsubscribe(SV_ASPECT_TYPE aspect)
{
    checkAspect(aspect);
    if (source_ != nullptr)
        source_->removeCallback(&callback_, aspect);
    aspects_.reset(static_cast<std::size_t>(aspect));
}

bool GuiSVCallback::isSubscribed(SV_ASPECT_TYPE aspect) const
{
    return aspect >= 0 && aspect < kAspectCount && aspects_.test(static_cast<std::size_t>(aspect));
}

void GuiSVCallback::withdrawAll()
{
    // Also with an empty callback: the handle must not keep the address of a
    // member that is about to go.
    if (source_ == nullptr)
        return;
    for (int aspect = 0; aspect < kAspectCount; ++aspect) {
        if (aspects_.test(static_cast<std::size_t>(aspect))) {
            source_->removeCallback(&callback_, static_cast<SV_ASPECT_TYPE>(aspect));
            aspects_.reset(static_cast<std::size_t>(aspect));
        }
    }
}

void GuiSVCallback::unsubscribeAll()
{
    // Released even when a withdrawal throws.
    try {
        withdrawAll();
    } catch (...) {
        source_.reset();
        throw;
    }
    source_.reset();
}

} // namespace Crossroads

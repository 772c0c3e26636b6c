#include "widgets/ControlSV.h"

#include "device/AC2Exception.h"
#include "device/ControllerManager.h"

using Crossroads::GuiSV;
using Crossroads::NetPath;
using Crossroads::SV_ASPECT_TYPE;

namespace {

// Leaves the handle's raw type as it is.
constexpr int kKeepRawType = 129;

} // namespace

ControlSV::ControlSV(int controlType, SV_ASPECT_TYPE nativeAspect, Crossroads::ControllerManager* manager,
                     const NetPath& path)
    : controlType_(controlType), nativeAspect_(nativeAspect), manager_(manager), path_(path)
{
}

ControlSV::~ControlSV() = default;

int ControlSV::flagsForControlType(int controlType)
{
    using namespace Crossroads;
    switch (controlType) {
    case 0:
        return 0;
    case 1:
        return SV_FLAG_NOTIFY_ALWAYS;
    case 2:
        return SV_FLAG_POLL | SV_FLAG_POLL_ON_SUBSCRIBE;
    case 3:
        return SV_FLAG_POLL;
    case 4:
        return SV_FLAG_POLL | SV_FLAG_NOTIFY_ALWAYS;
    default:
        throw AC2::AC2Exception("ControlSV unknown control type while subscribing");
    }
}

bool ControlSV::isEmptyPath() const
{
    return pathString() == "\\";
}

void ControlSV::subscribe()
{
    if (isEmptyPath()) {
        // Re-pointed to no state variable: requests must not reach the old one.
        subscription_.unsubscribeAll();
        return;
    }
    const int flags = flagsForControlType(controlType_);
    const std::shared_ptr<GuiSV> handle = manager_->connectSV(path_, flags, kKeepRawType);
    // Re-binding the same handle would replace the handler while it may be
    // running (a refresh from inside a callback); it is the same handler anyway.
    // The handle may have been made by a binding of another control type
    // (the menu bar's meters poll what a screen's meters show): it serves
    // this one as its own type asks.
    if (subscription_.source() != handle.get())
        subscription_.bind(
            handle, [this](const GuiSV& sv, SV_ASPECT_TYPE aspect) { onSvChanged(sv, aspect); }, flags);
    subscription_.subscribe(nativeAspect_);
    if (nativeAspect_ == Crossroads::SV_ASPECT_STRING && (controlType_ == 0 || controlType_ == 1))
        handle->setRawType(AC2::ZolType::String);
    // The unit may have answered for the state variable through another
    // binding's representation (polled or asked for on its own) before this
    // one's arrives: its enabled state holds for this binding too, and the
    // unit reports no change of it to say so.
    const bool valid = handle->isValid(nativeAspect_);
    if (valid || handle->getValue(Crossroads::SV_ASPECT_AVAILABLE).asDouble() != 0.0) {
        onSvChanged(*handle, Crossroads::SV_ASPECT_ENABLED);
        onSvChanged(*handle, Crossroads::SV_ASPECT_AVAILABLE);
    }
    if (valid)
        onSvChanged(*handle, nativeAspect_);
}

void ControlSV::unsubscribe()
{
    if (isEmptyPath())
        return;
    subscription_.unsubscribe(nativeAspect_);
}

void ControlSV::attachAndSubscribe(AC2GuiControl* control)
{
    attachControl(control);
    subscribe();
}

void ControlSV::onSvChanged(const GuiSV& sv, SV_ASPECT_TYPE aspect)
{
    using namespace Crossroads;
    switch (aspect) {
    case SV_ASPECT_STRING:
    case SV_ASPECT_UNITS:
    case SV_ASPECT_PERCENT:
    case SV_ASPECT_PLAIN:
        if (aspect != nativeAspect_)
            throw AC2::AC2Exception("ControlSV SV handler expected native aspect type");
        if (!sv.isValid(nativeAspect_))
            throw AC2::AC2Exception("ControlSV SV handler underlying value not valid");
        onValue(sv);
        break;
    case SV_ASPECT_ENABLED:
        setControlsEnabled(sv.getValue(SV_ASPECT_ENABLED).asDouble() != 0.0);
        break;
    case SV_ASPECT_AVAILABLE:
        setControlsEnabledAlt(sv.getValue(SV_ASPECT_AVAILABLE).asDouble() != 0.0);
        break;
    default:
        break; // raw, combined, list and step reports are not shown
    }
}

void ControlSV::setPath(const NetPath& path)
{
    const NetPath copy(path); // `path` may be this binding's own
    unsubscribe();
    path_ = copy;
    subscribe();
}

std::string ControlSV::pathString() const
{
    return path_.toString(false, true);
}

std::string ControlSV::lastPathComponent() const
{
    const std::string text = pathString();
    const std::size_t slash = text.rfind('\\');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

void ControlSV::requestPlainValue()
{
    if (GuiSV* sv = getSV())
        sv->getPlain();
}

void ControlSV::getEnumNames(std::vector<std::string>& out) const
{
    if (const GuiSV* sv = getSV())
        sv->getEnumList(out);
}

void ControlSV::requestMeter(bool asText)
{
    if (controlType_ != 3 && controlType_ != 4)
        throw AC2::AC2Exception("ControlSV unknown control type while requesting meter");
    if (GuiSV* sv = getSV())
        sv->asyncGet(asText ? Crossroads::SV_ASPECT_STRING : nativeAspect_);
}

void ControlSV::requestValue(bool asText)
{
    if (controlType_ != 0 && controlType_ != 3 && controlType_ != 4)
        throw AC2::AC2Exception("ControlSV unknown control type while requesting value");
    if (GuiSV* sv = getSV())
        sv->get(asText ? Crossroads::SV_ASPECT_STRING : nativeAspect_);
}

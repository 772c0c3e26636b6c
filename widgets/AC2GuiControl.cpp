/*
 * Holds what bound controls share whatever their value type: owning the binding, the enabled state
 * and membership of the registry. createControlSV makes the binding for an aspect and then
 * registers the control; refresh enables it and can subscribe again; unbind undoes both
 * registration and binding.
 */
#include "widgets/AC2GuiControl.h"

#include "widgets/ControlRegistry.h"
#include "widgets/ControlSVPercent.h"
#include "widgets/ControlSVString.h"
#include "widgets/ControlSVUnits.h"

#include "device/AC2Exception.h"
#include "framework/CCRGBAProtocol.h"

namespace {

constexpr unsigned char kEnabledOpacity = 255;
constexpr unsigned char kDisabledOpacity = 100;

} // namespace

AC2GuiControl::AC2GuiControl() = default;

AC2GuiControl::~AC2GuiControl()
{
    unbind();
}

ControlRegistry& AC2GuiControl::controlRegistry()
{
    // Never destroyed: controls held by objects that outlive static
    // destruction (framework nodes, process-wide services) still leave it.
    static ControlRegistry* const registry = std::make_unique<ControlRegistry>().release();
    return *registry;
}

ControlSV* AC2GuiControl::getParent() const
{
    return parent_.get();
}

void AC2GuiControl::setParent(ControlSV* binding)
{
    // Without this return, two owners would hold the same binding and it would be deleted twice.
    if (binding == parent_.get())
        return;
    // The new binding is in place before the old one unsubscribes, and the old one is deleted on
    // return even if that throws.
    std::unique_ptr<ControlSV> previous = std::move(parent_);
    parent_.reset(binding);
    if (previous != nullptr)
        previous->unsubscribe();
}

void AC2GuiControl::showEnabled(bool on)
{
    // A cross cast: the opacity interface comes from the widget's framework base, not from this
    // class.
    if (auto* rgba = dynamic_cast<cocos2d::CCRGBAProtocol*>(this))
        rgba->setOpacity(on ? kEnabledOpacity : kDisabledOpacity);
}

void AC2GuiControl::setEnabled(bool on)
{
    applyEnabled(on);
}

void AC2GuiControl::setAvailable(bool on)
{
    applyEnabled(on);
}

// The flag is set before the enabled look and cleared after the disabled one, so a showEnabled
// override that asks isEnabled() while disabling still sees the former state.
void AC2GuiControl::applyEnabled(bool on)
{
    if (on) {
        enabled_ = true;
        showEnabled(true);
    } else {
        showEnabled(false);
        enabled_ = false;
    }
}

AC2GuiControl* AC2GuiControl::getControl()
{
    return this;
}

ControlSV* AC2GuiControl::getControlSV()
{
    return getControl()->getParent();
}

void AC2GuiControl::refresh(bool resubscribe)
{
    // Enabled before subscribing again, because a valid value may arrive inside setPath and only
    // enabled controls take values.
    enabled_ = true;
    showEnabled(true);
    if (resubscribe && parent_ != nullptr) {
        // getControl() is virtual, so the path may come from another control's binding; without
        // one, the control's own path is used.
        const ControlSV* own = getControlSV();
        parent_->setPath((own != nullptr ? own : parent_.get())->getPath());
    }
}

void AC2GuiControl::getEnumNames(std::vector<std::string>& out) const
{
    if (parent_ != nullptr)
        parent_->getEnumNames(out);
}

void AC2GuiControl::requestEnumList()
{
    if (parent_ == nullptr)
        return;
    if (Crossroads::GuiSV* sv = parent_->getSV())
        sv->get(Crossroads::SV_ASPECT_ENUM);
}

void AC2GuiControl::subscribe(const Crossroads::NetPath& path)
{
    if (parent_ == nullptr)
        throw AC2::AC2Exception("Expected parent while subscribing AC2GuiControl");
    parent_->setPath(path);
}

void AC2GuiControl::unregisterControl()
{
    controlRegistry().remove(this);
}

void AC2GuiControl::createControlSV(int aspect, Crossroads::ControllerManager* manager,
                                    const Crossroads::NetPath& path, int controlType, bool numberText)
{
    switch (aspect) {
    case Crossroads::SV_ASPECT_STRING:
        ControlSVString::create(this, manager, path, controlType, numberText);
        break;
    case Crossroads::SV_ASPECT_UNITS:
        ControlSVUnits::create(this, manager, path, controlType);
        break;
    case Crossroads::SV_ASPECT_PERCENT:
        ControlSVPercent::create(this, manager, path, controlType);
        break;
    default:
        throw AC2::AC2Exception("Unknown aspect type while creating ControlSV");
    }
    // Reached only when creation did not throw, so a failed subscription stays unregistered.
    controlRegistry().add(this);
}

void AC2GuiControl::unbind() noexcept
{
    controlRegistry().remove(this);
    // Emptying parent_ first makes a second call harmless.
    std::unique_ptr<ControlSV> binding = std::move(parent_);
    if (binding == nullptr)
        return;
    try {
        binding->unsubscribe();
    } catch (...) {
        // The binding's destruction withdraws what is left; a destructor cannot report it.
    }
}

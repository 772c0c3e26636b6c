#include "shell/ValueWaiter.h"

#include "shell/PanelText.h"
#include "widgets/DeviceDefinition.h"

#include "device/ControllerManager.h"
#include "device/NetPath.h"

#include <memory>
#include <utility>

// Kept until the process ends, never destroyed: their controls would otherwise
// leave the device link while its threads still run at exit.
std::map<std::string, std::unique_ptr<ValueWatch>>& ValueWaiter::activeWatches()
{
    static auto* const watches = std::make_unique<std::map<std::string, std::unique_ptr<ValueWatch>>>().release();
    return *watches;
}

std::vector<std::unique_ptr<ValueWatch>>& ValueWaiter::finishedWatches()
{
    static auto* const watches = std::make_unique<std::vector<std::unique_ptr<ValueWatch>>>().release();
    return *watches;
}

void ValueWaiter::setAndWait(const std::string& path, const std::string& wanted, Continuation continuation)
{
    finish(path);
    const std::vector<std::string_view> fields = PanelText::split(path, ';');
    if (fields.size() < 3)
        return;
    // Built first: a field the path cannot hold throws before anything is kept.
    Crossroads::NetPath statePath(0);
    statePath.setNode(currentNodePath()).withVirtualDevice(fields[0]).withObject(fields[1]).withStateVariable(
        fields[2]);

    auto watch = std::make_unique<ValueWatch>();
    watch->path = path;
    watch->wanted = wanted;
    watch->continuation = std::move(continuation);
    watch->control = std::make_unique<AC2GuiSVString>();
    AC2GuiSVString* control = watch->control.get();
    // Stored before binding: a value already known arrives inside the bind.
    activeWatches()[path] = std::move(watch);
    control->bindWithCallback(Crossroads::ControllerManager::instance(), statePath,
                              [](std::string value, AC2GuiControl* c) { onValue(value, c); }, 0);
    control->requestValue(true);
}

void ValueWaiter::purgeFinished()
{
    // Taken out first: deleting a control may report, and a report may finish more.
    while (!finishedWatches().empty()) {
        std::unique_ptr<ValueWatch> watch = std::move(finishedWatches().front());
        finishedWatches().erase(finishedWatches().begin());
        watch.reset();
    }
}

void ValueWaiter::finish(const std::string& path)
{
    auto& active = activeWatches();
    const auto it = active.find(path);
    if (it == active.end())
        return;
    finishedWatches().push_back(std::move(it->second));
    active.erase(it);
}

void ValueWaiter::finishAll()
{
    auto& active = activeWatches();
    for (auto& entry : active)
        finishedWatches().push_back(std::move(entry.second));
    active.clear();
}

void ValueWaiter::onValue(const std::string& value, AC2GuiControl* control)
{
    ValueWatch* watch = nullptr;
    for (auto& entry : activeWatches()) {
        if (entry.second->control.get() == control) {
            watch = entry.second.get();
            break;
        }
    }
    if (watch == nullptr)
        return; // finished or replaced in the meantime
    if (value == watch->wanted) {
        // Finished before the continuation runs, so that a continuation that
        // asks again for the same path starts a request that stays active.
        const std::string path = watch->path;
        const std::string wanted = watch->wanted;
        const Continuation continuation = watch->continuation;
        finish(path);
        if (continuation)
            continuation(path, wanted);
        return;
    }
    watch->control->setGuiValue(watch->wanted);
    watch->control->requestValue(true);
}

#pragma once

// Makes the connected unit hold a wanted text value at one state variable and
// runs a continuation once the unit reports it: every report that differs is
// answered by writing the wanted value and asking again. There is no time-out.
//
// A path text names three fields joined by ";": the virtual device, the
// object and the state variable of the current unit ("Node;Wizard;WizardState").
// Empty fields are skipped and fields after the third ignored, but the text as
// written is the request's key: one active request per key, and a new request
// with the same key abandons the old one.
//
// A finished request is deleted at the start of the next frame
// (purgeFinished, from the main scene's update), never inside its own
// control's callback.
//
// Threads: main thread only; reports arrive inside ControllerManager::poll.

#include "shell/ValueWatch.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

class AC2GuiControl;

class ValueWaiter {
public:
    using Continuation = ValueWatch::Continuation;

    // Starts a request. A text with fewer than three fields does nothing.
    static void setAndWait(const std::string& path, const std::string& wanted, Continuation continuation);
    // Deletes every finished request and its control (ending its subscription).
    static void purgeFinished();
    // Moves the active request of exactly this key to the finished ones.
    static void finish(const std::string& path);
    // Moves every active request to the finished ones: for the end of a
    // session with a unit (a test's end), when no report can answer them.
    static void finishAll();
    // The control callback of every request.
    static void onValue(const std::string& value, AC2GuiControl* control);

    static std::size_t activeCount() { return activeWatches().size(); }
    static std::size_t finishedCount() { return finishedWatches().size(); }

private:
    static std::map<std::string, std::unique_ptr<ValueWatch>>& activeWatches();
    static std::vector<std::unique_ptr<ValueWatch>>& finishedWatches();
};

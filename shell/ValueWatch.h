#pragma once

// One pending request of the value waiter: the path text it was made with
// (its key), the value the unit is to hold, what runs once it does, and the
// bound text value that watches the state variable (owned).

#include "widgets/AC2GuiSVString.h"

#include <functional>
#include <memory>
#include <string>

struct ValueWatch {
    using Continuation = std::function<void(const std::string& path, const std::string& value)>;

    std::string path;
    std::string wanted;
    Continuation continuation;
    std::unique_ptr<AC2GuiSVString> control;
};

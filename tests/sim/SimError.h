#pragma once

#include <stdexcept>
#include <string>

namespace kx9sim {

// Every error of the simulated unit: a bad option, a broken data file, a
// control command it cannot carry out. The message is shown to the person or
// test that caused it.
class SimError : public std::runtime_error {
public:
    explicit SimError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace kx9sim

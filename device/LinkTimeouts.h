#pragma once

#include <chrono>

namespace Crossroads {

// How long a console link waits for a unit (tests shorten them).
struct LinkTimeouts {
    // For the greeting, and then for the login answer: each line whole.
    static constexpr std::chrono::milliseconds kLogin{10000};
    // How long a logged-in unit that owes an answer (or the end of a line it
    // began) may go without answering any request before the link gives it
    // up as lost: silent, sending lines that answer nothing, or sending bytes
    // that never make a line. Half-way it is asked for a sign of life.
    // The menu bar polls meters all the time, so a unit that stops sending
    // is noticed within this bound and the user is told at once, instead of
    // editing values that go nowhere.
    static constexpr std::chrono::milliseconds kAnswer{6000};

    std::chrono::milliseconds login = kLogin;
    std::chrono::milliseconds answer = kAnswer;
};

} // namespace Crossroads

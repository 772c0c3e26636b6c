/*
 * Stamps lines with a running number and the time since construction, writes them to an optional
 * file and keeps the newest in a bounded deque. Readers are served from the deque, while the file
 * also retains what memory has dropped.
 */
#include "tests/sim/ReceivedLog.h"

#include "tests/sim/SimError.h"

#include <cstdio>

namespace kx9sim {

// A capacity of 0 becomes 1, so the newest entry is always held.
ReceivedLog::ReceivedLog(const std::string& fileName, std::size_t capacity)
    : start_(std::chrono::steady_clock::now()), capacity_(capacity == 0 ? 1 : capacity)
{
    if (!fileName.empty()) {
        file_.open(fileName, std::ios::app);
        if (!file_) {
            throw SimError("cannot open log file " + fileName);
        }
    }
}

void ReceivedLog::add(int connection, const std::string& text)
{
    Entry entry;
    entry.sequence = next_++;
    entry.connection = connection;
    entry.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    entry.text = text;
    if (file_.is_open()) {
        // Flushed per line so that the file can be followed while the unit runs. It must come
        // before the entry is moved away below.
        file_ << format(entry) << '\n' << std::flush;
    }
    entries_.push_back(std::move(entry));
    while (entries_.size() > capacity_) {
        entries_.pop_front();
    }
}

std::vector<ReceivedLog::Entry> ReceivedLog::since(std::uint64_t sequence) const
{
    // Sequence numbers are consecutive, so the first wanted entry is found by offset.
    std::vector<Entry> result;
    if (entries_.empty() || sequence >= next_) {
        return result;
    }
    // With entries 40 to 49 in memory, since(43) skips 3 and returns seven, since(10) returns all
    // ten, and since(50) has already returned nothing.
    const std::uint64_t first = entries_.front().sequence;
    const std::size_t offset = sequence > first ? static_cast<std::size_t>(sequence - first) : 0;
    result.assign(entries_.begin() + static_cast<std::ptrdiff_t>(offset), entries_.end());
    return result;
}

std::string ReceivedLog::format(const Entry& entry)
{
    char head[64];
    std::snprintf(head, sizeof head, "%llu %d %.3f ", static_cast<unsigned long long>(entry.sequence),
                  entry.connection, entry.milliseconds);
    // The text is joined outside the fixed buffer, so a long line is not cut.
    return head + entry.text;
}

} // namespace kx9sim

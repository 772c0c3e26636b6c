#pragma once

// The column widths of a table. Column edges sit on whole points: each left
// edge is the running sum of the widths before it, truncated at every step,
// and the table is as wide as that sum over all columns.
//
// Threads: main thread only.

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

class TableColumns {
public:
    TableColumns() = default;
    TableColumns(std::initializer_list<float> widths) : widths_(widths) {}
    explicit TableColumns(std::vector<float> widths) : widths_(std::move(widths)) {}

    void add(float width) { widths_.push_back(width); }
    std::size_t count() const { return widths_.size(); }

    // Throw AC2Exception "Invalid index supplied to KX9Table" for a column
    // that does not exist.
    float width(std::size_t column) const;
    int offset(std::size_t column) const;

    // The table's total width.
    int total() const;

private:
    int sumBefore(std::size_t end) const;

    std::vector<float> widths_;
};

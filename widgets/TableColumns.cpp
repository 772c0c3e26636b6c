/*
 * Checks column numbers and adds up widths for the columns' left edges and the table's total.
 */
#include "widgets/TableColumns.h"

#include "device/AC2Exception.h"

namespace {

const char* const kInvalidIndex = "Invalid index supplied to KX9Table";

} // namespace

float TableColumns::width(std::size_t column) const
{
    if (column >= widths_.size())
        throw AC2::AC2Exception(kInvalidIndex);
    return widths_[column];
}

int TableColumns::offset(std::size_t column) const
{
    if (column >= widths_.size())
        throw AC2::AC2Exception(kInvalidIndex);
    return sumBefore(column);
}

int TableColumns::total() const
{
    return sumBefore(widths_.size());
}

int TableColumns::sumBefore(std::size_t end) const
{
    int sum = 0;
    // The cut at every step matters: two widths of 10.6 give 10, then 20, where cutting only the
    // final sum would give 21.
    for (std::size_t i = 0; i < end; ++i)
        sum = static_cast<int>(static_cast<float>(sum) + widths_[i]);
    return sum;
}

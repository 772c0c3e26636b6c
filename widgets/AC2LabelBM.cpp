/*
 * Cuts a path-like text to its last part: "a/b\c" gives "c".
 */
#include "widgets/AC2LabelBM.h"

std::string AC2LabelBM::nameOf(const std::string& text)
{
    const std::size_t separator = text.find_last_of("/\\");
    return separator == std::string::npos ? text : text.substr(separator + 1);
}

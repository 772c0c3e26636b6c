#pragma once

#include <string>

namespace AC2 {

// UTF-8 text of a String value.
using ZolString = std::string;

} // namespace AC2

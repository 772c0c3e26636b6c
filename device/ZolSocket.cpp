#include "device/ZolSocket.h"

namespace AC2 {

ZolSocket::~ZolSocket() = default;

} // namespace AC2

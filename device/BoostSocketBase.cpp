/*
 * Gives the abstract socket's virtual destructor its one out-of-line definition.
 */
#include "device/BoostSocketBase.h"

namespace AC2 {

BoostSocketBase::~BoostSocketBase() = default;

} // namespace AC2

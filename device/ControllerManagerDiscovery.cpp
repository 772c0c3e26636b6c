/*
 * Gives the abstract discovery interface its destructor body.
 */
#include "device/ControllerManagerDiscovery.h"

namespace Crossroads {

// The only non-pure virtual, so the vtable is emitted here.
ControllerManagerDiscovery::~ControllerManagerDiscovery() = default;

} // namespace Crossroads

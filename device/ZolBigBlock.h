#pragma once

#include "device/ZolBlock.h"

namespace AC2 {

// Same bytes as a Block, but with a ULong length on the wire.
class ZolBigBlock : public ZolBlock {
public:
    using ZolBlock::ZolBlock;
    ZolBigBlock() = default;
};

} // namespace AC2

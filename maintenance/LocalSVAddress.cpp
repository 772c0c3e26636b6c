/*
 * Moves one key to or from a stream; the operators mirror each other step for step, so a changed
 * order in one must be matched in the other.
 */
#include "maintenance/LocalSVAddress.h"

#include "device/ZolStream.h"

namespace AC2Temp {

AC2::ZolStream& operator<<(AC2::ZolStream& stream, const LocalSVAddress& address)
{
    stream.writeUWord(address.third);
    stream.writeUByte(address.first);
    stream.writeULong(address.second);
    return stream;
}

AC2::ZolStream& operator>>(AC2::ZolStream& stream, LocalSVAddress& address)
{
    address.third = stream.readUWord();
    address.first = stream.readUByte();
    address.second = stream.readULong();
    return stream;
}

} // namespace AC2Temp

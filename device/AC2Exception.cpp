/*
 * Builds the messages of the program's exceptions: each default constructor hands its fixed text
 * to the base, which takes ownership of the string by move.
 */
#include "device/AC2Exception.h"

#include <utility>

namespace AC2 {

AC2Exception::AC2Exception(std::string message) : message_(std::move(message)) {}

AC2Exception::~AC2Exception() = default;

// Points into this object's own string, so the text must be copied to outlive the exception.
const char* AC2Exception::what() const noexcept { return message_.c_str(); }

ZolValueTypeException::ZolValueTypeException() : AC2Exception("ZolValue type missmatch") {}

ZolStreamReadException::ZolStreamReadException() : AC2Exception("Stream read error") {}

ZolStreamReadException::ZolStreamReadException(std::string message)
    : AC2Exception(std::move(message)) {}

ZolStreamWriteException::ZolStreamWriteException() : AC2Exception("Stream write error") {}

ZolStreamVersionException::ZolStreamVersionException()
    : AC2Exception("Incompatible stream version") {}

SocketException::SocketException() : AC2Exception("Socket exception") {}

} // namespace AC2

#pragma once

#include <exception>
#include <string>

namespace AC2 {

// The one exception base of the program. Every error carries a fixed English
// message that what() returns.
class AC2Exception : public std::exception {
public:
    explicit AC2Exception(std::string message);
    AC2Exception(const AC2Exception&) = default;
    AC2Exception& operator=(const AC2Exception&) = default;
    ~AC2Exception() override;

    const char* what() const noexcept override;

private:
    std::string message_;
};

// "missmatch" is spelled as the unit's software spells it; callers compare it.
class ZolValueTypeException : public AC2Exception {
public:
    ZolValueTypeException();
};

class ZolStreamReadException : public AC2Exception {
public:
    ZolStreamReadException();
    explicit ZolStreamReadException(std::string message);
};

class ZolStreamWriteException : public AC2Exception {
public:
    ZolStreamWriteException();
};

class ZolStreamVersionException : public AC2Exception {
public:
    ZolStreamVersionException();
};

class SocketException : public AC2Exception {
public:
    SocketException();
};

} // namespace AC2

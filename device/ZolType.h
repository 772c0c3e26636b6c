#pragma once

namespace AC2 {

// Protocol type codes. Codes 13 to 124 and 128 to 255 are no type; a handle
// uses 129 to mean "leave the raw type as it is".
struct ZolType {
    enum Code : unsigned char {
        Byte = 0,
        UByte = 1,
        Word = 2,
        UWord = 3,
        Long = 4,
        ULong = 5,
        Float32 = 6,
        Float64 = 7,
        Block = 8,
        String = 9,
        Long64 = 10,
        ULong64 = 11,
        BigBlock = 12,
        Units = 125,
        Percent = 126,
        Error = 127,
    };

    static constexpr bool isType(unsigned code) { return code <= BigBlock || (code >= Units && code <= Error); }
};

} // namespace AC2

#pragma once

#include <cstdint>
#include <string>

// What the wizard knows of equipment data files. An equipment data file is a flag
// byte (1 = scrambled payload), a big-endian CRC-32 and an XML payload that runs
// to the end of the file.
class WizardInfo {
public:
    static constexpr int kHdfHeaderLength = 5;

    // Checks an equipment data file read whole into buffer (length bytes, without
    // any terminator the caller may have appended). The stored value must equal
    // the CRC-32 of fileName's bytes followed by the plain payload; fileName is the
    // bare name as listed, ".hdf" included. A scrambled payload is descrambled in
    // place before the comparison, so it is plain afterwards whatever the verdict.
    // headerLength tells where the payload starts: 0 for an empty buffer, 1 when
    // the check value is cut short (the buffer is then untouched), else 5.
    static bool checkHdfData(unsigned char* buffer, std::uint32_t length, int& headerLength,
                             const std::string& fileName);

private:
    // Scrambling and descrambling are the same XOR with a key stream seeded by the
    // stored check value.
    static void applyKeyStream(unsigned char* payload, std::uint32_t length, std::uint32_t key);
};

"""The container of equipment data files (".hdf"), written from its definition
alone: a flag byte (1 = scrambled payload), the big-endian CRC-32 of the file's
bare name followed by the plain payload, then the payload, scrambled by XOR with
a key stream seeded by that check value. Used by the factory library generator
and by the wizard tests' fixture generator, so that both write the format one
way and independently of the C++ reader under test.
"""

import struct
import zlib

SCRAMBLED = 1
PLAIN = 0


def crc32(data):
    return zlib.crc32(data) & 0xFFFFFFFF


def key_stream(seed, length):
    """Byte i is the low 8 bits of k(i); k(0) = seed, k(i+1) = (k*9 ^ (k*9 >> 11)) * 29945 mod 2**32."""
    k = seed
    out = bytearray()
    for _ in range(length):
        out.append(k & 0xFF)
        k = (k * 9) & 0xFFFFFFFF
        k ^= k >> 11
        k = (k * 29945) & 0xFFFFFFFF
    return bytes(out)


def scramble(payload, seed):
    """XOR with the key stream: the same call scrambles and descrambles."""
    return bytes(a ^ b for a, b in zip(payload, key_stream(seed, len(payload))))


def check_value(name, payload):
    """The value a file named name (bare, ".hdf" included) with this plain payload must carry."""
    return crc32(name.encode() + payload)


def container(flag, check, payload):
    """The file's bytes for a given flag and stored check value (which need not be right)."""
    body = scramble(payload, check) if flag == SCRAMBLED else payload
    return bytes([flag]) + struct.pack(">I", check) + body


def encode(name, payload, flag=SCRAMBLED):
    """A valid file named name holding the plain payload."""
    return container(flag, check_value(name, payload), payload)


def decode(name, data):
    """(passes the check, flag, plain payload) of a file's bytes; None when shorter than the header."""
    if len(data) < 5:
        return None
    flag = data[0]
    check = struct.unpack(">I", data[1:5])[0]
    payload = scramble(data[5:], check) if flag == SCRAMBLED else data[5:]
    return check_value(name, payload) == check, flag, payload

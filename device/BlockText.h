#pragma once

#include "device/ZolBigBlock.h"
#include "device/ZolBlock.h"

#include <cstddef>
#include <string>

namespace AC2 {

// Text forms of byte blocks.
//
// Block text: numbers separated by blanks, each optionally preceded by a
// type name in parentheses ("(Word)258", "(Float32)1.5"; no name means
// UByte) and followed by a repeat count in brackets ("7[3]"); each value adds
// its big-endian wire form. BigBlock text: plain byte numbers with an
// optional "[count]" right after them.
//
// Parsing never throws: it stops at the first token it cannot read, and at
// the first token that would take the block past its bound (a Block holds at
// most 65535 bytes; a BigBlock from text at most kMaxBigBlockTextBytes), so a
// hostile repeat count such as "4[99999999]" cannot allocate gigabytes. The
// bytes collected before that token are kept.
constexpr std::size_t kMaxBigBlockTextBytes = std::size_t{16} * 1024 * 1024;

// The bytes as unsigned decimals separated by single blanks.
std::string blockToText(const ZolBlock& block);
void parseBlockText(const std::string& text, ZolBlock& block);
void parseBigBlockText(const std::string& text, ZolBigBlock& block);

} // namespace AC2

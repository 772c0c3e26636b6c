#pragma once

#include <string>

// Preset files: stream files (string encoding 2, preset version in key 10)
// holding a header text taken over from the unit's file, then one scene.

// A free function rather than a member of the preset screen, so that the file
// model stands and is tested without any screen; the screen calls it as it is.
//
// Reads the preset at sourcePath (a missing source gives an empty scene with
// number 1), gives it the new name and writes it to destinationPath; when the
// two paths name different files, the source is removed afterwards. Both paths
// are full paths as makeDataPath builds them.
//
// The destination is replaced only by a complete file, and the source is
// removed only after that, so a failure at any step loses nothing: a bad
// source leaves both files untouched, a failed write leaves the old
// destination. Failures are thrown: the stream errors as AC2::AC2Exception,
// file system errors as std::filesystem::filesystem_error.
void rewritePresetFile(std::string sourcePath, std::string name, std::string destinationPath);

// Whether the file at path reads as one whole preset file: its properties,
// header text and scene, every entry to the last, and not a byte more. A
// preset cut short (or anything else) fails. Never throws.
bool isWholePresetFile(const std::string& path) noexcept;

#pragma once

#include <string>

// Rules on the names of equipment data files ("Brand_Series_Model_1_2_0_0_7.hdf"):
// the name alone tells which copies are versions of one file and which is newer.

// True when the whole text is an equipment file name: three or more name parts of
// letters, digits, '-', '+' and '.', each followed by one or more '_', then five
// decimal numbers joined by single '_', then ".hdf". Such a name never holds a
// folder separator, which keeps names from listings inside their folder.
bool isEquipmentFileName(const std::string& name);

// Everything before the '_' that starts the five version numbers
// ("Brand_Series_Model"). Counted back from the last ".hdf"; a text with fewer
// than five '_' before it gives an empty base name.
std::string hdfBaseName(const std::string& name);

// The five version numbers as written ("1_2_0_0_7"): the text between the '_'
// that ends the base name and the last ".hdf".
std::string hdfVersion(const std::string& name);

// -1, 0 or 1 as version a is lower than, equal to or higher than version b.
// The five '_'-separated fields are compared as whole numbers, so 1_0_0_0_12 is
// above 1_0_0_0_9 and 01 equals 1.
int compareHdfVersions(const std::string& a, const std::string& b);

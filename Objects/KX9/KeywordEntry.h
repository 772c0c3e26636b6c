#pragma once

#include <string>

// One entry of a keyword table. A table is an array ended by an entry with
// an empty name and id 0.
struct KeywordEntry {
    std::string name;
    int id;
};

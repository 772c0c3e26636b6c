#pragma once

#include <string>
#include <vector>

// The brand and series a speaker-tuning file names in the attributes "Brand" and
// "Series" of its XML root element, whatever the root is called.
class TuningLabel {
public:
    // Reads the file at path whole; fileName is its bare listed name, which the
    // file's check value covers. A file that cannot be read, or whose payload has
    // no root element, gives two empty texts.
    static TuningLabel fromFile(const std::string& path, const std::string& fileName);

    // The same for a file already in memory (data is exactly the file's bytes).
    static TuningLabel fromData(std::vector<unsigned char> data, const std::string& fileName);

    std::string brand;
    std::string series;
    // Whether the file passed its check. The library does not act on it: a file
    // with a wrong check value still names its brand and series.
    bool checkPassed = false;
};

#pragma once

#include <string>

// The application's record of one amplifier. An amplifier is known by the name of
// its data file alone; only Brand, Series and Model are ever filled.
class AmplifierInfo {
public:
    AmplifierInfo();
    virtual ~AmplifierInfo();

    // Splits the base name of an amplifier-data file ("Brand_Series_Model") at
    // every '_' (two in a row give an empty part) into Brand, Series and Model;
    // parts after the third are dropped, missing ones leave their field empty.
    void parseFileName(const std::string& baseName);

    std::string Brand;
    std::string Series;
    std::string Model;
    bool PoweredSpeaker = false;
    bool DSP = false;
    std::string TargetProduct;
    std::string Version;
};

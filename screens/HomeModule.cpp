/*
 * Holds the one shared table that ties each home screen block to its on/off state and to the panel
 * nodes that show it, and hands it out by reference so that isOn can change in place.
 */
#include "screens/HomeModule.h"

std::array<HomeModule, HomeModule::kCount>& HomeModule::table()
{
    // Built on the first call and kept from then on. A row is found by its position, so the empty
    // rows must stay: without the Crossover row at index 11, "High Outputs PEQ" would slide from
    // 12 to 11.
    static std::array<HomeModule, kCount> modules = {{
        {"", "", "", "", false}, // Discovery
        {"", "", "", "", false}, // RTA
        {"SignalGenerator", "Signal Generator", "SIGGENOn", "SIGGENOff", false},
        {"StereoGEQ", "GraphicEQ", "SGEQOn", "SGEQOff", false},
        {"LeftGEQ", "GraphicEQ", "LGEQOn", "LGEQOff", false},
        {"RightGEQ", "GraphicEQ", "RGEQOn", "RGEQOff", false},
        {"RoomEQ", "ParametricEQ", "REQOn", "REQOff", false},
        {"Hwl", "HWL", "HWLOn", "HWLOff", false},
        {"SubharmonicSynth", "SubharmonicSynth", "SUBOn", "SUBOff", false},
        {"Compressor", "Compressor", "COMPOn", "COMPOff", false},
        {"Back Line Delay", "Delay", "BLDELOn", "BLDELOff", false},
        {"", "", "", "", false}, // Crossover
        {"High Outputs PEQ", "ParametricEQ", "PEQHOn", "PEQHOff", false},
        {"High Outputs Limiter", "Limiter", "LIMHOn", "LIMHOff", false},
        {"High Outputs Delay", "Delay", "DELHOn", "DELHOff", false},
        {"Mid Outputs PEQ", "ParametricEQ", "PEQMOn", "PEQMOff", false},
        {"Mid Outputs Limiter", "Limiter", "LIMMOn", "LIMMOff", false},
        {"Mid Outputs Delay", "Delay", "DELMOn", "DELMOff", false},
        {"Low Outputs PEQ", "ParametricEQ", "PEQLOn", "PEQLOff", false},
        {"Low Outputs Limiter", "Limiter", "LIMLOn", "LIMLOff", false},
        {"Low Outputs Delay", "Delay", "DELLOn", "DELLOff", false},
    }};
    return modules;
}

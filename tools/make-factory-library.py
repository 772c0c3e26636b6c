#!/usr/bin/python3
"""Writes the factory equipment library that ships beside the program.

    /usr/bin/python3 tools/make-factory-library.py [resource-folder]

The default folder is Resources/data, the resource folder that holds
"PanelXML": the library manager looks for its factory folders beside
"PanelXML". Writes
  SpeakerTunings/<Brand>_<Series>_<Model>_<v1>_<v2>_<v3>_<v4>_<v5>.hdf   speaker tunings
  AmpData/<Brand>_<Series>_<Model>_<v1>_<v2>_<v3>_<v4>_<v5>.hdf          amplifier data
and a "Manifest" in each folder listing its files, one name per line, LF line
ends. Every file is a scrambled equipment data file (tools/hdf_container.py)
whose XML root is "Cabinet" or "AmplifierInfo" with the attributes "Brand",
"Series" and "Model" that the wizard's choosers and the library rows read.
The brands, series, models and figures are invented for this library.
Deterministic: the same bytes on every run.
"""

import os
import sys
from xml.sax.saxutils import quoteattr

from hdf_container import SCRAMBLED, encode

HERE = os.path.dirname(os.path.abspath(__file__))

# Crossover slopes as the unit names them: Butterworth "BW" or Linkwitz-Riley "LR", dB per octave.
# One entry per cabinet: brand, series, model, version, kind, description, outputs.
# An output: band, (high-pass Hz, slope), (low-pass Hz, slope), gain dB, delay ms, limiter threshold dBu,
# PEQ bands (type, Hz, dB, Q).
FULL = 20100.0  # the low-pass value that means "off"
NONE = 15.9     # the high-pass value that means "off"

SPEAKERS = [
    ("Halvard", "Tarn", "T8", "1_0_0_0_4", "TwoWay", "8-inch two-way, 100 x 70 degree horn", [
        ("High", (2200, "LR24"), (FULL, "LR24"), -6.0, 0.00, 4.0, [("Bell", 3400, -2.0, 2.5), ("HighShelf", 12000, 1.5, 0.7)]),
        ("Low", (75, "BW12"), (2200, "LR24"), 0.0, 0.12, 8.0, [("Bell", 220, -1.5, 1.4)]),
    ]),
    ("Halvard", "Tarn", "T12", "1_0_0_0_6", "TwoWay", "12-inch two-way, 90 x 60 degree horn", [
        ("High", (1500, "LR24"), (FULL, "LR24"), -5.0, 0.00, 5.0, [("Bell", 2800, -2.5, 2.0), ("HighShelf", 10000, 2.0, 0.7)]),
        ("Low", (60, "BW12"), (1500, "LR24"), 0.0, 0.18, 9.0, [("Bell", 160, -2.0, 1.2), ("Bell", 480, -1.0, 2.0)]),
    ]),
    ("Halvard", "Tarn", "T15", "1_1_0_0_2", "TwoWay", "15-inch two-way, 90 x 50 degree horn", [
        ("High", (1200, "LR24"), (FULL, "LR24"), -4.5, 0.00, 5.5, [("Bell", 2500, -3.0, 2.2)]),
        ("Low", (50, "BW12"), (1200, "LR24"), 0.0, 0.25, 10.0, [("Bell", 125, -2.5, 1.0), ("Bell", 400, -1.5, 1.8)]),
    ]),
    ("Halvard", "Fathom", "F118", "1_0_0_0_3", "Subwoofer", "single 18-inch bass reflex subwoofer", [
        ("Low", (30, "BW24"), (100, "LR24"), 0.0, 0.00, 10.0, [("Bell", 55, 1.5, 1.5)]),
    ]),
    ("Halvard", "Fathom", "F218", "1_0_0_0_1", "Subwoofer", "dual 18-inch bass reflex subwoofer", [
        ("Low", (28, "BW24"), (95, "LR24"), 0.0, 0.00, 12.0, [("Bell", 48, 1.0, 1.3)]),
    ]),
    ("Orvane", "Skerry", "SK208", "2_0_1_0_5", "LineArray", "dual 8-inch line array element", [
        ("High", (1100, "LR24"), (FULL, "LR24"), -7.0, 0.00, 3.0, [("Bell", 4200, -1.5, 3.0), ("HighShelf", 9000, 3.0, 0.7)]),
        ("Low", (80, "BW24"), (1100, "LR24"), 0.0, 0.10, 7.0, [("Bell", 300, -2.0, 1.6)]),
    ]),
    ("Orvane", "Skerry", "SK210", "2_0_1_0_5", "LineArray", "dual 10-inch line array element", [
        ("High", (1000, "LR24"), (FULL, "LR24"), -6.5, 0.00, 3.5, [("Bell", 4000, -2.0, 3.0), ("HighShelf", 9000, 3.0, 0.7)]),
        ("Low", (65, "BW24"), (1000, "LR24"), 0.0, 0.14, 8.0, [("Bell", 250, -2.5, 1.5)]),
    ]),
    ("Orvane", "Cairn", "C6", "1_3_0_0_0", "TwoWay", "6-inch compact point source", [
        ("Main", (90, "BW12"), (FULL, "LR24"), 0.0, 0.00, 4.0, [("Bell", 180, 2.0, 1.0), ("Bell", 2600, -2.0, 2.0)]),
    ]),
    ("Orvane", "Cairn", "C10", "1_3_0_0_0", "TwoWay", "10-inch point source", [
        ("Main", (70, "BW12"), (FULL, "LR24"), 0.0, 0.00, 6.0, [("Bell", 140, 1.5, 1.0), ("Bell", 2200, -2.5, 2.0)]),
    ]),
    ("Brisca", "Vellum", "V12", "1_0_2_0_8", "ThreeWay", "12-inch three-way club cabinet", [
        ("High", (5000, "LR24"), (FULL, "LR24"), -8.0, 0.00, 2.0, [("HighShelf", 11000, 1.0, 0.7)]),
        ("Mid", (600, "LR24"), (5000, "LR24"), -3.0, 0.05, 5.0, [("Bell", 1600, -2.0, 2.5)]),
        ("Low", (55, "BW12"), (600, "LR24"), 0.0, 0.21, 9.0, [("Bell", 150, -1.5, 1.2)]),
    ]),
    ("Brisca", "Vellum", "V15", "1_0_2_0_8", "ThreeWay", "15-inch three-way club cabinet", [
        ("High", (4500, "LR24"), (FULL, "LR24"), -7.5, 0.00, 2.5, [("HighShelf", 11000, 1.0, 0.7)]),
        ("Mid", (500, "LR24"), (4500, "LR24"), -2.5, 0.06, 5.5, [("Bell", 1400, -2.5, 2.5)]),
        ("Low", (45, "BW12"), (500, "LR24"), 0.0, 0.27, 10.0, [("Bell", 120, -2.0, 1.1)]),
    ]),
    ("Brisca", "Vellum", "VS18", "1_0_0_0_2", "Subwoofer", "18-inch horn-loaded subwoofer", [
        ("Low", (32, "BW24"), (110, "LR24"), 0.0, 0.00, 11.0, [("Bell", 62, 1.0, 1.4)]),
    ]),
    # The generic entry that the wizard lists as "Not Listed???": flat, nothing filtered.
    ("Custom", "Custom", "FullRange", "1_0_0_0_0", "FullRange", "any full-range loudspeaker, no processing", [
        ("Main", (NONE, "BW12"), (FULL, "BW12"), 0.0, 0.00, 20.0, []),
    ]),
]

# brand, series, model, version, channels, watts per channel at 8 ohm, gain dB, input sensitivities (V),
# maximum analog input dBu, has DSP, bridgeable.
AMPLIFIERS = [
    ("Corvell", "Q", "Q2000", "1_0_0_0_2", 2, 650, 32.0, ["0.775", "1.4"], 21.0, False, True),
    ("Corvell", "Q", "Q4000", "1_0_0_0_2", 2, 1300, 32.0, ["0.775", "1.4"], 21.0, False, True),
    ("Corvell", "QX", "QX4", "1_1_0_0_0", 4, 800, 35.0, ["1.0", "1.4"], 24.0, True, False),
    ("Tamsin", "Dray", "DR6", "2_0_0_0_1", 2, 1500, 29.0, ["0.775", "1.0", "1.4"], 20.0, False, True),
    ("Tamsin", "Dray", "DR10", "2_0_0_0_1", 2, 2500, 32.0, ["0.775", "1.0", "1.4"], 20.0, False, True),
    ("Custom", "Custom", "Generic", "1_0_0_0_0", 2, 0, 32.0, ["0.775", "1.0", "1.4", "2.0"], 24.0, False, False),
]


def attrs(**pairs):
    return "".join(" %s=%s" % (k, quoteattr(str(v))) for k, v in pairs.items())


def number(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def cabinet_xml(brand, series, model, version, kind, description, outputs):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<Cabinet%s>" % attrs(Brand=brand, Series=series, Model=model, Version=version.replace("_", "."),
                                   Type=kind, Bands=len(outputs), TargetProduct="KX9"),
             "  <Description>%s</Description>" % description]
    for band, (hp, hp_slope), (lp, lp_slope), gain, delay, limit, peq in outputs:
        lines.append("  <Output%s>" % attrs(Band=band))
        lines.append("    <Crossover%s/>" % attrs(HighPassFrequency=number(hp), HighPassType=hp_slope,
                                                   LowPassFrequency=number(lp), LowPassType=lp_slope))
        lines.append("    <Gain%s/>" % attrs(Value=number(gain), Polarity="Normal"))
        lines.append("    <Delay%s/>" % attrs(Milliseconds=number(delay)))
        lines.append("    <PEQ%s>" % attrs(Bands=len(peq)))
        for i, (ftype, freq, g, q) in enumerate(peq, 1):
            lines.append("      <Band%s/>" % attrs(Index=i, Type=ftype, Frequency=number(freq), Gain=number(g),
                                                  Q=number(q)))
        lines.append("    </PEQ>")
        lines.append("    <Limiter%s/>" % attrs(Threshold=number(limit), Attack="1", Release="80"))
        lines.append("  </Output>")
    lines.append("</Cabinet>")
    return ("\n".join(lines) + "\n").encode()


def amplifier_xml(brand, series, model, version, channels, watts, gain, sensitivities, max_input, dsp, bridge):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<AmplifierInfo%s>" % attrs(Brand=brand, Series=series, Model=model, PoweredSpeaker="false",
                                         DSP="true" if dsp else "false", TargetProduct="KX9",
                                         Version=version.replace("_", ".")),
             "  <Channels%s/>" % attrs(Count=channels, PowerAt8Ohm=watts, Bridgeable="true" if bridge else "false"),
             "  <Gain%s/>" % attrs(Value=number(gain)),
             "  <MaxAnalogInput%s/>" % attrs(dBu=number(max_input))]
    for volts in sensitivities:
        lines.append("  <Sensitivity%s/>" % attrs(Volts=volts))
    lines.append("</AmplifierInfo>")
    return ("\n".join(lines) + "\n").encode()


def write_folder(folder, files):
    os.makedirs(folder, exist_ok=True)
    for old in os.listdir(folder):
        if old.endswith(".hdf") or old == "Manifest":
            os.remove(os.path.join(folder, old))
    names = sorted(files)
    for name in names:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(encode(name, files[name], SCRAMBLED))
    with open(os.path.join(folder, "Manifest"), "w", encoding="ascii", newline="\n") as f:
        f.write("".join(name + "\n" for name in names))
    return len(names)


def main():
    root = os.path.dirname(HERE)
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "Resources", "data")
    speakers = {"%s_%s_%s_%s.hdf" % (s[0], s[1], s[2], s[3]): cabinet_xml(*s) for s in SPEAKERS}
    amplifiers = {"%s_%s_%s_%s.hdf" % (a[0], a[1], a[2], a[3]): amplifier_xml(*a) for a in AMPLIFIERS}
    n = write_folder(os.path.join(out, "SpeakerTunings"), speakers)
    m = write_folder(os.path.join(out, "AmpData"), amplifiers)
    print("%d speaker tunings and %d amplifier data files under %s" % (n, m, out))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Draws every image the program loads under Resources/.

    /usr/bin/python3 tools/make-images.py [resources-folder]

The list of images, with their sizes, stretch axes and same-size groups, is
tools/image-catalogue.tsv; this script maps each entry to a drawing, checks the
drawing's size against the entry and writes the PNG. The tests read the same
catalogue to check the committed files.

A dark, high-contrast look for a dim front-of-house position. Stretched images
are drawn for nine-slice scaling with the middle third of each side as the
stretchable centre: corners, borders and highlight lines stay in the outer
thirds, and the centre rows and columns are uniform. Outer shapes share one
corner radius (6 on the tablet, 4 on the mobile layout). Small control images
are drawn analytically (imagegen/canvas.py), pictures and icons supersampled
(imagegen/sketch.py); both give byte-identical output from run to run with the
same PIL, FreeType and DejaVu. Needs Debian's python3-pil and fonts-dejavu-core.
"""

import os
import sys

from imagegen import controls, helppictures, mainscene, markers, menubar, wizardpictures

HERE = os.path.dirname(os.path.abspath(__file__))
CATALOGUE = os.path.join(HERE, "image-catalogue.tsv")


def read_catalogue():
    entries = []
    with open(CATALOGUE, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            path, width, height, stretch, group, use = line.rstrip("\n").split("\t")
            entries.append((path, int(width), int(height), stretch, group, use))
    return entries


def drawers():
    d = {}
    common, menu, mobile, scene, wiz, helps = ("medium/Common/", "medium/MenuBar/", "medium/MenuBar/mobile/",
                                               "medium/MainScene/", "medium/Wizard/", "medium/Help/")
    fixed = {
        "Button": controls.button, "ButtonOn": controls.button_on, "ButtonHighlighted": controls.button_highlighted,
        "ButtonTransparent": controls.button_transparent, "SliderBG": controls.slider_bg,
        "SliderProgress": controls.slider_progress, "SliderKnob": controls.slider_knob,
        "MeterBG": controls.meter_bg, "MeterFill": controls.meter_fill, "levelTop": controls.level_top,
        "Picker": controls.picker, "ComboBox": controls.combo_box, "ArrowButtonDown": controls.arrow_button_down,
        "scrollBar": controls.scroll_bar, "scrollKnob": controls.scroll_knob, "Black80": controls.black80,
        "Button_mobile": controls.button_mobile, "ButtonOn_mobile": controls.button_on_mobile,
        "ButtonHighlighted_mobile": controls.button_highlighted_mobile,
        "SliderBG_mobile": controls.slider_bg_mobile, "SliderProgress_mobile": controls.slider_progress_mobile,
        "SliderKnob_mobile": controls.slider_knob_mobile, "MeterBG_mobile": controls.meter_bg_mobile,
        "MeterFill_mobile": controls.meter_fill_mobile, "Panel": controls.group_panel,
        "Dot": lambda: controls.dot(False), "DotOn": lambda: controls.dot(True),
        "KX9_DiscoveryDevice": markers.discovery_device, "DelaySpeaker": markers.delay_speaker,
        "IconWarning": lambda: markers.icon48("warning", markers.AMBER),
        "IconPlay": lambda: markers.icon48("play"), "IconSearch": lambda: markers.icon48("search"),
        "IconLock": lambda: markers.icon48("lock"), "IconUnlock": lambda: markers.icon48("unlock"),
    }
    for name, fn in fixed.items():
        d[common + name + ".png"] = fn
    for n in range(1, 13):
        d[common + "BusyProgressFrame%d.png" % n] = (lambda n: lambda: controls.busy_frame(n))(n)
    for colour in ("Green", "Yellow", "Red", "Off"):
        d[common + "LED%s.png" % colour] = (lambda c: lambda: controls.led(c))(colour)
    for band in range(1, 9):
        d[common + "ButtonBG%d.png" % band] = (lambda b: lambda: markers.peq_band_button(b, False))(band)
        d[common + "ButtonBG%dOn.png" % band] = (lambda b: lambda: markers.peq_band_button(b, True))(band)
    for band in range(3):
        d[common + "CrossoverBand%d_Off.png" % band] = (lambda b: lambda: markers.crossover_handle(b, False))(band)
        d[common + "CrossoverBand%d_On.png" % band] = (lambda b: lambda: markers.crossover_handle(b, True))(band)

    d[menu + "TopLogo.png"] = menubar.top_logo
    for folder, mobile_layout in ((menu, False), (mobile, True)):
        d[folder + "TopTile.png"] = (lambda m: lambda: menubar.top_tile(m))(mobile_layout)
        d[folder + "Meters.png"] = (lambda m: lambda: menubar.meters_button(False, m))(mobile_layout)
        d[folder + "MetersOn.png"] = (lambda m: lambda: menubar.meters_button(True, m))(mobile_layout)
        for base in menubar.BUTTONS:
            d[folder + base + ".png"] = (lambda b, m: lambda: menubar.menu_button(b, False, m))(base, mobile_layout)
            d[folder + base + "On.png"] = (lambda b, m: lambda: menubar.menu_button(b, True, m))(base, mobile_layout)
    for name in menubar.PRESET_INDICATORS:
        d[menu + name + ".png"] = (lambda n: lambda: menubar.preset_indicator(n))(name)

    for name, fn in mainscene.PICTURES.items():
        d[scene + name + ".png"] = fn
    for name, fn in wizardpictures.PICTURES.items():
        d[wiz + name + ".png"] = fn
    for name in helppictures.PAGES:
        d[helps + name + ".png"] = (lambda n: lambda: helppictures.help_picture(n))(name)
    d["data/KX9Icon.png"] = mainscene.window_icon
    return d


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(HERE), "Resources")
    entries = read_catalogue()
    draw = drawers()
    listed = {e[0] for e in entries}
    if listed != set(draw) or len(listed) != len(entries):
        sys.exit("catalogue and drawings differ: only listed %s, only drawn %s, %d entries for %d names" % (
            sorted(listed - set(draw)), sorted(set(draw) - listed), len(entries), len(listed)))
    for path, width, height, _stretch, _group, _use in entries:
        image = draw[path]()
        if hasattr(image, "image"):
            image = image.image()
        if image.size != (width, height):
            sys.exit("%s: drawn %dx%d, catalogued %dx%d" % (path, image.width, image.height, width, height))
        target = os.path.join(out, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        image.save(target)
    print("%d images written under %s" % (len(entries), out))


if __name__ == "__main__":
    main()

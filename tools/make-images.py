#!/usr/bin/python3
"""Draws the common control images under Resources/medium/Common.

    /usr/bin/python3 tools/make-images.py [output-folder]

A dark, high-contrast look for a dim front-of-house position. Every stretched
image is drawn for nine-slice scaling with the middle third of each side as the
stretchable centre: corners, borders and highlight lines stay in the outer
thirds, and the centre rows and columns are uniform. Outer shapes share one
corner radius; a shape inset by d pixels uses RADIUS - d, so edges stay
concentric. Anti-aliasing is analytic (signed distances), so the output is
byte-identical from run to run. Needs Debian's python3-pil.
"""

import math
import os
import sys

from PIL import Image

RADIUS = 6

# Palette: greys close to the program's table colours, red accent close to the selected-row colour.
BORDER = (118, 118, 118)
FACE = (44, 44, 46)
FACE_TOP = (74, 74, 76)
ON_BORDER = (214, 70, 60)
ON_FACE = (150, 18, 16)
ON_TOP = (188, 48, 42)
LIT_BORDER = (255, 168, 150)
LIT_FACE = (196, 28, 22)
LIT_TOP = (236, 88, 76)
WELL_BORDER = (111, 111, 111)
WELL_FACE = (22, 22, 24)
WELL_SHADOW = (10, 10, 10)
LIGHT = (232, 232, 232)


class Canvas:
    """Straight-alpha RGBA pixels composited with 'over'."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [(0.0, 0.0, 0.0, 0.0)] * (width * height)

    def paint(self, coverage, colour, alpha=1.0):
        """coverage(x, y) -> 0..1 at pixel centres; colour is (r, g, b) or a function of the row."""
        for y in range(self.height):
            rgb = colour(y) if callable(colour) else colour
            for x in range(self.width):
                a = coverage(x + 0.5, y + 0.5) * alpha
                if a <= 0.0:
                    continue
                i = y * self.width + x
                dr, dg, db, da = self.pixels[i]
                out_a = a + da * (1.0 - a)
                keep = da * (1.0 - a)
                self.pixels[i] = (
                    (rgb[0] * a + dr * keep) / out_a,
                    (rgb[1] * a + dg * keep) / out_a,
                    (rgb[2] * a + db * keep) / out_a,
                    out_a,
                )

    def save(self, path):
        data = bytearray()
        for r, g, b, a in self.pixels:
            if a <= 0.0:
                data += bytes(4)
            else:
                data += bytes((round(r), round(g), round(b), round(a * 255)))
        Image.frombytes("RGBA", (self.width, self.height), bytes(data)).save(path)


def edge(distance):
    """Coverage of a pixel whose centre is `distance` outside a shape edge."""
    return min(1.0, max(0.0, 0.5 - distance))


def round_rect(x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def coverage(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return edge(outside + min(max(qx, qy), 0.0) - radius)

    return coverage


def inset_rect(width, height, inset, radius=None):
    r = RADIUS - inset if radius is None else radius
    return round_rect(inset, inset, width - inset, height - inset, max(r, 1))


def capsule(ax, ay, bx, by, radius):
    def coverage(x, y):
        px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
        return edge(math.hypot(px - dx * t, py - dy * t) - radius)

    return coverage


def triangle(points, samples=4):
    def inside(x, y):
        signs = []
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            signs.append((bx - ax) * (y - ay) - (by - ay) * (x - ax) >= 0)
        return all(signs) or not any(signs)

    def coverage(x, y):
        hits = 0
        for i in range(samples):
            for j in range(samples):
                hits += inside(x - 0.5 + (i + 0.5) / samples, y - 0.5 + (j + 0.5) / samples)
        return hits / (samples * samples)

    return coverage


def rows(default, special):
    """A colour per row: `special` maps row numbers to colours."""
    return lambda y: special.get(y, default)


def framed(width, height, border, face, top=None, bottom=None):
    """A rounded panel with a 1-pixel border and optional lines on its first and last inner rows."""
    canvas = Canvas(width, height)
    canvas.paint(inset_rect(width, height, 0), border)
    special = {}
    if top:
        special[1] = top
    if bottom:
        special[height - 2] = bottom
    canvas.paint(inset_rect(width, height, 1), rows(face, special))
    return canvas


def single(width, height, coverage, colour):
    """One shape on a transparent image."""
    canvas = Canvas(width, height)
    canvas.paint(coverage, colour)
    return canvas


def button():
    return framed(48, 48, BORDER, FACE, top=FACE_TOP)


def button_on():
    return framed(48, 48, ON_BORDER, ON_FACE, top=ON_TOP)


def button_highlighted():
    return framed(48, 48, LIT_BORDER, LIT_FACE, top=LIT_TOP)


def button_transparent():
    return Canvas(48, 48)


def picker():
    return framed(150, 42, WELL_BORDER, WELL_FACE, top=WELL_SHADOW)


def combo_box():
    return framed(150, 126, (140, 140, 140), (18, 18, 20))


def arrow_button_down():
    return single(30, 30, triangle([(8.5, 12.0), (21.5, 12.0), (15.0, 19.0)]), LIGHT)


def slider_bg():
    return framed(48, 24, (100, 100, 100), (14, 14, 14), top=(6, 6, 6))


def slider_progress():
    # Light grey so that the panel's colour tints it; inset 3 so it sits inside the track's border.
    return single(48, 24, inset_rect(48, 24, 3), rows(LIGHT, {3: (255, 255, 255), 20: (196, 196, 196)}))


def slider_knob():
    canvas = Canvas(30, 44)
    canvas.paint(inset_rect(30, 44, 0), (20, 20, 20))
    canvas.paint(inset_rect(30, 44, 1), rows((214, 214, 214), {1: (248, 248, 248), 42: (170, 170, 170)}))
    canvas.paint(round_rect(14, 8, 16, 36, 1), (200, 24, 20))
    return canvas


def meter_bg():
    return framed(27, 27, (92, 92, 92), (12, 12, 12))


def meter_fill():
    return single(27, 27, inset_rect(27, 27, 2), (24, 214, 72))


def level_top():
    return single(27, 6, round_rect(2, 1, 25, 5, 2), (255, 240, 160))


def scroll_bar():
    return framed(24, 24, (72, 72, 72), (24, 24, 24))


def scroll_knob():
    return single(24, 24, inset_rect(24, 24, 3), rows((150, 150, 150), {3: (186, 186, 186)}))


def black80():
    canvas = Canvas(24, 24)
    canvas.paint(lambda x, y: 1.0, (0, 0, 0), alpha=0.8)
    return canvas


def busy_frame(frame):
    """Twelve spokes; the brightest one steps clockwise by one spoke per frame."""
    canvas = Canvas(64, 64)
    lead = frame - 1
    for spoke in range(12):
        angle = math.radians(spoke * 30)
        sx, sy = math.sin(angle), -math.cos(angle)
        age = (lead - spoke) % 12
        canvas.paint(capsule(32 + 14 * sx, 32 + 14 * sy, 32 + 27 * sx, 32 + 27 * sy, 3), LIGHT,
                     alpha=1.0 - 0.075 * age)
    return canvas


IMAGES = {
    "Button.png": button,
    "ButtonOn.png": button_on,
    "ButtonHighlighted.png": button_highlighted,
    "ButtonTransparent.png": button_transparent,
    "SliderBG.png": slider_bg,
    "SliderProgress.png": slider_progress,
    "SliderKnob.png": slider_knob,
    "MeterBG.png": meter_bg,
    "MeterFill.png": meter_fill,
    "levelTop.png": level_top,
    "Picker.png": picker,
    "ComboBox.png": combo_box,
    "ArrowButtonDown.png": arrow_button_down,
    "scrollBar.png": scroll_bar,
    "scrollKnob.png": scroll_knob,
    "Black80.png": black80,
}
for _n in range(1, 13):
    IMAGES["BusyProgressFrame%d.png" % _n] = (lambda n: lambda: busy_frame(n))(_n)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "Resources", "medium", "Common")
    os.makedirs(out, exist_ok=True)
    for name, draw in IMAGES.items():
        canvas = draw()
        canvas.save(os.path.join(out, name))
        print("%s %dx%d" % (name, canvas.width, canvas.height))


if __name__ == "__main__":
    main()

"""Analytic drawing of the small control images: straight-alpha RGBA pixels,
anti-aliased from signed distances, so that the output is byte-identical from
run to run and the stretchable middle thirds of nine-slice images stay uniform.
Slow (pure Python per pixel): meant for images of a few thousand pixels.
"""

import math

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

    def image(self):
        data = bytearray()
        for r, g, b, a in self.pixels:
            if a <= 0.0:
                data += bytes(4)
            else:
                data += bytes((round(r), round(g), round(b), round(a * 255)))
        return Image.frombytes("RGBA", (self.width, self.height), bytes(data))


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


def disc(cx, cy, radius):
    return lambda x, y: edge(math.hypot(x - cx, y - cy) - radius)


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


def framed(width, height, border, face, top=None, bottom=None, radius=RADIUS):
    """A rounded panel with a 1-pixel border and optional lines on its first and last inner rows."""
    canvas = Canvas(width, height)
    canvas.paint(inset_rect(width, height, 0, radius), border)
    special = {}
    if top:
        special[1] = top
    if bottom:
        special[height - 2] = bottom
    canvas.paint(inset_rect(width, height, 1, radius - 1), rows(face, special))
    return canvas


def single(width, height, coverage, colour):
    """One shape on a transparent image."""
    canvas = Canvas(width, height)
    canvas.paint(coverage, colour)
    return canvas

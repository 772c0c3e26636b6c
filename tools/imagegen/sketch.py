"""Supersampled drawing for the larger pictures and icons.

Shapes are drawn with PIL at SCALE times the final size on premultiplied
pixels and box-reduced, so edges are anti-aliased without dark fringes on
transparent ground; text is rendered afterwards at the final size with
FreeType's hinting, which keeps small captions crisp. Coordinates are final
pixels (floats allowed), y down, origin at the top left. Everything is
deterministic for a given PIL, FreeType and DejaVu.
"""

import math
import os

from PIL import Image, ImageDraw, ImageFont

SCALE = 4
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
_FONTS = {}


def font(size, bold=False):
    key = (size, bold)
    if key not in _FONTS:
        name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
        _FONTS[key] = ImageFont.truetype(os.path.join(FONT_DIR, name), size)
    return _FONTS[key]


def text_width(text, size, bold=False):
    return font(size, bold).getlength(text)


def mix(a, b, t):
    """Colour a moved towards b by t (0..1)."""
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def rgba(colour, alpha=255):
    return tuple(colour[:3]) + ((colour[3],) if len(colour) == 4 else (alpha,))


class Sketch:
    def __init__(self, width, height, background=None):
        self.width = width
        self.height = height
        self._big = Image.new("RGBA", (width * SCALE, height * SCALE), (0, 0, 0, 0))
        if background is not None:
            self.fill_rect(0, 0, width, height, background)
        self._texts = []

    # ---- shapes, drawn on the supersampled image

    @staticmethod
    def _s(v):
        return v * SCALE

    def _paint(self, bbox, colours, fn):
        """Runs fn(draw, dx, dy) with big-pixel offsets. Opaque shapes go straight onto the
        image; translucent ones onto a layer the size of bbox, composited after."""
        if all(len(c) == 3 or c[3] == 255 for c in colours if c is not None):
            fn(ImageDraw.Draw(self._big), 0, 0)
            return
        x0 = max(0, int(bbox[0]) - 2)
        y0 = max(0, int(bbox[1]) - 2)
        x1 = min(self._big.width, int(bbox[2]) + 3)
        y1 = min(self._big.height, int(bbox[3]) + 3)
        if x1 <= x0 or y1 <= y0:
            return
        layer = Image.new("RGBA", (x1 - x0, y1 - y0), (0, 0, 0, 0))
        fn(ImageDraw.Draw(layer), x0, y0)
        self._big.alpha_composite(layer, dest=(x0, y0))

    def _box(self, x0, y0, x1, y1, dx=0, dy=0):
        return [self._s(x0) - dx, self._s(y0) - dy, self._s(x1) - 1 - dx, self._s(y1) - 1 - dy]

    def fill_rect(self, x0, y0, x1, y1, colour):
        self.round_rect(x0, y0, x1, y1, 0, fill=colour)

    def round_rect(self, x0, y0, x1, y1, radius, fill=None, outline=None, width=1.0):
        """A rounded rectangle; the outline lies inside the box."""
        r = max(0, round(self._s(radius)))
        w = max(1, round(self._s(width)))

        def fn(draw, dx, dy):
            box = self._box(x0, y0, x1, y1, dx, dy)
            draw.rounded_rectangle(box, r, fill=None if fill is None else rgba(fill),
                                   outline=None if outline is None else rgba(outline), width=w)

        self._paint(self._box(x0, y0, x1, y1), (fill, outline), fn)

    def vgradient(self, x0, y0, x1, y1, top, bottom):
        """A vertical gradient filling a box (opaque colours)."""
        bx = [round(v) for v in self._box(x0, y0, x1, y1)]
        h = max(1, bx[3] - bx[1])
        draw = ImageDraw.Draw(self._big)
        for i in range(bx[1], bx[3] + 1):
            draw.line([(bx[0], i), (bx[2], i)], fill=rgba(mix(top, bottom, (i - bx[1]) / h)))

    def ellipse(self, cx, cy, rx, ry=None, fill=None, outline=None, width=1.0):
        ry = rx if ry is None else ry
        w = max(1, round(self._s(width)))

        def fn(draw, dx, dy):
            draw.ellipse(self._box(cx - rx, cy - ry, cx + rx, cy + ry, dx, dy),
                         fill=None if fill is None else rgba(fill),
                         outline=None if outline is None else rgba(outline), width=w)

        self._paint(self._box(cx - rx, cy - ry, cx + rx, cy + ry), (fill, outline), fn)

    def circle(self, cx, cy, r, fill=None, outline=None, width=1.0):
        self.ellipse(cx, cy, r, r, fill, outline, width)

    def polygon(self, points, fill):
        big = [(self._s(x), self._s(y)) for x, y in points]
        bbox = (min(p[0] for p in big), min(p[1] for p in big), max(p[0] for p in big), max(p[1] for p in big))
        self._paint(bbox, (fill,), lambda draw, dx, dy: draw.polygon([(x - dx, y - dy) for x, y in big],
                                                                      fill=rgba(fill)))

    def line(self, points, colour, width=1.0, round_caps=True):
        """A polyline of the given width with round joints (and caps)."""
        big = [(self._s(x), self._s(y)) for x, y in points]
        w = max(1, round(self._s(width)))
        r = self._s(width) / 2
        bbox = (min(p[0] for p in big) - r, min(p[1] for p in big) - r,
                max(p[0] for p in big) + r, max(p[1] for p in big) + r)

        def fn(draw, dx, dy):
            pts = [(x - dx, y - dy) for x, y in big]
            draw.line(pts, fill=rgba(colour), width=w, joint="curve")
            if round_caps:
                for x, y in (pts[0], pts[-1]):
                    draw.ellipse([x - r, y - r, x + r, y + r], fill=rgba(colour))

        self._paint(bbox, (colour,), fn)

    def arc(self, cx, cy, r, start, end, colour, width=1.0):
        """An arc from angle start to end in degrees (0 = right, clockwise, y down)."""
        steps = max(8, int(abs(end - start) / 4))
        pts = [(cx + r * math.cos(math.radians(start + (end - start) * i / steps)),
                cy + r * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]
        self.line(pts, colour, width)

    def curve(self, fn, x0, x1, colour, width=1.0, steps=96):
        """The graph y = fn(x) for x from x0 to x1."""
        self.line([(x0 + (x1 - x0) * i / steps, fn(x0 + (x1 - x0) * i / steps)) for i in range(steps + 1)],
                  colour, width)

    def glow(self, x0, y0, x1, y1, radius, colour, spread, strength=0.5):
        """A soft halo around a rounded box: rings of falling alpha."""
        for i in range(spread, 0, -1):
            a = round(255 * strength * (1 - i / (spread + 1)) ** 2)
            self.round_rect(x0 - i, y0 - i, x1 + i, y1 + i, radius + i, fill=rgba(colour, a))

    # ---- text, drawn at the final size after the shapes

    def text(self, x, y, text, size, colour, bold=False, anchor="mm"):
        """anchor as PIL's: first letter l/m/r, second a (ascender), m (middle), s (baseline), d."""
        self._texts.append((x, y, text, size, tuple(colour), bold, anchor))

    def text_lines(self, x, y, lines, size, colour, bold=False, spacing=1.35):
        """Left-aligned lines starting with the first line's top at y; returns the y below the last."""
        for line in lines:
            self.text(x, y, line, size, colour, bold, anchor="la")
            y += size * spacing
        return y

    def image(self):
        small = self._big.convert("RGBa").reduce(SCALE).convert("RGBA")
        for x, y, text, size, colour, bold, anchor in self._texts:
            mask = Image.new("L", small.size, 0)
            ImageDraw.Draw(mask).text((x, y), text, fill=255, font=font(size, bold), anchor=anchor)
            ink = Image.new("RGBA", small.size, rgba(colour))
            alpha = colour[3] if len(colour) == 4 else 255
            ink.putalpha(mask.point(lambda v: v * alpha // 255))
            small.alpha_composite(ink)
        return small


def wrap(text, size, width, bold=False):
    """Greedy word wrap of a paragraph to lines no wider than width pixels."""
    words, lines, line = text.split(), [], ""
    for word in words:
        candidate = word if not line else line + " " + word
        if text_width(candidate, size, bold) <= width or not line:
            line = candidate
        else:
            lines.append(line)
            line = word
    if line:
        lines.append(line)
    return lines

"""The menu bar along the top edge: logo, background strip, the six buttons with
their highlighted twins (swapped with setTexture, so each pair is the same
size) and the preset indicator.

Tablet: bar 70 high, meters button 128 wide, the other buttons 72, logo 107.
Mobile: bar 44 high, meters button 80, other buttons 45, no logo; the strip's
texture rectangle is 70 high on both layouts, so the mobile strip is 70 high
with the bar in its top 44 rows.

The meters button carries the mini meters, which draw in the button's own
coordinates (origin at its lower left): level bars at x 12, 22, 48, 58, 75, 85,
102, 112, 6 wide, from y 16 up to 56 (60 at +3 dB), lights from y 61 to 67;
on the mobile layout every coordinate times 0.625. The button shows dark wells
and lamp sockets exactly there.
"""

from . import icons
from .markers import badge
from .sketch import Sketch

LABEL = (200, 200, 200)
LIT_LABEL = (255, 255, 255)
TOP = (44, 44, 47)
BOTTOM = (20, 20, 22)
LIT_TOP = (110, 24, 20)
LIT_BOTTOM = (52, 10, 8)
ACCENT = (214, 70, 60)

BUTTONS = {  # base name: icon, caption
    "Info": ("info", "HELP"),
    "Utilities": ("gear", "UTILITIES"),
    "Presets": ("presets", "PRESETS"),
    "Home": ("home", "HOME"),
    "Wizard": ("wizard", "WIZARD"),
}

METER_COLUMNS = (12, 22, 48, 58, 75, 85, 102, 112)
METER_GROUPS = (("IN", 12, 22), ("LOW", 48, 58), ("MID", 75, 85), ("HIGH", 102, 112))


def bar_background(sk, width, height, lit=False):
    """The bar's face over rows 0 to height-1: a gradient, a shadow row and a light bottom edge."""
    top, bottom = (LIT_TOP, LIT_BOTTOM) if lit else (TOP, BOTTOM)
    sk.vgradient(0, 0, width, height - 2, top, bottom)
    sk.fill_rect(0, height - 2, width, height - 1, (8, 8, 8))
    sk.fill_rect(0, height - 1, width, height, ACCENT if lit else (78, 78, 80))


def top_tile(mobile):
    sk = Sketch(16, 70)
    bar_background(sk, 16, 44 if mobile else 70)
    return sk.image()


def top_logo():
    sk = Sketch(107, 70)
    bar_background(sk, 107, 70)
    sk.text(53, 31, "KX9", 32, (240, 240, 240), bold=True)
    sk.fill_rect(17, 47, 90, 49, ACCENT)
    sk.text(53.5, 58, "C O N T R O L", 8, (160, 160, 160), bold=True)
    return sk.image()


def _separator(sk, height):
    sk.fill_rect(0, 6, 1, height - 8, (66, 66, 70))


def menu_button(base, lit, mobile):
    width, height = (45, 44) if mobile else (72, 70)
    icon, caption = BUTTONS[base]
    sk = Sketch(width, height)
    bar_background(sk, width, height, lit)
    _separator(sk, height)
    colour = LIT_LABEL if lit else LABEL
    if mobile:
        icons.ICONS[icon](sk, (width - 24) / 2, 9, 24, colour)
    else:
        icons.ICONS[icon](sk, (width - 32) / 2, 9, 32, colour)
        size = 10 if len(caption) < 9 else 9
        sk.text(width / 2 + 0.5, 56, caption, size, colour, bold=True)
    return sk.image()


def meters_button(lit, mobile):
    f = 0.625 if mobile else 1.0
    width, height = (80, 44) if mobile else (128, 70)
    sk = Sketch(width, height)
    bar_background(sk, width, height, lit)
    _separator(sk, height)

    def img_y(y):  # meter coordinates have their origin at the lower left
        return height - y * f

    for label, a, b in METER_GROUPS:
        x0, x1 = (a - 3) * f, (b + 9) * f
        sk.round_rect(x0, img_y(58.5), x1, img_y(13.5), 2.5 * f, fill=(6, 6, 7), outline=(84, 84, 88), width=1)
        for x in (a, b):
            sk.round_rect((x - 1) * f, img_y(68), (x + 7) * f, img_y(60), 1, fill=(6, 6, 7),
                          outline=(84, 84, 88), width=1)
        if not mobile:
            sk.text((a + b + 6) / 2, 62.5, label, 8, LIT_LABEL if lit else (150, 150, 150), bold=True)
    return sk.image()


PRESET_INDICATORS = {
    "PresetUser": ("USER", (120, 176, 230)),
    "PresetFact": ("FACT", (232, 178, 64)),
    "PresetEdit": ("EDIT", (240, 96, 76)),
}


def preset_indicator(name):
    """40 wide (the bar places it by that width) and 28 high, so that it ends inside the bar."""
    text, colour = PRESET_INDICATORS[name]
    return badge(text, colour, 40, 28, 11)

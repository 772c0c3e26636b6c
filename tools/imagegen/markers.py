"""Small pictures under Common/ that are shown at their own size: the graphs'
band handles, the unit picture of the discovery screen, the delay marker and
the general-purpose icons."""

from . import icons
from .sketch import Sketch, mix

# The parametric EQ graph's band colours, bands 1 to 8.
PEQ_BAND_COLOURS = [(243, 68, 68), (247, 247, 146), (131, 246, 131), (207, 142, 234),
                    (255, 134, 30), (0, 233, 255), (51, 153, 0), (0, 100, 255)]

# The crossover graph draws bands 0, 1, 2 in green, yellow and red.
CROSSOVER_BAND_COLOURS = [(0, 230, 0), (240, 230, 0), (240, 40, 30)]

LIGHT = (232, 232, 232)
AMBER = (255, 190, 40)


def peq_band_button(band, selected):
    """A numbered handle; the graph shows it at 0.6 (0.8 when selected), so 64 pixels
    make a handle of about the 32-pixel grab radius."""
    colour = PEQ_BAND_COLOURS[band - 1]
    sk = Sketch(64, 64)
    if selected:
        sk.circle(32, 32, 29, fill=colour, outline=(255, 255, 255), width=4)
        sk.text(32, 33, str(band), 34, (16, 16, 16), bold=True)
    else:
        sk.circle(32, 32, 27, fill=(22, 22, 24, 220), outline=colour, width=5)
        sk.text(32, 33, str(band), 32, colour, bold=True)
    return sk.image()


def crossover_handle(band, selected):
    """A ring in the band's colour; the selected band's is filled. 40 pixels: the grab radius is 32."""
    colour = CROSSOVER_BAND_COLOURS[band]
    sk = Sketch(40, 40)
    if selected:
        sk.circle(20, 20, 17, fill=colour, outline=(255, 255, 255), width=3)
        sk.circle(20, 20, 4, fill=(255, 255, 255))
    else:
        sk.circle(20, 20, 15, fill=(0, 0, 0, 150), outline=colour, width=4)
    return sk.image()


def discovery_device():
    """The front of a one-unit rack processor, small enough to sit above two labels in the
    discovery screen's 200 by 80 unit buttons."""
    sk = Sketch(120, 22)
    sk.round_rect(0, 0, 120, 22, 3, fill=(58, 58, 62), outline=(140, 140, 144), width=1)
    for x in (1, 111):
        sk.fill_rect(x, 1, x + 8, 21, (40, 40, 44))
        sk.circle(x + 4, 6, 1.6, fill=(16, 16, 18))
        sk.circle(x + 4, 16, 1.6, fill=(16, 16, 18))
    sk.round_rect(14, 5, 52, 17, 1.5, fill=(8, 26, 34), outline=(70, 90, 100), width=1)
    sk.text(33, 11.5, "KX9", 9, (110, 220, 255), bold=True)
    sk.circle(60, 11, 2, fill=(24, 214, 72))
    for i in range(6):
        sk.round_rect(68 + i * 7, 7, 73 + i * 7, 15, 1, fill=(92, 92, 96))
    return sk.image()


def delay_speaker():
    """The delay screens' marker: a cabinet with a pointer to the track below it."""
    sk = Sketch(40, 48)
    sk.round_rect(8, 1, 32, 35, 3, fill=(40, 40, 44), outline=LIGHT, width=2)
    sk.circle(20, 9, 3, outline=LIGHT, width=1.5)
    sk.circle(20, 23, 7.5, outline=LIGHT, width=2)
    sk.circle(20, 23, 2.2, fill=LIGHT)
    sk.polygon([(13, 38), (27, 38), (20, 47)], (214, 70, 60))
    return sk.image()


def icon48(name, colour=LIGHT):
    sk = Sketch(48, 48)
    icons.ICONS[name](sk, 4, 4, 40, colour)
    return sk.image()


def badge(text, colour, width, height, size):
    """A rounded outline badge with a word in it (preset indicator and module states)."""
    sk = Sketch(width, height)
    sk.round_rect(0.5, 0.5, width - 0.5, height - 0.5, height / 4, fill=mix((20, 20, 22), colour, 0.18),
                  outline=colour, width=1.5)
    sk.text(width / 2, height / 2 + 0.5, text, size, colour, bold=True)
    return sk.image()

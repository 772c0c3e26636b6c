"""Pictures of the wizard pages: the microphone map of the automatic EQ, the level
assist's activity pictures, the wizard menu icons and a few illustrations."""

import math

from . import icons
from .sketch import Sketch, mix

LIGHT = (232, 232, 232)
STEEL = (196, 198, 204)
ACCENT = (214, 70, 60)
GREEN = (60, 220, 100)
AMBER = (255, 190, 40)
DIM = (96, 96, 100)


def cabinet_front(sk, x0, y0, x1, y1, colour, face, horn=True, woofer=True, width=3):
    sk.round_rect(x0, y0, x1, y1, 8, fill=face, outline=colour, width=width)
    cx = (x0 + x1) / 2
    w, h = x1 - x0, y1 - y0
    if horn:
        hy = y0 + h * 0.1
        sk.polygon([(cx - w * 0.3, hy), (cx + w * 0.3, hy), (cx + w * 0.14, hy + h * 0.22),
                    (cx - w * 0.14, hy + h * 0.22)], colour)
        sk.polygon([(cx - w * 0.3 + width, hy + width), (cx + w * 0.3 - width, hy + width),
                    (cx + w * 0.14 - width * 0.6, hy + h * 0.22 - width), (cx - w * 0.14 + width * 0.6,
                                                                           hy + h * 0.22 - width)], (14, 14, 16))
    if woofer:
        wy = y0 + h * (0.66 if horn else 0.5)
        r = min(w, h) * (0.32 if horn else 0.36)
        sk.circle(cx, wy, r, fill=(18, 18, 20), outline=colour, width=width)
        sk.circle(cx, wy, r * 0.62, fill=(34, 34, 38), outline=mix(colour, face, 0.4), width=max(1, width - 1))
        sk.circle(cx, wy, r * 0.24, fill=mix(colour, face, 0.5))


def autoeq_speaker():
    """Shown at half size, standing on the triangle's upper corners."""
    sk = Sketch(120, 160)
    cabinet_front(sk, 6, 4, 114, 156, STEEL, (40, 40, 44))
    return sk.image()


def equilateral_triangle():
    """The listening triangle: the speakers stand on the upper corners (130 to either side
    of the centre) and microphone position 1 is the lower corner, 113 below the centre."""
    sk = Sketch(268, 234)
    a, b, c = (4, 4), (264, 4), (134, 230)
    sk.polygon([a, b, c], (255, 255, 255, 14))
    steps = 26
    for p, q in ((a, b), (b, c), (c, a)):
        for i in range(steps):
            if i % 2:
                continue
            t0, t1 = i / steps, (i + 1) / steps
            sk.line([(p[0] + (q[0] - p[0]) * t0, p[1] + (q[1] - p[1]) * t0),
                     (p[0] + (q[0] - p[0]) * t1, p[1] + (q[1] - p[1]) * t1)], (150, 150, 156), 2.5)
    for x, y in (a, b, c):
        sk.circle(x, y, 3.5, fill=(190, 190, 196))
    return sk.image()


def rta_microphone():
    """A measurement microphone, capsule up; the map hangs it from its top edge at half size."""
    sk = Sketch(40, 160)
    sk.round_rect(14, 1, 26, 13, 3, fill=(40, 40, 44), outline=STEEL, width=2)
    for y in (5, 9):
        sk.line([(16, y), (24, y)], (120, 120, 126), 1)
    sk.polygon([(13, 13), (27, 13), (25, 58), (15, 58)], STEEL)
    sk.round_rect(15, 56, 25, 138, 3, fill=(170, 172, 178))
    sk.round_rect(13, 136, 27, 158, 3, fill=(60, 60, 64), outline=STEEL, width=2)
    sk.fill_rect(16, 150, 24, 152, (150, 150, 156))
    return sk.image()


def circle_active():
    """The current measurement position: a ring around the position's number (half size)."""
    sk = Sketch(96, 96)
    sk.circle(48, 48, 44, outline=(255, 96, 70, 90), width=6)
    sk.circle(48, 48, 40, outline=(255, 96, 70), width=7)
    sk.circle(48, 48, 32, outline=(255, 255, 255, 200), width=2)
    return sk.image()


def auto_levels(high, mid, low):
    """One side's stack of outputs for the level assist: each lit while it plays."""
    sk = Sketch(180, 300)
    boxes = (("HIGH", high, (28, 6, 152, 82), "horn"), ("MID", mid, (18, 92, 162, 180), "cone"),
             ("LOW", low, (8, 190, 172, 294), "woofer"))
    for label, lit, (x0, y0, x1, y1), driver in boxes:
        colour = GREEN if lit else DIM
        face = (22, 58, 34) if lit else (28, 28, 30)
        if lit:
            sk.glow(x0, y0, x1, y1, 8, GREEN, 5, 0.55)
        sk.round_rect(x0, y0, x1, y1, 8, fill=face, outline=colour, width=3)
        dx = x0 + (x1 - x0) * 0.34
        dy = (y0 + y1) / 2
        if driver == "horn":
            sk.polygon([(dx - 26, dy - 16), (dx + 26, dy - 16), (dx + 10, dy + 10), (dx - 10, dy + 10)], colour)
            sk.polygon([(dx - 22, dy - 13), (dx + 22, dy - 13), (dx + 8, dy + 7), (dx - 8, dy + 7)], (12, 12, 14))
        else:
            r = 27 if driver == "cone" else 40
            sk.circle(dx, dy, r, fill=(14, 14, 16), outline=colour, width=3)
            sk.circle(dx, dy, r * 0.35, fill=colour)
        text_x = x0 + (x1 - x0) * 0.76
        sk.text(text_x, dy, label, 16, (235, 255, 240) if lit else (140, 140, 146), bold=True)
    return sk.image()


def menu_icon(name):
    sk = Sketch(64, 64)
    icons.ICONS[name](sk, 6, 6, 52, LIGHT)
    return sk.image()


def state_icon(name, colour):
    sk = Sketch(96, 96)
    icons.ICONS[name](sk, 6, 6, 84, colour)
    return sk.image()


def connect_microphone():
    """The microphone on its stand, cabled to the unit's measurement input."""
    sk = Sketch(400, 200)
    # the unit
    sk.round_rect(8, 92, 228, 140, 4, fill=(50, 50, 54), outline=STEEL, width=2)
    sk.round_rect(24, 104, 86, 128, 2, fill=(8, 26, 34), outline=(70, 90, 100), width=1)
    sk.text(55, 116, "KX9", 14, (110, 220, 255), bold=True)
    for i in range(5):
        sk.circle(104 + i * 16, 116, 4, fill=(96, 96, 100))
    # its measurement input
    sk.circle(204, 116, 10, fill=(20, 20, 22), outline=AMBER, width=2.5)
    for px, py in ((200, 113), (208, 113), (204, 120)):
        sk.circle(px, py, 1.6, fill=AMBER)
    sk.text(204, 158, "RTA MIC IN", 12, AMBER, bold=True)
    # the cable, from the input round to the stand
    pts = []
    for i in range(41):
        t = i / 40
        x = 204 + (318 - 204) * t
        y = 116 + 70 * math.sin(math.pi * t) * (1 - t) + (150 - 116) * t * t
        pts.append((x, y))
    sk.line(pts, (150, 150, 156), 3)
    # stand and microphone
    sk.line([(330, 60), (330, 186)], (150, 150, 156), 4)
    sk.line([(304, 192), (330, 178), (356, 192)], (150, 150, 156), 4)
    sk.round_rect(322, 14, 338, 30, 4, fill=(40, 40, 44), outline=STEEL, width=2)
    sk.polygon([(321, 30), (339, 30), (336, 70), (324, 70)], STEEL)
    sk.round_rect(325, 68, 335, 150, 3, fill=(170, 172, 178))
    sk.line([(318, 150), (330, 150)], (150, 150, 156), 3)
    sk.text(314, 24, "measurement microphone", 11, (170, 170, 176), anchor="rm")
    return sk.image()


def amplifier():
    """An amplifier's front with its two gain controls, for the level pages."""
    sk = Sketch(300, 120)
    sk.round_rect(4, 12, 296, 108, 6, fill=(40, 40, 44), outline=(180, 180, 186), width=2)
    for x in (10, 280):
        sk.circle(x + 5, 24, 2.5, fill=(16, 16, 18))
        sk.circle(x + 5, 96, 2.5, fill=(16, 16, 18))
    for cx, label in ((110, "CH A"), (200, "CH B")):
        for k in range(11):
            a = math.radians(135 + k * 27)
            sk.line([(cx + 27 * math.cos(a), 56 + 27 * math.sin(a)), (cx + 32 * math.cos(a), 56 + 32 * math.sin(a))],
                    (150, 150, 156), 1.5)
        sk.circle(cx, 56, 22, fill=(26, 26, 28), outline=STEEL, width=2.5)
        a = math.radians(135 + 7 * 27)
        sk.line([(cx, 56), (cx + 17 * math.cos(a), 56 + 17 * math.sin(a))], LIGHT, 3)
        sk.text(cx, 98, label, 10, (170, 170, 176), bold=True)
    sk.circle(40, 60, 4, fill=GREEN)
    sk.text(40, 76, "POWER", 8, (150, 150, 156), bold=True)
    return sk.image()


PICTURES = {
    "AutoEQ_Speaker": autoeq_speaker,
    "AutoEQ_EquiTri": equilateral_triangle,
    "AutoEQ_RTAmic": rta_microphone,
    "CircleActive": circle_active,
    "ConnectMic": connect_microphone,
    "Amplifier": amplifier,
    "Warning": lambda: state_icon("warning", AMBER),
    "Complete": lambda: state_icon("check", GREEN),
}
# The activity pictures by name; the name's bits are high 4, mid 2, low 1.
for _name, _bits in (("Off", 0), ("LowON", 1), ("MidON", 2), ("MidLowON", 3), ("HighON", 4), ("HighLowON", 5),
                     ("HighMidON", 6), ("AllON", 7)):
    PICTURES["Auto-Levels_2spk_" + _name] = (lambda b: lambda: auto_levels(b & 4, b & 2, b & 1))(_bits)
for _name, _icon in (("RunAll", "run_all"), ("Setup", "sliders"), ("AutoEQ", "microphone"), ("HWL", "howl"),
                     ("Options", "gear"), ("Tunings", "cloud")):
    PICTURES["Menu" + _name] = (lambda icon: lambda: menu_icon(icon))(_icon)

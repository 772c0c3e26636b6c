"""The control images under Common/: buttons, slider, meter, picker, combo box,
scroll bar, backdrop, busy animation (tablet and mobile variants), page dots,
lamps and the group panel."""

import math

from .canvas import (BORDER, FACE, FACE_TOP, LIGHT, LIT_BORDER, LIT_FACE, LIT_TOP, ON_BORDER, ON_FACE, ON_TOP,
                     WELL_BORDER, WELL_FACE, WELL_SHADOW, Canvas, capsule, disc, framed, inset_rect, round_rect,
                     rows, single, triangle)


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


# ---- mobile variants: two thirds of the tablet size, corner radius 4

MOBILE_RADIUS = 4


def button_mobile():
    return framed(32, 32, BORDER, FACE, top=FACE_TOP, radius=MOBILE_RADIUS)


def button_on_mobile():
    return framed(32, 32, ON_BORDER, ON_FACE, top=ON_TOP, radius=MOBILE_RADIUS)


def button_highlighted_mobile():
    return framed(32, 32, LIT_BORDER, LIT_FACE, top=LIT_TOP, radius=MOBILE_RADIUS)


def slider_bg_mobile():
    return framed(32, 16, (100, 100, 100), (14, 14, 14), top=(6, 6, 6), radius=MOBILE_RADIUS)


def slider_progress_mobile():
    return single(32, 16, inset_rect(32, 16, 2, 2), rows(LIGHT, {2: (255, 255, 255), 13: (196, 196, 196)}))


def slider_knob_mobile():
    canvas = Canvas(20, 30)
    canvas.paint(inset_rect(20, 30, 0, MOBILE_RADIUS), (20, 20, 20))
    canvas.paint(inset_rect(20, 30, 1, MOBILE_RADIUS - 1),
                 rows((214, 214, 214), {1: (248, 248, 248), 28: (170, 170, 170)}))
    canvas.paint(round_rect(9, 5, 11, 25, 1), (200, 24, 20))
    return canvas


def meter_bg_mobile():
    return framed(18, 18, (92, 92, 92), (12, 12, 12), radius=MOBILE_RADIUS)


def meter_fill_mobile():
    return single(18, 18, inset_rect(18, 18, 1, MOBILE_RADIUS - 1), (24, 214, 72))


# ---- page dots, LEDs, group panel

def dot(lit):
    """Page dots: 32 pixels, so that the tablet's spacing of 27.2 is 32 at the dots' scale of 0.85."""
    canvas = Canvas(32, 32)
    if lit:
        canvas.paint(disc(16, 16, 8), LIGHT)
    else:
        canvas.paint(disc(16, 16, 7), (96, 96, 98))
        canvas.paint(disc(16, 16, 5.5), (52, 52, 54))
    return canvas


LED_COLOURS = {
    "Green": (24, 214, 72),
    "Yellow": (255, 210, 0),
    "Red": (255, 51, 0),
}


def led(name):
    """A square lamp with a lit top edge; drawn for nine-slice stretching like the buttons."""
    canvas = Canvas(24, 24)
    if name == "Off":
        canvas.paint(inset_rect(24, 24, 0), (88, 88, 90))
        canvas.paint(inset_rect(24, 24, 1), rows((30, 30, 32), {1: (52, 52, 54), 2: (40, 40, 42)}))
        return canvas
    colour = LED_COLOURS[name]
    lighter = tuple(round(c + (255 - c) * 0.5) for c in colour)
    darker = tuple(round(c * 0.55) for c in colour)
    canvas.paint(inset_rect(24, 24, 0), lighter)
    canvas.paint(inset_rect(24, 24, 1), rows(colour, {1: (255, 255, 255), 2: lighter, 22: darker}))
    return canvas


def group_panel():
    return framed(48, 48, (72, 72, 74), (30, 30, 32), top=(42, 42, 44))

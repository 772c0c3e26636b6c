"""The main scene's background, the start screen's logo, the pieces of the home
screen's signal-flow picture and the window icon."""

from PIL import Image

from . import icons
from .canvas import Canvas, disc, framed, triangle
from .markers import badge
from .sketch import Sketch

LIGHT = (232, 232, 232)
ACCENT = (214, 70, 60)
FLOW = (176, 176, 180)


def background(width, height):
    """Near-black with a faint lift towards the centre, so panels and text stand out
    without glare. The scene cuts the texture rectangle (0, 0, W, H) from it, so it is
    as large as the design resolution (1024 by 768 tablet; the mobile image is 480 wide)."""
    radial = Image.radial_gradient("L").resize((width, height), Image.BICUBIC)
    mask = radial.point(lambda v: max(0, 255 - v))
    centre = Image.new("RGBA", (width, height), (34, 35, 38, 255))
    edge = Image.new("RGBA", (width, height), (11, 11, 12, 255))
    return Image.composite(centre, edge, mask)


def start_logo():
    sk = Sketch(520, 200)
    sk.text(260, 78, "KX9", 112, (240, 240, 240), bold=True)
    sk.fill_rect(120, 140, 400, 145, ACCENT)
    sk.text(260, 166, "C O N T R O L", 22, (190, 190, 190), bold=True)
    sk.text(260, 192, "Loudspeaker management for the KX9 processor", 14, (130, 130, 130))
    return sk.image()


def block():
    """A module block of the home screen: blue-grey so that blocks read apart from buttons."""
    return framed(48, 48, (98, 108, 122), (34, 38, 46), top=(60, 68, 80), bottom=(24, 26, 32))


def state(on):
    return badge("ON", (60, 220, 100), 48, 20, 11) if on else badge("OFF", (120, 120, 124), 48, 20, 11)


def flow_line(horizontal):
    """A 2-pixel signal line with soft edges, stretchable along its length."""
    width, height = (24, 6) if horizontal else (6, 24)
    canvas = Canvas(width, height)
    weight = {1: 0.3, 2: 1.0, 3: 1.0, 4: 0.3}
    if horizontal:
        canvas.paint(lambda x, y: weight.get(int(y), 0.0), FLOW)
    else:
        canvas.paint(lambda x, y: weight.get(int(x), 0.0), FLOW)
    return canvas


def flow_arrow(right):
    points = [(2.0, 1.0), (11.0, 6.0), (2.0, 11.0)] if right else [(1.0, 2.0), (11.0, 2.0), (6.0, 11.0)]
    canvas = Canvas(12, 12)
    canvas.paint(triangle(points), FLOW)
    return canvas


def flow_joint():
    canvas = Canvas(10, 10)
    canvas.paint(disc(5, 5, 3.5), FLOW)
    return canvas


def home_icon(name):
    sk = Sketch(32, 32)
    icons.ICONS[name](sk, 2, 2, 28, LIGHT)
    return sk.image()


def window_icon():
    sk = Sketch(64, 64)
    sk.round_rect(2, 2, 62, 62, 12, fill=(30, 30, 33), outline=(130, 130, 136), width=2)
    sk.fill_rect(12, 44, 52, 48, ACCENT)
    sk.text(32, 28, "KX9", 19, (245, 245, 245), bold=True)
    return sk.image()


HOME_ICONS = {
    "IconGEQ": "geq", "IconREQ": "room_eq", "IconPEQ": "peq", "IconHWL": "howl", "IconSub": "sub",
    "IconComp": "compressor", "IconDelay": "delay", "IconXover": "crossover", "IconLimiter": "limiter",
    "IconRTA": "rta", "IconSigGen": "sine", "IconInput": "xlr", "IconOutput": "speaker", "IconUnit": "unit",
}

PICTURES = {
    "BG": lambda: background(1024, 768),
    "BG_mobile": lambda: background(480, 320),
    "StartLogo": start_logo,
    "Block": block,
    "StateOn": lambda: state(True),
    "StateOff": lambda: state(False),
    "FlowLineH": lambda: flow_line(True),
    "FlowLineV": lambda: flow_line(False),
    "FlowArrowRight": lambda: flow_arrow(True),
    "FlowArrowDown": lambda: flow_arrow(False),
    "FlowJoint": flow_joint,
}
for _name, _icon in HOME_ICONS.items():
    PICTURES[_name] = (lambda icon: lambda: home_icon(icon))(_icon)

"""Line icons on a 24-unit grid, drawn into a Sketch at any size.

Each icon takes the sketch, the top-left corner and the size of its square,
and one colour; strokes are 2 units wide (thinner at small sizes would vanish).
The same drawings serve the menu bar, the home screen blocks, the wizard menu
and the help pictures, so a module looks the same wherever it appears.
"""

import math


class Grid:
    def __init__(self, sketch, x, y, size, colour, stroke=2.0):
        self.sk = sketch
        self.x, self.y, self.u = x, y, size / 24.0
        self.colour = colour
        self.w = max(1.0, stroke * self.u)

    def p(self, x, y):
        return (self.x + x * self.u, self.y + y * self.u)

    def line(self, *pts, width=None, colour=None):
        self.sk.line([self.p(x, y) for x, y in pts], colour or self.colour, width or self.w)

    def poly(self, *pts, colour=None):
        self.sk.polygon([self.p(x, y) for x, y in pts], colour or self.colour)

    def circle(self, cx, cy, r, fill=False, colour=None, width=None):
        x, y = self.p(cx, cy)
        if fill:
            self.sk.circle(x, y, r * self.u, fill=colour or self.colour)
        else:
            self.sk.circle(x, y, r * self.u, outline=colour or self.colour, width=width or self.w)

    def rect(self, x0, y0, x1, y1, radius=1.5, fill=False, colour=None):
        a, b = self.p(x0, y0), self.p(x1, y1)
        if fill:
            self.sk.round_rect(a[0], a[1], b[0], b[1], radius * self.u, fill=colour or self.colour)
        else:
            self.sk.round_rect(a[0], a[1], b[0], b[1], radius * self.u, outline=colour or self.colour, width=self.w)

    def curve(self, fn, x0, x1, width=None):
        self.line(*[(x0 + (x1 - x0) * i / 48, fn(x0 + (x1 - x0) * i / 48)) for i in range(49)], width=width)

    def arc(self, cx, cy, r, start, end):
        x, y = self.p(cx, cy)
        self.sk.arc(x, y, r * self.u, start, end, self.colour, self.w)


def home(sk, x, y, size, colour):
    g = Grid(sk, x, y, size, colour)
    g.line((3, 12), (12, 3.5), (21, 12))
    g.line((5.5, 10), (5.5, 20.5), (18.5, 20.5), (18.5, 10))
    g.line((10, 20.5), (10, 14.5), (14, 14.5), (14, 20.5))


def info(sk, x, y, size, colour):
    g = Grid(sk, x, y, size, colour)
    g.circle(12, 12, 9.5)
    g.circle(12, 7.5, 1.4, fill=True)
    g.line((12, 11), (12, 17))


def gear(sk, x, y, size, colour):
    g = Grid(sk, x, y, size, colour)
    for k in range(8):
        a = math.radians(k * 45)
        g.line((12 + 6.5 * math.cos(a), 12 + 6.5 * math.sin(a)), (12 + 9.5 * math.cos(a), 12 + 9.5 * math.sin(a)),
               width=g.w * 1.6)
    g.circle(12, 12, 6.5)
    g.circle(12, 12, 2.5)


def presets(sk, x, y, size, colour):
    """A stack of preset slots."""
    g = Grid(sk, x, y, size, colour)
    g.rect(4, 3, 20, 8)
    g.rect(4, 10, 20, 15)
    g.rect(4, 17, 20, 22)
    for row in (5.5, 12.5, 19.5):
        g.circle(7.5, row, 1.1, fill=True)


def wizard(sk, x, y, size, colour):
    """A wand with a spark."""
    g = Grid(sk, x, y, size, colour)
    g.line((4, 20), (14, 10), width=g.w * 1.3)
    g.poly((17, 2.5), (18.3, 5.7), (21.5, 7), (18.3, 8.3), (17, 11.5), (15.7, 8.3), (12.5, 7), (15.7, 5.7))
    g.circle(21, 14, 1.0, fill=True)
    g.circle(9, 4, 1.0, fill=True)


def meters(sk, x, y, size, colour):
    g = Grid(sk, x, y, size, colour)
    for i, h in enumerate((10, 16, 7, 13)):
        g.rect(3 + i * 5, 21 - h, 6 + i * 5, 21, radius=0.6, fill=True)
    g.line((2, 22.5), (22, 22.5), width=g.w * 0.6)


def geq(sk, x, y, size, colour):
    """Graphic EQ: a row of faders."""
    g = Grid(sk, x, y, size, colour)
    for i, knob in enumerate((14, 9, 6, 11, 16)):
        cx = 4 + i * 4
        g.line((cx, 3), (cx, 21), width=g.w * 0.55)
        g.rect(cx - 1.6, knob - 1.4, cx + 1.6, knob + 1.4, radius=0.5, fill=True)


def peq(sk, x, y, size, colour):
    """Parametric EQ: a bell and a shelf over a baseline."""
    g = Grid(sk, x, y, size, colour)
    g.line((2, 16), (22, 16), width=g.w * 0.5)
    g.curve(lambda t: 16 - 11 * math.exp(-((t - 10) / 3.2) ** 2) + 3 * (1 / (1 + math.exp(-(t - 18) * 1.2))), 2, 22)


def room_eq(sk, x, y, size, colour):
    """Room EQ: a room outline with a correction curve."""
    g = Grid(sk, x, y, size, colour)
    g.line((3, 9), (12, 3), (21, 9), (21, 21), (3, 21), (3, 9), width=g.w * 0.7)
    g.curve(lambda t: 15 + 3 * math.sin((t - 5) / 2.2), 5, 19)


def howl(sk, x, y, size, colour):
    """Feedback suppression: notches cut into a line."""
    g = Grid(sk, x, y, size, colour)
    g.curve(lambda t: 7 + 11 * math.exp(-((t - 8) / 0.9) ** 2) + 9 * math.exp(-((t - 16) / 0.8) ** 2), 2, 22)
    g.line((2, 21.5), (22, 21.5), width=g.w * 0.5)


def sub(sk, x, y, size, colour):
    """Subharmonic synth: a slow wave under a fast one."""
    g = Grid(sk, x, y, size, colour)
    g.curve(lambda t: 15 + 6 * math.sin((t - 2) / 20 * 2 * math.pi), 2, 22)
    g.curve(lambda t: 6 + 2 * math.sin((t - 2) / 20 * 8 * math.pi), 2, 22, width=g.w * 0.6)


def compressor(sk, x, y, size, colour):
    """Compressor: a transfer curve bending at the knee."""
    g = Grid(sk, x, y, size, colour)
    g.line((3, 3), (3, 21), (21, 21), width=g.w * 0.5)
    g.line((3, 21), (12, 12), (21, 8))
    g.circle(12, 12, 1.6, fill=True)


def limiter(sk, x, y, size, colour):
    """Limiter: a curve flattening under a ceiling."""
    g = Grid(sk, x, y, size, colour)
    g.line((3, 7), (21, 7), width=g.w * 0.5)
    g.line((3, 3), (3, 21), (21, 21), width=g.w * 0.5)
    g.line((3, 21), (13, 10), (21, 9.5))


def delay(sk, x, y, size, colour):
    """Delay: a clock face."""
    g = Grid(sk, x, y, size, colour)
    g.circle(12, 13, 8.5)
    g.line((12, 13), (12, 8))
    g.line((12, 13), (15.5, 15))
    g.line((9.5, 2.5), (14.5, 2.5))


def crossover(sk, x, y, size, colour):
    """Crossover: a low and a high band crossing."""
    g = Grid(sk, x, y, size, colour)
    g.curve(lambda t: 6 + 14 / (1 + math.exp(-(t - 12) * 0.7)), 2, 22)
    g.curve(lambda t: 6 + 14 / (1 + math.exp((t - 12) * 0.7)), 2, 22)


def rta(sk, x, y, size, colour):
    """Analyser: spectrum bars under a peak line."""
    g = Grid(sk, x, y, size, colour)
    heights = (6, 10, 14, 11, 15, 9, 12, 7)
    for i, h in enumerate(heights):
        g.rect(2.5 + i * 2.5, 21 - h, 4.3 + i * 2.5, 21, radius=0.3, fill=True)
    g.line((2, 22.5), (22, 22.5), width=g.w * 0.5)


def sine(sk, x, y, size, colour):
    """Signal generator: a sine wave."""
    g = Grid(sk, x, y, size, colour)
    g.curve(lambda t: 12 - 7 * math.sin((t - 3) / 18 * 2 * math.pi), 3, 21)
    g.line((2, 12), (22, 12), width=g.w * 0.4)


def xlr(sk, x, y, size, colour):
    """An input socket with three pins."""
    g = Grid(sk, x, y, size, colour)
    g.circle(12, 12, 9)
    g.circle(8.5, 10, 1.4, fill=True)
    g.circle(15.5, 10, 1.4, fill=True)
    g.circle(12, 15.5, 1.4, fill=True)
    g.line((10.5, 3.8), (13.5, 3.8), width=g.w * 0.8)


def speaker(sk, x, y, size, colour):
    """A loudspeaker cabinet seen from the front."""
    g = Grid(sk, x, y, size, colour)
    g.rect(5, 2, 19, 22, radius=2)
    g.circle(12, 7, 2.2)
    g.circle(12, 15.5, 4.2)
    g.circle(12, 15.5, 1.2, fill=True)


def unit(sk, x, y, size, colour):
    """The processor: a rack unit with its display."""
    g = Grid(sk, x, y, size, colour)
    g.rect(1.5, 8, 22.5, 16, radius=1)
    g.rect(5, 10.3, 11, 13.7, radius=0.5, fill=True)
    g.circle(15, 12, 1.0, fill=True)
    g.circle(18.5, 12, 1.0, fill=True)


def microphone(sk, x, y, size, colour):
    g = Grid(sk, x, y, size, colour)
    g.rect(9, 2, 15, 13, radius=3)
    g.arc(12, 10, 6.5, 0, 180)
    g.line((12, 16.5), (12, 21))
    g.line((8, 21), (16, 21))


def warning(sk, x, y, size, colour):
    g = Grid(sk, x, y, size, colour)
    g.line((12, 2.5), (22, 20.5), (2, 20.5), (12, 2.5))
    g.line((12, 8.5), (12, 14))
    g.circle(12, 17.3, 1.3, fill=True)


def check(sk, x, y, size, colour):
    g = Grid(sk, x, y, size, colour)
    g.circle(12, 12, 10)
    g.line((7, 12.5), (10.5, 16), (17, 8.5), width=g.w * 1.2)


def play(sk, x, y, size, colour):
    g = Grid(sk, x, y, size, colour)
    g.circle(12, 12, 10)
    g.poly((9.5, 7), (17.5, 12), (9.5, 17))


def search(sk, x, y, size, colour):
    g = Grid(sk, x, y, size, colour)
    g.circle(10, 10, 6.5)
    g.line((15, 15), (21, 21), width=g.w * 1.4)


def lock(sk, x, y, size, colour, closed=True):
    g = Grid(sk, x, y, size, colour)
    g.rect(5, 11, 19, 21.5, radius=2, fill=True)
    if closed:
        g.line((8, 11), (8, 7.5))
        g.line((16, 11), (16, 7.5))
        g.arc(12, 7.5, 4, 180, 360)
    else:
        g.line((16, 11), (16, 5))
        g.arc(12, 5, 4, 180, 360)
        g.line((8, 5), (8, 6.5))


def unlock(sk, x, y, size, colour):
    lock(sk, x, y, size, colour, closed=False)


def cloud(sk, x, y, size, colour):
    """The cloud store with a download arrow."""
    g = Grid(sk, x, y, size, colour)
    g.arc(8, 12, 4.5, 90, 270)
    g.arc(12.5, 9, 5.5, 200, 340)
    g.arc(17, 12.5, 4, 270, 450)
    g.line((8, 16.5), (17, 16.5))
    g.line((12.5, 12), (12.5, 22))
    g.line((9.5, 19), (12.5, 22), (15.5, 19))


def run_all(sk, x, y, size, colour):
    """Every wizard in a row: three steps ticked off."""
    g = Grid(sk, x, y, size, colour)
    for i, row in enumerate((5, 12, 19)):
        g.line((3, row), (5, row + 2), (8, row - 2), width=g.w * 0.9)
        g.line((11, row), (21, row))


def sliders(sk, x, y, size, colour):
    """Set-up: three horizontal sliders."""
    g = Grid(sk, x, y, size, colour)
    for row, knob in ((6, 15), (12, 8), (18, 13)):
        g.line((3, row), (21, row), width=g.w * 0.6)
        g.circle(knob, row, 2.3, fill=True)


ICONS = {
    "home": home, "info": info, "gear": gear, "presets": presets, "wizard": wizard, "meters": meters,
    "geq": geq, "peq": peq, "room_eq": room_eq, "howl": howl, "sub": sub, "compressor": compressor,
    "limiter": limiter, "delay": delay, "crossover": crossover, "rta": rta, "sine": sine, "xlr": xlr,
    "speaker": speaker, "unit": unit, "microphone": microphone, "warning": warning, "check": check,
    "play": play, "search": search, "lock": lock, "unlock": unlock, "cloud": cloud, "run_all": run_all,
    "sliders": sliders,
}

#!/usr/bin/env python3
"""Draws the house's pictures as SVG (100 px = 1 world unit) and writes sprites.json.

Run from anywhere: python3 content/sprites/house/make_art.py, then build/playset content fmt to put
sprites.json back in the canonical layout. The rasterizer the game uses draws no
<text>, <use> or clipPath and needs gradients in percentages, so every picture is plain shapes."""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
INK = "#5a3b2e"
SETTINGS = {}


class Svg:
    def __init__(self, w, h):
        self.w, self.h, self.defs, self.body, self.n = w, h, [], [], 0

    def grad(self, top, bottom, horizontal=False):
        self.n += 1
        gid = f"g{self.n}"
        x2, y2 = ("100%", "0%") if horizontal else ("0%", "100%")
        self.defs.append(f'<linearGradient id="{gid}" x1="0%" y1="0%" x2="{x2}" y2="{y2}">'
                         f'<stop offset="0%" stop-color="{top}"/><stop offset="100%" stop-color="{bottom}"/></linearGradient>')
        return f"url(#{gid})"

    def add(self, s):
        self.body.append(s)
        return self

    def rect(self, x, y, w, h, fill, rx=0, stroke=INK, sw=6, extra=""):
        st = f' stroke="{stroke}" stroke-width="{sw}"' if stroke else ""
        return self.add(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{fill}"{st} {extra}/>')

    def circle(self, cx, cy, r, fill, stroke=INK, sw=6, extra=""):
        st = f' stroke="{stroke}" stroke-width="{sw}"' if stroke else ""
        return self.add(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}"{st} {extra}/>')

    def ellipse(self, cx, cy, rx, ry, fill, stroke=INK, sw=6, extra=""):
        st = f' stroke="{stroke}" stroke-width="{sw}"' if stroke else ""
        return self.add(f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="{fill}"{st} {extra}/>')

    def path(self, d, fill="none", stroke=INK, sw=6, extra=""):
        st = f' stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round" stroke-linecap="round"' if stroke else ""
        return self.add(f'<path d="{d}" fill="{fill}"{st} {extra}/>')

    def face(self, cx, cy, s=1.0, happy=True):
        e = 6 * s
        self.circle(cx - 16 * s, cy, e, INK, None)
        self.circle(cx + 16 * s, cy, e, INK, None)
        self.circle(cx - 14 * s, cy - 2.5 * s, 2.2 * s, "#ffffff", None)
        self.circle(cx + 18 * s, cy - 2.5 * s, 2.2 * s, "#ffffff", None)
        if happy:
            self.path(f"M{cx - 9 * s},{cy + 11 * s} Q{cx},{cy + 20 * s} {cx + 9 * s},{cy + 11 * s}", sw=3.5 * s)
        self.circle(cx - 27 * s, cy + 11 * s, 6 * s, "#ff8fa8", None, extra='opacity="0.55"')
        self.circle(cx + 27 * s, cy + 11 * s, 6 * s, "#ff8fa8", None, extra='opacity="0.55"')
        return self

    def save(self, name, pivot=(0.5, 0.5), shown=None):
        d = f"<defs>{''.join(self.defs)}</defs>" if self.defs else ""
        w, h = shown or (self.w, self.h)  # drawn smaller than its canvas when given
        svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
               f'viewBox="0 0 {self.w} {self.h}">{d}{"".join(self.body)}</svg>\n')
        with open(os.path.join(HERE, name), "w") as f:
            f.write(svg)
        SETTINGS[name] = {"pixelsPerUnit": 100, "pivot": list(pivot)}


# --- the room ---------------------------------------------------------------------------------

def background():
    W, H, FLOOR, MID = 4000, 1000, 860, 2000
    s = Svg(W, H)
    s.rect(0, 0, MID, FLOOR, s.grad("#fff6d8", "#ffe7b0"), stroke=None)          # kitchen wall
    s.rect(MID, 0, W - MID, FLOOR, s.grad("#e4f7fb", "#c8eef4"), stroke=None)     # bathroom wall
    # kitchen wallpaper dots and bathroom tiles
    for y in range(60, 520, 80):
        for x in range(40 + (y // 80) % 2 * 40, MID - 20, 80):
            s.circle(x, y, 7, "#ffd98a", None, extra='opacity="0.7"')
    for y in range(480, FLOOR, 62):
        s.path(f"M{MID},{y} L{W},{y}", stroke="#a9dbe4", sw=3)
    for x in range(MID + 30, W, 62):
        s.path(f"M{x},480 L{x},{FLOOR}", stroke="#a9dbe4", sw=3)
    s.rect(MID, 470, W - MID, 14, "#7cc9d6", stroke=None)
    # kitchen back-splash behind the counter
    s.rect(880, 350, 750, 150, "#fffdf5", stroke=None)
    for x in range(880, 1630, 50):
        for y in range(350, 500, 50):
            if (x // 50 + y // 50) % 2 == 0:
                s.rect(x, y, 50, 50, "#ffcfd8", stroke=None)
    # kitchen window: sky, sun, hill, clouds
    s.rect(380, 120, 300, 250, s.grad("#9fdcff", "#dff5ff"), rx=18, sw=10)
    s.circle(610, 180, 34, "#ffe066", stroke="#e8b400", sw=4)
    s.path("M386,330 Q480,250 580,300 Q640,270 674,300 L674,364 L386,364 Z", fill="#8fd36b", stroke=None)
    s.ellipse(470, 190, 48, 20, "#ffffff", None)
    s.ellipse(505, 176, 30, 18, "#ffffff", None)
    s.path("M530,120 L530,370 M380,245 L680,245", stroke=INK, sw=8)
    s.rect(360, 364, 340, 24, "#ffb870", rx=8, sw=6)
    # wall shelf with jars (for the radio)
    s.rect(1560, 262, 300, 22, "#d9925a", rx=6, sw=5)
    for i, c in enumerate(["#ff9aa8", "#9fe0a0", "#ffd166"]):
        s.rect(1760 + i * 32, 222, 26, 40, c, rx=8, sw=4)
    # the arch between the rooms
    # an arched doorway between the rooms, a little hall seen through it
    s.path(f"M{MID - 120},860 L{MID - 120},330 Q{MID - 120},210 {MID},210 Q{MID + 120},210 {MID + 120},330 L{MID + 120},860 Z",
           fill="#ffb3c7", sw=8)
    s.path(f"M{MID - 88},860 L{MID - 88},340 Q{MID - 88},244 {MID},244 Q{MID + 88},244 {MID + 88},340 L{MID + 88},860 Z",
           fill=s.grad("#fff0f5", "#ffd9e4"), sw=6)
    s.path(f"M{MID},450 C{MID - 50},410 {MID - 40},370 {MID - 18},372 C{MID - 6},372 {MID},384 {MID},392 "
           f"C{MID},384 {MID + 6},372 {MID + 18},372 C{MID + 40},370 {MID + 50},410 {MID},450 Z", fill="#ff8fa8", sw=5)
    s.ellipse(MID, 846, 80, 12, "#ff9aa8", stroke=None)
    # bathroom window frame (curtains and the bird are props)
    s.circle(3080, 230, 120, s.grad("#9fdcff", "#e6f7ff"), sw=12)
    s.ellipse(3040, 250, 44, 18, "#ffffff", None)
    s.path("M2970,290 Q3080,230 3190,290", stroke="#8fd36b", sw=18)
    s.rect(2940, 350, 280, 22, "#ffffff", rx=8, sw=6)
    # bunting over the kitchen
    pts = [(60 + i * 110, 40 + 18 * math.sin(i * 0.9)) for i in range(18)]
    s.path("M" + " L".join(f"{x:.0f},{y:.0f}" for x, y in pts), stroke=INK, sw=4)
    cols = ["#ff7a8c", "#ffd166", "#7ed6a5", "#7cc4ff", "#c49bff"]
    for i, (x, y) in enumerate(pts[:-1]):
        s.path(f"M{x + 20:.0f},{y + 4:.0f} L{x + 90:.0f},{y + 4:.0f} L{x + 55:.0f},{y + 60:.0f} Z", fill=cols[i % 5], sw=3)
    # skirting and floors: wood in the kitchen, a bath mat pattern in the bathroom
    s.rect(0, FLOOR - 24, W, 24, "#ffffff", stroke=None)
    s.rect(0, FLOOR, MID, H - FLOOR, s.grad("#e9a766", "#c97f45"), stroke=None)
    for x in range(0, MID, 150):
        s.path(f"M{x},{FLOOR} L{x - 40},{H}", stroke="#b86f3a", sw=4)
    s.rect(MID, FLOOR, W - MID, H - FLOOR, s.grad("#bfe6ee", "#8fcfdc"), stroke=None)
    for x in range(MID, W, 70):
        s.path(f"M{x},{FLOOR} L{x},{H}", stroke="#a3d8e2", sw=3)
    s.path(f"M0,{FLOOR} L{W},{FLOOR}", stroke=INK, sw=6)
    s.rect(2860, 900, 420, 60, "#ffc6e0", rx=30, stroke="#ff9fcb", sw=6)
    s.save("bg_house.svg")


def ground():
    s = Svg(4400, 140)  # reaches past both ends of the room
    s.rect(0, 0, 2200, 140, s.grad("#e9a766", "#b86f3a"), stroke=None)
    s.rect(2200, 0, 2200, 140, s.grad("#bfe6ee", "#7fc1cf"), stroke=None)
    s.path("M0,3 L4400,3", stroke=INK, sw=6)
    s.save("ground_house.svg")


# --- kitchen ----------------------------------------------------------------------------------

def fridge():
    s = Svg(240, 400)  # the body with its inside: two shelves, a light
    s.rect(6, 6, 228, 388, "#eaf6ff", rx=26, sw=6)
    s.rect(24, 24, 192, 350, s.grad("#ffffff", "#d5ecfb"), rx=14, sw=5)
    s.circle(120, 44, 10, "#fff6a8", stroke="#e8c840", sw=3)
    for y in (170, 300):
        s.rect(24, y, 192, 12, "#9fd3f5", stroke=INK, sw=4)
    s.rect(30, 378, 180, 12, "#c4d9e6", rx=4, stroke=None)
    s.save("fridge_body.svg")
    d = Svg(240, 400)  # the door, hinged on its right edge
    d.rect(6, 6, 228, 388, d.grad("#8ed8ff", "#5fb9f0"), rx=26, sw=6)
    d.path("M10,150 L230,150", stroke=INK, sw=5)
    d.rect(26, 60, 16, 70, "#ffffff", rx=8, sw=4)
    d.rect(26, 180, 16, 100, "#ffffff", rx=8, sw=4)
    d.face(140, 250, 1.5)
    d.circle(170, 70, 18, "#ff7a8c", sw=4)   # magnets
    d.path("M150,96 l14,-22 l14,22 z", fill="#ffd166", sw=4)
    d.rect(90, 60, 34, 34, "#7ed6a5", rx=8, sw=4)
    d.save("fridge_door.svg", pivot=(1.0, 0.5))


def cupboard():
    s = Svg(300, 240)
    s.rect(6, 6, 288, 228, "#ffd0a0", rx=16, sw=6)
    s.rect(20, 20, 260, 200, "#c98d5e", rx=8, sw=4)
    s.rect(20, 116, 260, 10, "#a86f45", stroke=None)
    s.rect(20, 210, 260, 10, "#a86f45", stroke=None)
    s.save("cupboard_body.svg")
    d = Svg(300, 240)
    d.rect(6, 6, 288, 228, d.grad("#ffb88a", "#ff9a6a"), rx=16, sw=6)
    d.rect(26, 24, 248, 192, "none", rx=12, stroke="#e07a4a", sw=5)
    d.circle(262, 120, 12, "#ffe066", sw=4)
    d.face(140, 112, 1.3)
    d.save("cupboard_door.svg", pivot=(0.0, 0.5))


def counter():
    s = Svg(800, 260)
    s.rect(0, 0, 800, 30, "#f7f7f7", rx=10, sw=6)
    s.rect(14, 30, 772, 226, "#ffcf8a", sw=6)
    for i in range(3):
        x = 24 + i * 256
        s.rect(x, 46, 240, 196, "#ffdca6", rx=12, sw=5)
        s.rect(x + 100, 64, 40, 12, "#c98d5e", rx=6, sw=3)
    s.save("counter.svg", pivot=(0.5, 0.0))


def oven():
    s = Svg(240, 240)  # the oven body with its dark inside
    s.rect(6, 6, 228, 228, "#f3f3f7", rx=18, sw=6)
    s.rect(20, 16, 200, 34, "#dedbe8", rx=8, sw=4)
    for i, c in enumerate(["#ff7a8c", "#ffd166", "#7ed6a5"]):
        s.circle(50 + i * 60, 33, 11, c, sw=4)
    s.rect(26, 62, 188, 156, "#5b4a6b", rx=12, sw=5)
    s.rect(36, 150, 168, 8, "#a99ab8", stroke=None)
    s.save("oven_body.svg", pivot=(0.5, 0.0))
    c = Svg(200, 170)  # the closed door over the inside
    c.rect(6, 6, 188, 158, c.grad("#fff0f5", "#ffd6e4"), rx=14, sw=6)
    c.rect(30, 40, 140, 90, c.grad("#8b7aa0", "#5b4a6b"), rx=12, sw=5)
    c.path("M46,60 L80,110", stroke="#ffffff", sw=6, extra='opacity="0.5"')
    c.rect(40, 14, 120, 14, "#c9b3c9", rx=7, sw=4)
    c.save("oven_closed.svg")
    o = Svg(80, 200)  # the door swung open to the right, seen edge-on
    o.path("M8,30 L72,6 L72,194 L8,170 Z", fill="#ffd6e4", sw=6)
    o.path("M22,62 L58,50 L58,150 L22,138 Z", fill="#8b7aa0", sw=4)
    o.save("oven_open.svg", pivot=(0.0, 0.5))


def stove():
    s = Svg(260, 120)
    s.rect(6, 30, 248, 84, "#f3f3f7", rx=14, sw=6)
    s.rect(0, 18, 260, 22, "#d7d3e2", rx=8, sw=6)
    for x in (70, 190):
        s.ellipse(x, 20, 44, 10, "#5b4a6b", sw=4)
    s.circle(130, 74, 20, "#ff7a8c", sw=5)
    s.path("M130,74 L130,58", stroke=INK, sw=5)
    s.save("stove.svg", pivot=(0.5, 0.2))
    f = Svg(100, 90)
    f.path("M50,86 C10,80 10,40 30,20 C32,40 42,44 44,30 C48,12 60,6 64,0 C70,20 90,36 86,60 C84,80 70,86 50,86 Z",
           fill=f.grad("#ffe066", "#ff7a3c"), stroke="#e0552a", sw=4)
    f.path("M50,82 C34,78 34,56 44,46 C48,60 56,56 58,48 C68,58 66,80 50,82 Z", fill="#fff6a8", stroke=None)
    f.save("flame.svg", pivot=(0.5, 0.0))
    p = Svg(180, 110)  # a pot that sits on the stove
    p.rect(20, 30, 140, 76, p.grad("#ff9fb2", "#ff6f8a"), rx=18, sw=6)
    p.rect(0, 44, 24, 14, "#ff6f8a", rx=6, sw=4)
    p.rect(156, 44, 24, 14, "#ff6f8a", rx=6, sw=4)
    p.rect(14, 20, 152, 18, "#ffd0da", rx=8, sw=5)
    p.rect(76, 6, 28, 16, "#ffd0da", rx=6, sw=4)
    p.face(90, 66, 0.9)
    p.save("pot.svg", pivot=(0.5, 0.0))


def lamp():
    s = Svg(180, 260)
    s.path("M90,0 L90,120", stroke=INK, sw=6)
    s.path("M20,220 Q30,130 90,120 Q150,130 160,220 Z", fill=s.grad("#ff9fc0", "#ff6f9f"), sw=6)
    s.path("M20,220 Q90,240 160,220", stroke=INK, sw=6)
    for x in (52, 90, 128):
        s.circle(x, 200, 8, "#ffd6e6", None)
    s.save("lamp.svg", pivot=(0.5, 1.0))
    g = Svg(420, 520)
    g.path("M170,0 L250,0 L420,520 L0,520 Z", fill=g.grad("#fff3a0", "#fff3a0"), stroke=None, extra='opacity="0.35"')
    g.ellipse(210, 18, 46, 22, "#fff6b8", stroke="#ffd84a", sw=5)
    g.save("lamp_glow.svg", pivot=(0.5, 1.0))


def clock():
    s = Svg(170, 170)
    s.circle(85, 85, 78, "#ffd166", sw=6)
    s.circle(85, 85, 62, "#fffdf0", sw=5)
    for i in range(12):
        a = i * math.pi / 6
        s.circle(85 + 50 * math.sin(a), 85 - 50 * math.cos(a), 5 if i % 3 else 8, INK, None)
    s.path("M85,85 L85,45", sw=7)
    s.path("M85,85 L112,96", sw=6)
    s.circle(85, 85, 8, "#ff7a8c", sw=3)
    s.save("clock.svg")
    p = Svg(40, 120)
    p.path("M20,0 L20,90", sw=6)
    p.circle(20, 98, 16, "#ffb870", sw=5)
    p.save("clock_pendulum.svg", pivot=(0.5, 1.0))


def radio():
    s = Svg(220, 170)
    s.path("M60,30 L150,0", sw=6)
    s.circle(150, 0, 8, "#ff7a8c", sw=4)
    s.rect(6, 30, 208, 134, s.grad("#a3e07a", "#6cc24a"), rx=26, sw=6)
    s.circle(66, 100, 40, "#fffdf0", sw=5)
    for r in (28, 16):
        s.circle(66, 100, r, "none", stroke="#6cc24a", sw=4)
    s.rect(120, 60, 76, 36, "#fffdf0", rx=8, sw=4)
    s.path("M140,66 L140,90", stroke="#ff7a8c", sw=5)
    s.circle(138, 126, 12, "#ffd166", sw=4)
    s.circle(176, 126, 12, "#7cc4ff", sw=4)
    s.save("radio.svg", pivot=(0.5, 0.0))
    n = Svg(70, 80)
    n.path("M20,60 L20,10 L60,2 L60,52", sw=6)
    n.ellipse(14, 62, 13, 10, INK, None)
    n.ellipse(54, 54, 13, 10, INK, None)
    n.save("music_note.svg")


def pictures():
    for name, draw in (("sun", 0), ("fish", 1), ("boat", 2)):
        s = Svg(200, 160)
        s.rect(6, 6, 188, 148, "#ffb870", rx=12, sw=6)
        s.rect(22, 22, 156, 116, "#e6f7ff" if draw != 1 else "#9fdcff", rx=6, sw=4)
        if draw == 0:
            s.circle(100, 80, 30, "#ffe066", stroke="#e8b400", sw=4)
            for i in range(8):
                a = i * math.pi / 4
                s.path(f"M{100 + 38 * math.cos(a):.0f},{80 + 38 * math.sin(a):.0f} L{100 + 50 * math.cos(a):.0f},{80 + 50 * math.sin(a):.0f}", stroke="#e8b400", sw=6)
        elif draw == 1:
            s.ellipse(96, 84, 40, 24, "#ff9a6a", sw=5)
            s.path("M132,84 L162,62 L162,106 Z", fill="#ff9a6a", sw=5)
            s.circle(78, 78, 5, INK, None)
            for x, y in ((60, 44), (74, 34)):
                s.circle(x, y, 6, "#ffffff", stroke="#7cc4ff", sw=3)
        else:
            s.rect(22, 102, 156, 36, "#7cc4ff", stroke=None)
            s.path("M60,102 L140,102 L126,124 L74,124 Z", fill="#ff7a8c", sw=5)
            s.path("M100,100 L100,40 L136,90 Z", fill="#ffffff", sw=5)
        s.save(f"picture_{name}.svg")


def fruit_bowl():
    s = Svg(240, 150)
    for x, y, c in ((70, 60, "#ff5e6c"), (120, 44, "#ffb84d"), (168, 62, "#b7e36a"), (98, 74, "#ffd84a"), (146, 80, "#ff5e6c")):
        s.circle(x, y, 30, c, sw=5)
    s.path("M10,78 L230,78 Q220,144 120,146 Q20,144 10,78 Z", fill=s.grad("#7cc4ff", "#4a9de0"), sw=6)
    s.face(120, 104, 1.0)
    s.save("fruit_bowl.svg", pivot=(0.5, 0.0))


def toaster():
    s = Svg(200, 160)
    s.rect(10, 30, 180, 124, s.grad("#ffb3c7", "#ff86a8"), rx=40, sw=6)
    s.rect(50, 20, 40, 16, "#5b4a6b", rx=6, sw=4)
    s.rect(110, 20, 40, 16, "#5b4a6b", rx=6, sw=4)
    s.rect(180, 70, 18, 30, "#ffd166", rx=6, sw=4)
    s.face(100, 96, 1.2)
    s.save("toaster.svg", pivot=(0.5, 0.0))


def table():
    s = Svg(440, 200)
    s.rect(0, 0, 440, 34, s.grad("#ffb870", "#e98f45"), rx=12, sw=6)
    s.rect(30, 34, 24, 166, "#e98f45", rx=6, sw=5)
    s.rect(386, 34, 24, 166, "#e98f45", rx=6, sw=5)
    s.save("table.svg", pivot=(0.5, 1.0))
    p = Svg(150, 40)
    p.ellipse(75, 20, 70, 16, "#ffffff", sw=5)
    p.ellipse(75, 18, 44, 9, "#eaf6ff", stroke="#b7d8ef", sw=3)
    p.save("plate.svg")


def food():
    items = {
        "milk": lambda s: (s.rect(16, 30, 68, 86, s.grad("#ffffff", "#e6f0ff"), rx=10, sw=5),
                           s.path("M16,36 L36,8 L64,8 L84,36 Z", fill="#7cc4ff", sw=5),
                           s.rect(16, 62, 68, 22, "#7cc4ff", stroke=None), s.face(50, 90, 0.8)),
        "cheese": lambda s: (s.path("M6,100 L94,100 L94,52 L6,30 Z", fill=s.grad("#ffe066", "#ffc83d"), sw=5),
                             s.circle(30, 72, 8, "#e8b400", None), s.circle(70, 80, 6, "#e8b400", None),
                             s.circle(58, 60, 5, "#e8b400", None)),
        "juice": lambda s: (s.rect(28, 2, 44, 18, "#ff7a8c", rx=5, sw=4),
                            s.path("M30,20 L70,20 L76,40 L76,110 Q76,116 70,116 L30,116 Q24,116 24,110 L24,40 Z", fill=s.grad("#ffd089", "#ffa63d"), sw=5),
                            s.face(50, 76, 0.7)),
        "apple": lambda s: (s.path("M50,24 C20,8 2,40 12,70 C22,100 40,100 50,92 C60,100 78,100 88,70 C98,40 80,8 50,24 Z", fill=s.grad("#ff7a7a", "#e0404e"), sw=5),
                            s.path("M50,24 L54,6", sw=5), s.path("M54,12 Q70,2 76,14 Q64,20 54,12 Z", fill="#7ed65a", sw=3),
                            s.face(50, 58, 0.7)),
        "pear": lambda s: (s.path("M50,10 C62,10 62,38 74,52 C96,76 82,112 50,112 C18,112 4,76 26,52 C38,38 38,10 50,10 Z", fill=s.grad("#d9f07a", "#a8d84a"), sw=5),
                           s.path("M50,12 L52,0", sw=5), s.face(50, 76, 0.7)),
        "orange": lambda s: (s.circle(50, 56, 44, s.grad("#ffc060", "#ff9a2e"), sw=5),
                             s.path("M46,14 Q50,2 62,6", sw=4), s.face(50, 56, 0.75)),
        "banana": lambda s: (s.path("M12,30 Q20,96 90,98 Q96,92 90,86 Q40,82 30,26 Q20,20 12,30 Z", fill=s.grad("#fff08a", "#ffd84a"), sw=5),
                             s.path("M12,30 L8,20", sw=6), s.face(58, 78, 0.55)),
        "toast": lambda s: (s.path("M14,112 L14,40 Q2,14 30,8 Q50,0 70,8 Q98,14 86,40 L86,112 Z", fill="#e6a35a", sw=5),
                            s.path("M24,104 L24,44 Q14,22 34,18 Q50,12 66,18 Q86,22 76,44 L76,104 Z", fill="#ffe2a8", stroke=None),
                            s.face(50, 66, 0.75)),
        "cake": lambda s: (s.rect(8, 50, 104, 56, s.grad("#ffd6e4", "#ffb3c7"), rx=10, sw=5),
                           s.path("M8,60 Q22,74 36,60 Q50,74 64,60 Q78,74 92,60 Q104,72 112,60 L112,50 L8,50 Z", fill="#ffffff", sw=4),
                           s.circle(60, 38, 12, "#ff5e6c", sw=4), s.face(60, 84, 0.7)),
        "cup": lambda s: (s.path("M14,20 L80,20 L72,98 Q70,106 62,106 L32,106 Q24,106 22,98 Z", fill=s.grad("#c49bff", "#9f74f0"), sw=5),
                          s.path("M80,40 Q104,44 96,70 Q90,84 74,82", sw=6), s.face(47, 60, 0.65)),
        "mug": lambda s: (s.rect(12, 22, 70, 84, s.grad("#7ed6a5", "#4ab883"), rx=14, sw=5),
                          s.path("M82,40 Q108,44 100,72 Q94,86 80,84", sw=6), s.face(47, 62, 0.65)),
        "bowl": lambda s: (s.path("M6,40 L114,40 Q108,104 60,106 Q12,104 6,40 Z", fill=s.grad("#ffd166", "#ffb84d"), sw=5),
                           s.face(60, 70, 0.7)),
        "duck": lambda s: (s.ellipse(54, 84, 44, 28, "#ffe066", sw=5), s.circle(44, 42, 28, "#ffe066", sw=5),
                           s.path("M14,44 L-2,52 L14,58 Z", fill="#ff9a2e", sw=4), s.circle(38, 36, 5, INK, None),
                           s.circle(39, 34, 1.8, "#ffffff", None), s.path("M60,80 Q76,70 88,84", sw=4)),
        "soap": lambda s: (s.rect(8, 40, 104, 56, s.grad("#ffc6e0", "#ff9fcb"), rx=26, sw=5),
                           s.circle(30, 30, 10, "#ffffff", stroke="#a9dbe4", sw=3), s.circle(50, 18, 7, "#ffffff", stroke="#a9dbe4", sw=3),
                           s.face(60, 64, 0.7)),
        "sponge": lambda s: (s.rect(10, 30, 100, 66, "#ffe066", rx=12, sw=5), s.rect(10, 30, 100, 22, "#7ed6a5", rx=10, sw=5),
                             s.circle(36, 74, 6, "#e8b400", None), s.circle(80, 70, 5, "#e8b400", None), s.circle(58, 84, 4, "#e8b400", None)),
        "toothbrush": lambda s: (s.rect(48, 24, 18, 92, "#7cc4ff", rx=9, sw=4), s.rect(44, 4, 26, 26, "#ffffff", rx=6, sw=4),
                                 s.path("M48,8 L66,8 M48,16 L66,16 M48,24 L66,24", stroke="#a9dbe4", sw=3)),
        "towel": lambda s: (s.rect(10, 20, 100, 80, s.grad("#ff9aa8", "#ff7a8c"), rx=14, sw=5),
                            s.path("M10,74 L110,74 M10,86 L110,86", stroke="#ffffff", sw=5), s.face(60, 46, 0.6)),
    }
    for name, draw in items.items():
        s = Svg(120, 120)
        draw(s)
        s.save(f"{name}.svg", shown=(90, 90))


def extinguisher():
    s = Svg(110, 190)
    s.path("M40,34 L40,14 L86,8 L98,18", sw=7)
    s.rect(30, 8, 30, 14, INK, rx=4, stroke=None)
    s.rect(20, 34, 60, 150, s.grad("#ff6f6f", "#e03a44"), rx=26, sw=6)
    s.rect(26, 86, 48, 46, "#ffffff", rx=8, sw=4)
    s.path("M38,108 L62,108 M50,96 L50,120", stroke="#e03a44", sw=7)
    s.face(50, 62, 0.6)
    s.save("extinguisher.svg", shown=(80, 138))


def desk_lamp():
    b = Svg(160, 60)
    b.ellipse(80, 40, 74, 18, b.grad("#7cc4ff", "#4a9de0"), sw=6)
    b.circle(80, 24, 14, "#ffd166", sw=5)
    b.save("desklamp_base.svg", pivot=(0.5, 0.4))
    a = Svg(160, 30)  # one arm segment, from its joint (left) to the next joint (right)
    a.rect(4, 5, 152, 20, a.grad("#ffb3c7", "#ff86a8"), rx=10, sw=5)
    a.circle(15, 15, 7, "#ffffff", sw=3)
    a.save("desklamp_arm.svg", pivot=(0.1, 0.5))
    h = Svg(140, 120)
    h.path("M10,100 Q14,20 80,14 Q130,24 130,100 Z", fill=h.grad("#ffe066", "#ffc83d"), sw=6)
    h.path("M10,100 L130,100", sw=6)
    h.ellipse(70, 106, 32, 10, "#fff6b8", stroke="#e8c840", sw=4)
    h.face(70, 62, 0.8)
    h.save("desklamp_head.svg", pivot=(0.5, 0.3))


def bathroom():
    s = Svg(260, 170)  # washbasin on its stand
    s.rect(110, 60, 40, 110, "#ffffff", rx=8, sw=5)
    s.path("M10,20 L250,20 Q244,96 130,100 Q16,96 10,20 Z", fill=s.grad("#ffffff", "#dff2f7"), sw=6)
    s.ellipse(130, 24, 100, 10, "#bfe6ee", stroke=None)
    s.save("basin.svg", pivot=(0.5, 0.0))
    t = Svg(120, 110)  # the basin's tap (the switch)
    t.path("M30,100 L30,40 Q30,12 62,12 L96,12 Q110,12 110,30 L110,44 L90,44 L90,36 L62,36 Q54,36 54,46 L54,100 Z", fill="#c4d9e6", sw=6)
    t.circle(42, 24, 14, "#7cc4ff", sw=5)
    t.save("tap.svg", pivot=(0.5, 0.0))
    m = Svg(220, 240)  # mirror cabinet body (shelf inside)
    m.rect(6, 6, 208, 228, "#ffffff", rx=20, sw=6)
    m.rect(22, 22, 176, 196, "#e6f7fb", rx=10, sw=4)
    m.rect(22, 120, 176, 10, "#a9dbe4", stroke=None)
    m.save("cabinet_body.svg")
    d = Svg(220, 240)  # its mirror door, hinged on the left
    d.rect(6, 6, 208, 228, "#7cc9d6", rx=20, sw=6)
    d.rect(22, 22, 176, 196, d.grad("#f2fdff", "#bfe9f2"), rx=12, sw=4)
    d.path("M50,60 L100,30 M50,100 L140,40", stroke="#ffffff", sw=8)
    d.save("cabinet_door.svg", pivot=(0.0, 0.5))
    b = Svg(520, 260)  # bathtub back (the toys sit in front of it, the front over them)
    b.rect(20, 40, 480, 30, "#ffffff", rx=14, sw=6)
    b.rect(36, 60, 448, 120, "#9fdcff", stroke=None)
    b.save("bathtub_back.svg", pivot=(0.5, 0.0))
    f = Svg(520, 200)
    f.path("M10,10 L510,10 L490,150 Q486,170 460,170 L60,170 Q34,170 30,150 Z", fill=f.grad("#ffffff", "#e2f3f8"), sw=6)
    f.rect(70, 168, 40, 28, "#ffd166", rx=10, sw=5)
    f.rect(410, 168, 40, 28, "#ffd166", rx=10, sw=5)
    for x in (120, 260, 400):
        f.circle(x, 70, 20, "#ffffff", stroke="#a9dbe4", sw=4)
    f.face(260, 110, 1.2)
    f.save("bathtub_front.svg", pivot=(0.5, 0.0))
    h = Svg(150, 90)  # shower head (the tool)
    h.rect(6, 34, 80, 22, "#c4d9e6", rx=11, sw=5)
    h.path("M80,20 L144,10 L144,80 L80,70 Z", fill="#dff2f7", sw=6)
    for y in (26, 45, 64):
        h.circle(134, y, 4, "#7cc4ff", None)
    h.save("shower_head.svg")
    k = Svg(60, 200)  # the shower's pipe and hook on the wall
    k.rect(22, 0, 16, 180, "#c4d9e6", rx=8, sw=5)
    k.rect(8, 170, 44, 24, "#c4d9e6", rx=8, sw=5)
    k.save("shower_pipe.svg", pivot=(0.5, 0.0))
    c = Svg(260, 130)  # laundry chest: the box
    c.rect(10, 6, 240, 120, c.grad("#c49bff", "#9f74f0"), rx=18, sw=6)
    c.rect(110, 16, 40, 20, "#ffd166", rx=6, sw=4)
    c.face(130, 76, 1.0)
    c.save("chest_body.svg", pivot=(0.5, 0.0))
    l = Svg(270, 50)  # the lid, closed
    l.rect(4, 4, 262, 42, "#d9c2ff", rx=16, sw=6)
    l.circle(135, 25, 9, "#ffd166", sw=4)
    l.save("chest_lid_closed.svg", pivot=(0.5, 0.0))
    o = Svg(250, 120)  # the lid, standing open behind the box
    o.rect(6, 6, 238, 108, "#d9c2ff", rx=18, sw=6)
    o.rect(26, 22, 198, 76, "#c9adf5", rx=12, stroke=None)
    o.circle(125, 98, 9, "#ffd166", sw=4)
    o.save("chest_lid_open.svg", pivot=(0.5, 0.0))
    for name, shape in (("open", 0), ("half", 1), ("closed", 2)):
        w = Svg(300, 280)
        w.rect(0, 0, 300, 22, "#ffb870", rx=10, sw=5)
        widths = (50, 95, 150)[shape]
        for side in (0, 1):
            x0 = 6 if side == 0 else 294 - widths
            w.path(f"M{x0},18 L{x0 + widths},18 Q{x0 + widths - 10},150 {x0 + widths},270 L{x0},270 Z",
                   fill=w.grad("#ff9aa8", "#ff7a8c"), sw=5)
            for k in range(1, 3):
                xx = x0 + widths * k / 3
                w.path(f"M{xx:.0f},24 Q{xx - 6:.0f},150 {xx:.0f},266", stroke="#ffc6cf", sw=4)
        w.save(f"curtains_{name}.svg", pivot=(0.5, 1.0))
    bird = Svg(110, 90)
    bird.ellipse(52, 54, 38, 28, "#7cc4ff", sw=5)
    bird.circle(78, 34, 20, "#7cc4ff", sw=5)
    bird.path("M96,32 L110,38 L96,44 Z", fill="#ffb84d", sw=3)
    bird.circle(82, 30, 4, INK, None)
    bird.path("M30,50 Q46,70 66,52", fill="#5fb0f0", sw=4)
    bird.path("M40,82 L40,90 M60,82 L60,90", sw=4)
    bird.save("bird.svg", pivot=(0.5, 0.0))
    r = Svg(260, 40)  # towel rail
    r.rect(0, 10, 260, 16, "#c4d9e6", rx=8, sw=5)
    r.save("towel_rail.svg")


def doors():
    c = Svg(190, 330)
    c.rect(0, 0, 190, 330, "#ffb3c7", rx=8, sw=6)
    c.rect(16, 16, 158, 314, c.grad("#8fd36b", "#5fb04a"), rx=12, sw=6)
    c.rect(36, 40, 118, 110, "none", rx=10, stroke="#4e9a3c", sw=5)
    c.rect(36, 176, 118, 130, "none", rx=10, stroke="#4e9a3c", sw=5)
    c.circle(150, 180, 12, "#ffd166", sw=5)
    c.circle(95, 95, 26, "#ffe066", sw=5)
    c.save("door_closed.svg", pivot=(0.5, 0.0))
    o = Svg(190, 330)  # the doorway with the garden beyond, the door swung back against the wall
    o.rect(0, 0, 190, 330, "#ffb3c7", rx=8, sw=6)
    o.rect(16, 16, 158, 314, o.grad("#9fdcff", "#e6f7ff"), stroke=INK, sw=4)
    o.path("M18,260 Q90,200 172,250 L172,328 L18,328 Z", fill="#8fd36b", stroke=None)
    o.circle(130, 80, 24, "#ffe066", stroke="#e8b400", sw=4)
    o.path("M40,300 L40,230 M30,240 Q40,210 50,240", stroke="#4e9a3c", sw=6)
    o.circle(70, 262, 12, "#ff7a8c", stroke=None)
    o.path("M16,16 L58,40 L58,300 L16,328 Z", fill="#6cc24a", sw=6)
    o.save("door_open.svg", pivot=(0.5, 0.0))
    n = Svg(130, 130)  # the onward button
    n.circle(65, 65, 58, n.grad("#ffe066", "#ffb84d"), sw=6)
    n.path("M42,40 L92,65 L42,90 Z", fill="#ffffff", sw=6)
    n.save("btn_next.svg")


def spray_dot():
    s = Svg(40, 40)
    s.circle(20, 20, 16, "#ffffff", stroke="#bfe9f2", sw=4)
    s.save("bubble.svg")


# --- things that live in the house by themselves --------------------------------------------------

def pet_basket():
    """A wicker basket with a ginger cat in it, and the ball of yarn the cat loves."""
    back = Svg(190, 90)
    back.ellipse(95, 30, 88, 22, "#b8743a")
    back.ellipse(95, 32, 74, 15, "#7a4a26", stroke=None)
    back.save("basket_back.svg", pivot=(0.5, 0.0))

    front = Svg(190, 80)
    front.path("M7,8 Q10,74 95,74 Q180,74 183,8 Q95,40 7,8 Z", fill="#e09a52")
    for x in (40, 70, 100, 130, 158):
        front.path(f"M{x},{22 if x in (40, 158) else 30} Q{x - 4},{50} {x + 2},{68}", stroke="#b8743a", sw=4)
    front.path("M24,46 Q95,64 166,46", stroke="#b8743a", sw=4)
    front.path("M7,8 Q95,40 183,8", fill="none", stroke=INK, sw=7)
    front.path("M30,20 Q60,30 88,32", stroke="#ffffff", sw=4, extra='opacity="0.45"')
    front.save("basket_front.svg", pivot=(0.5, 0.0))

    cat = Svg(140, 130)
    cat.ellipse(70, 104, 52, 30, "#ffb04a")                                   # body
    cat.path("M26,40 L30,6 L56,26 Z", fill="#ffb04a")                         # ears
    cat.path("M114,40 L110,6 L84,26 Z", fill="#ffb04a")
    cat.path("M34,30 L36,16 L48,26 Z", fill="#ff9bb0", stroke=None)
    cat.path("M106,30 L104,16 L92,26 Z", fill="#ff9bb0", stroke=None)
    cat.ellipse(70, 58, 48, 40, "#ffb04a")                                    # head
    cat.path("M54,22 Q58,30 56,38 M70,20 L70,34 M86,22 Q82,30 84,38", stroke="#e08a2a", sw=5)
    cat.face(70, 58, s=1.0)
    cat.path("M64,66 L70,71 L76,66 Z", fill="#ff7f96", stroke=None)
    for side in (-1, 1):
        cat.path(f"M{70 + side * 30},{70} L{70 + side * 56},{64}", stroke=INK, sw=2.5)
        cat.path(f"M{70 + side * 30},{76} L{70 + side * 56},{78}", stroke=INK, sw=2.5)
    cat.ellipse(46, 118, 14, 9, "#ffe0b0")                                    # paws
    cat.ellipse(94, 118, 14, 9, "#ffe0b0")
    cat.save("cat.svg", pivot=(0.5, 0.0))

    tail = Svg(90, 40)
    tail.path("M6,30 Q40,34 58,18 Q70,6 82,12", stroke=INK, sw=20)
    tail.path("M6,30 Q40,34 58,18 Q70,6 82,12", stroke="#ffb04a", sw=11)
    tail.path("M66,12 Q74,6 82,12", stroke="#e08a2a", sw=8)
    tail.save("cat_tail.svg", pivot=(0.07, 0.25))

    yarn = Svg(80, 80)
    yarn.circle(40, 42, 32, "#ff7fb0")
    for d in ("M14,30 Q40,50 66,28", "M12,46 Q40,66 68,44", "M26,14 Q46,40 30,72", "M48,12 Q64,40 56,70"):
        yarn.path(d, stroke="#e0508a", sw=4)
    yarn.path("M66,58 Q78,70 72,78", stroke="#e0508a", sw=4)
    yarn.circle(28, 30, 5, "#ffffff", stroke=None, extra='opacity="0.6"')
    yarn.save("yarn.svg")


def vent_fan():
    """A round fan in the bathroom wall; its blades turn on their own."""
    frame = Svg(150, 150)
    frame.circle(75, 75, 68, "#ffffff", stroke=INK, sw=7)
    frame.circle(75, 75, 56, "#cfeff6", stroke="#8fcfe0", sw=5)
    frame.save("fan_frame.svg")

    blades = Svg(120, 120)
    for a in (0, 90, 180, 270):
        blades.add(f'<g transform="rotate({a} 60 60)"><path d="M60,56 Q50,10 70,8 Q84,12 66,56 Z" fill="#7fd3e8" '
                   f'stroke="{INK}" stroke-width="4" stroke-linejoin="round"/></g>')
    blades.circle(60, 60, 12, "#ffd978", sw=4)
    blades.save("fan_blades.svg")


def mouse():
    """The little mouse that runs home to its hole when the house opens."""
    hole = Svg(80, 60)
    hole.path("M6,58 L6,34 Q6,6 40,6 Q74,6 74,34 L74,58 Z", fill="#5a3b2e", stroke="#c89a6a", sw=6)
    hole.save("mouse_hole.svg", pivot=(0.5, 0.0))

    m = Svg(90, 60)
    m.path("M78,44 Q92,40 88,24", stroke="#ff9bb0", sw=4)                     # tail
    m.ellipse(48, 40, 30, 18, "#c8c0d8")                                     # body
    m.ellipse(20, 34, 16, 13, "#c8c0d8")                                     # head
    m.circle(24, 18, 10, "#c8c0d8")                                          # ear
    m.circle(24, 18, 5, "#ff9bb0", stroke=None)
    m.circle(6, 36, 4, "#ff7f96", stroke=None)                               # nose
    m.circle(16, 31, 3, INK, stroke=None)
    m.circle(17, 30, 1, "#ffffff", stroke=None)
    m.ellipse(36, 57, 7, 3, "#ff9bb0", stroke=None)
    m.ellipse(60, 57, 7, 3, "#ff9bb0", stroke=None)
    m.save("mouse.svg", pivot=(0.5, 0.0))


for draw in (background, ground, fridge, cupboard, counter, oven, stove, lamp, clock, radio, pictures, fruit_bowl,
             toaster, table, food, extinguisher, desk_lamp, bathroom, doors, spray_dot, pet_basket, vent_fan, mouse):
    draw()
with open(os.path.join(HERE, "sprites.json"), "w") as f:
    json.dump(dict(sorted(SETTINGS.items())), f, indent=2)
    f.write("\n")
print(f"{len(SETTINGS)} pictures in {HERE}")

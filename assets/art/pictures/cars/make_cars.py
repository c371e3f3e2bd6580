#!/usr/bin/env python3
"""Writes the prize cars: every model's body, door and hood variants, the shared wheel set, the
car templates and the car catalogue. Run it after changing it and commit what it writes:

    python3 assets/art/pictures/cars/make_cars.py

Every part of a model is drawn in the model's own coordinates (world units, 100 pixels a unit,
the car standing on y = GROUND and facing right) and cut out as its own picture, so that the
template can put each picture back exactly where it was drawn: any body, door, hood and wheel
meet as one toy. All parts share one outline and one light (from above, a little from the
left); doors and hoods are decals and seams drawn over the body, so they suit every body colour.

Sprite folders are listed in file-name order, which is the order saved indices point into:
the names are zero-padded (body00, wheel07, wheel10) so that order is the number order.
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "..", "..", "..", "Resources")

INK = "#2B2140"
OUTLINE = {"color": INK, "width": 0.07}
GROUND = -1.5
CANVAS = (6.8, 3.6)  # a model's drawing area, centred on (0, 0)
# Canvas units of the template per picture pixel: a car is 1200 canvas units wide at full size.
K = 1200 / (CANVAS[0] * 100)
WHEEL_R = 0.72  # the wheel pictures' radius; a model's wheels are that picture scaled
WHEEL_COUNT = 48
COUNT_VARIANTS_WHEELS = 10


def r2(v):
    return round(v + 0.0, 2)


def rounded(points, radius=0.18):
    """A closed path through the points with rounded corners (radius per point or one for all)."""
    n = len(points)
    rads = [p[2] if len(p) > 2 else radius for p in points]
    pts = [(p[0], p[1]) for p in points]
    segs = []
    for i in range(n):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % n]
        r = rads[i]
        d1 = math.dist(p0, p1)
        d2 = math.dist(p1, p2)
        t1 = min(r, d1 / 2) / d1 if d1 else 0
        t2 = min(r, d2 / 2) / d2 if d2 else 0
        a = (p1[0] + (p0[0] - p1[0]) * t1, p1[1] + (p0[1] - p1[1]) * t1)
        b = (p1[0] + (p2[0] - p1[0]) * t2, p1[1] + (p2[1] - p1[1]) * t2)
        segs.append((a, p1, b))
    d = f"M {r2(segs[0][2][0])} {r2(segs[0][2][1])}"
    for i in range(1, n + 1):
        a, c, b = segs[i % n]
        d += f" L {r2(a[0])} {r2(a[1])} Q {r2(c[0])} {r2(c[1])} {r2(b[0])} {r2(b[1])}"
    return d + " Z"


def shade(base, light, dark, top, bottom):
    return {"linear": [0, top, 0, bottom], "stops": [[0, light], [0.45, base], [1, dark]]}


def mix(c1, c2, t):
    a = [int(c1[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(c2[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(a[i] + (b[i] - a[i]) * t):02X}" for i in range(3))


def palette(base):
    return {"light": mix(base, "#FFFFFF", 0.45), "base": base, "dark": mix(base, INK, 0.35)}


GLASS = {"linear": [0, 1.2, 0, 0], "stops": [[0, "#E9FBFF"], [1, "#8FD3F0"]]}
CHROME = {"linear": [0, 0.3, 0, -0.3], "stops": [[0, "#FFFFFF"], [1, "#AEB6C8"]]}
TYRE_WELL = "#3A3048"


# --- the models -------------------------------------------------------------------------------
# body: outline points (x, y[, corner radius]) from the rear bottom, anticlockwise seen from the
# viewer; windows: polygons; door: the door's seam; hood: the area the hood decal covers;
# wheels: (rear x, front x, radius); head/tail: light positions; extras: shapes of the body.

def car_model(name, colours, body, windows, door, handle, hood, wheels, head, tail, extras=(), top_extras=(),
              hoods=3, bumpers=True):
    return {"name": name, "colours": colours, "body": body, "windows": windows, "door": door, "handle": handle,
            "hood": hood, "wheels": wheels, "head": head, "tail": tail, "extras": list(extras),
            "top_extras": list(top_extras), "hoods": hoods if hood else 0, "bumpers": bumpers}


G = GROUND
MODELS = [
    car_model("bigfootCar", ["#FF6B3D", "#3DB4FF", "#8BD346"],
              [(-2.6, -0.45, 0.2), (-2.6, 0.55, 0.25), (-1.2, 0.6, 0.1), (-0.9, 1.45, 0.25), (0.9, 1.45, 0.25),
               (1.3, 0.6, 0.1), (2.7, 0.45, 0.3), (2.75, -0.45, 0.2)],
              [[(-0.8, 0.65), (-0.62, 1.3), (-0.05, 1.3), (-0.05, 0.65)], [(0.1, 0.65), (0.1, 1.3), (0.75, 1.3), (1.05, 0.65)]],
              [(-0.95, -0.3, 0.12), (-0.95, 1.4, 0.12), (1.0, 1.4, 0.12), (1.2, -0.3, 0.12)], (0.85, 0.35),
              [(1.3, 0.6), (2.7, 0.45), (2.75, 0.05), (1.3, 0.05)], (-1.55, 1.65, 1.02), (2.55, 0.05), (-2.5, 0.1),
              extras=[{"rect": [-2.3, -0.75, 4.8, 0.34], "radius": 0.1, "fill": "#6E6680"}]),
    car_model("bolidSportCar", ["#E8343A", "#2E7BE6", "#FFB21F"],
              [(-3.0, -0.85, 0.15), (-3.0, 0.3, 0.1), (-2.4, 0.3, 0.05), (-1.3, 0.1, 0.3), (-0.5, 0.75, 0.35),
               (0.4, 0.75, 0.3), (1.0, 0.05, 0.3), (3.05, -0.35, 0.25), (3.05, -0.85, 0.15)],
              [[(-0.45, 0.15), (-0.3, 0.62), (0.28, 0.62), (0.65, 0.15)]],
              [(-0.9, -0.75, 0.1), (-0.8, 0.1, 0.1), (0.8, 0.1, 0.1), (1.0, -0.75, 0.1)], (0.5, -0.15),
              [(1.0, 0.05), (3.05, -0.35), (3.05, -0.6), (1.0, -0.6)], (-2.05, 2.0, 0.66), (2.9, -0.55), (-2.9, -0.15),
              extras=[{"rect": [-3.15, 0.3, 0.95, 0.22], "radius": 0.08, "fill": "#3A3048"},
                      {"rect": [-2.85, -0.1, 0.16, 0.45], "fill": "#3A3048"},
                      {"circle": [0.05, 0.45, 0.22], "fill": "#FFFFFF"},
                      {"rect": [2.6, -0.95, 0.75, 0.16], "radius": 0.05, "fill": "#3A3048"}], hoods=2),
    car_model("bugattiCar", ["#2159D6", "#1FA88E", "#D63A8F"],
              [(-3.0, -0.85, 0.2), (-3.0, 0.15, 0.25), (-1.7, 0.45, 0.5), (-0.7, 1.0, 0.55), (0.6, 1.0, 0.45),
               (1.5, 0.35, 0.3), (3.0, -0.1, 0.35), (3.05, -0.85, 0.2)],
              [[(-1.3, 0.42), (-0.6, 0.9), (0.1, 0.9), (0.1, 0.42)], [(0.25, 0.42), (0.25, 0.9), (0.55, 0.9), (1.2, 0.42)]],
              [(-1.0, -0.7, 0.15), (-1.1, 0.38, 0.1), (1.25, 0.38, 0.1), (1.2, -0.7, 0.15)], (0.85, 0.1),
              [(1.5, 0.35), (3.0, -0.1), (3.02, -0.45), (1.5, -0.45)], (-2.0, 2.05, 0.7), (2.85, -0.25), (-2.85, -0.1),
              extras=[{"ellipse": [-1.75, -0.2, 0.55, 0.42], "fill": "$dark", "opacity": 0.5}]),
    car_model("bugCar", ["#7ED957", "#FF8FB8", "#FFD23F"],
              [(-2.6, -0.75, 0.25), (-2.7, 0.0, 0.8), (-1.4, 1.55, 0.9), (0.4, 1.6, 0.8), (1.8, 0.5, 0.5),
               (2.7, 0.1, 0.4), (2.7, -0.75, 0.25)],
              [[(-1.5, 0.45), (-1.05, 1.25), (-0.25, 1.35), (-0.25, 0.45)], [(-0.1, 0.45), (-0.1, 1.35), (0.35, 1.3), (1.1, 0.45)]],
              [(-1.15, -0.6, 0.15), (-1.2, 0.35, 0.15), (1.2, 0.35, 0.15), (1.25, -0.6, 0.15)], (0.85, 0.05),
              [(1.5, 0.55), (2.7, 0.1), (2.7, -0.35), (1.5, -0.35)], (-1.7, 1.85, 0.7), (2.55, -0.15), (-2.55, -0.25)),
    car_model("futureCar", ["#8E5CF7", "#16C6D9", "#F25CA8"],
              [(-3.0, -0.7, 0.3), (-3.1, 0.0, 0.4), (-1.6, 0.5, 0.6), (-0.5, 1.3, 0.9), (0.8, 1.25, 0.8),
               (2.0, 0.35, 0.5), (3.1, -0.1, 0.45), (3.0, -0.7, 0.3)],
              [[(-1.3, 0.45), (-0.4, 1.1), (0.7, 1.05), (1.55, 0.4)]],
              [(-1.1, -0.6, 0.3), (-1.2, 0.35, 0.2), (1.35, 0.3, 0.2), (1.3, -0.6, 0.3)], (0.9, 0.0),
              [(1.8, 0.4), (3.1, -0.1), (3.05, -0.45), (1.8, -0.45)], (-1.95, 2.05, 0.66), (2.9, -0.3), (-2.95, -0.25),
              extras=[{"rect": [-2.9, -0.95, 5.85, 0.18], "radius": 0.09, "fill": "#5EF2FF", "opacity": 0.8},
                      {"path": "M -3.05 0.25 L -3.3 0.75 L -2.7 0.5 Z", "fill": "$dark"}]),
    car_model("hondaCar", ["#FF7A3D", "#3E9BF2", "#4FC46A"],
              [(-3.0, -0.8, 0.2), (-3.0, 0.55, 0.3), (-2.2, 0.7, 0.2), (-1.5, 1.55, 0.35), (0.8, 1.55, 0.35),
               (1.5, 0.7, 0.2), (3.0, 0.45, 0.35), (3.05, -0.8, 0.2)],
              [[(-2.0, 0.72), (-1.38, 1.38), (-0.45, 1.38), (-0.45, 0.72)], [(-0.3, 0.72), (-0.3, 1.38), (0.7, 1.38), (1.3, 0.72)]],
              [(-0.4, -0.65, 0.12), (-0.4, 1.5, 0.12), (0.95, 1.5, 0.12), (1.45, 0.7, 0.12), (1.4, -0.65, 0.12)], (1.1, 0.4),
              [(1.5, 0.7), (3.0, 0.45), (3.02, 0.05), (1.5, 0.05)], (-2.05, 2.05, 0.66), (2.85, 0.1), (-2.85, 0.2)),
    car_model("iceCreamCar", ["#FFB3D9", "#9BE3F2", "#FFF08A"],
              [(-3.0, -0.8, 0.2), (-3.0, 1.45, 0.3), (1.0, 1.45, 0.3), (1.6, 0.55, 0.2), (3.0, 0.35, 0.35),
               (3.05, -0.8, 0.2)],
              [[(-2.6, 0.45), (-2.6, 1.15), (-0.2, 1.15), (-0.2, 0.45)], [(0.4, 0.6), (0.4, 1.2), (0.95, 1.2), (1.4, 0.6)]],
              [(0.2, -0.65, 0.12), (0.2, 1.35, 0.12), (1.05, 1.35, 0.12), (1.5, 0.55, 0.12), (1.5, -0.65, 0.12)], (1.25, 0.3),
              [(1.6, 0.55), (3.0, 0.35), (3.02, -0.05), (1.6, -0.05)], (-1.9, 2.0, 0.7), (2.85, 0.0), (-2.85, 0.25),
              extras=[{"rect": [-2.75, 0.3, 2.7, 0.14], "fill": "#FFFFFF"},
                      {"path": "M -2.6 0.45 L -2.3 0.62 L -2.0 0.45 L -1.7 0.62 L -1.4 0.45 L -1.1 0.62 L -0.8 0.45 L -0.5 0.62 L -0.2 0.45 Z",
                       "fill": "#FFFFFF"}],
              top_extras=[{"path": "M -1.5 1.6 L -1.35 1.45 L -1.2 1.6 Z", "fill": "#F2B45C", "stroke": {"width": 0.04}},
                          {"circle": [-1.35, 1.63, 0.13], "fill": {"radial": [-1.4, 1.68, 0.16], "stops": [[0, "#FFE3F2"], [1, "#FF7FB8"]]},
                           "stroke": {"width": 0.04}}]),
    car_model("jeepCar", ["#6FA84A", "#E0B34A", "#4A90C9"],
              [(-2.9, -0.8, 0.15), (-2.9, 0.6, 0.15), (-1.6, 0.6, 0.08), (-1.6, 1.6, 0.12), (0.9, 1.6, 0.12),
               (1.15, 0.7, 0.08), (2.95, 0.6, 0.15), (2.95, -0.8, 0.15)],
              [[(-1.45, 0.75), (-1.45, 1.45), (-0.35, 1.45), (-0.35, 0.75)], [(-0.2, 0.75), (-0.2, 1.45), (0.75, 1.45), (0.95, 0.75)]],
              [(-0.3, -0.65, 0.08), (-0.3, 1.55, 0.08), (0.95, 1.55, 0.08), (1.15, 0.65, 0.08), (1.15, -0.65, 0.08)], (0.9, 0.35),
              [(1.15, 0.7), (2.95, 0.6), (2.95, 0.15), (1.15, 0.15)], (-1.85, 1.95, 0.78), (2.8, 0.25), (-2.75, 0.2),
              extras=[{"circle": [-2.95, 0.1, 0.38], "fill": "#3A3048"}, {"circle": [-2.95, 0.1, 0.17], "fill": "#AEB6C8"}]),
    car_model("mclarenCar", ["#FF8A1F", "#E8E8F0", "#2FB36A"],
              [(-3.0, -0.85, 0.2), (-3.0, 0.1, 0.2), (-1.9, 0.35, 0.4), (-0.7, 1.0, 0.5), (0.5, 1.0, 0.4),
               (1.3, 0.3, 0.3), (3.05, -0.3, 0.3), (3.05, -0.85, 0.2)],
              [[(-1.35, 0.38), (-0.55, 0.88), (0.1, 0.88), (0.1, 0.38)], [(0.25, 0.38), (0.25, 0.88), (0.45, 0.88), (1.0, 0.38)]],
              [(-1.0, -0.7, 0.15), (-1.15, 0.3, 0.1), (1.05, 0.3, 0.1), (1.2, -0.7, 0.15)], (0.8, 0.05),
              [(1.3, 0.3), (3.05, -0.3), (3.05, -0.55), (1.3, -0.55)], (-2.0, 2.05, 0.68), (2.9, -0.45), (-2.9, -0.05),
              extras=[{"path": "M -3.1 0.1 L -3.25 0.55 L -2.3 0.55 L -2.35 0.3 Z", "fill": "$dark"}]),
    car_model("motoCar", ["#E8343A", "#2E7BE6", "#FF9F1C"],
              [(-2.05, 0.3, 0.15), (-1.3, 0.55, 0.2), (-0.2, 0.6, 0.2), (0.15, 1.0, 0.3), (0.95, 1.05, 0.3),
               (1.3, 0.72, 0.2), (0.95, 0.3, 0.2), (-0.3, 0.2, 0.2), (-1.3, 0.15, 0.2), (-2.0, 0.05, 0.12)],
              [],
              [(-1.6, 0.5, 0.1), (-1.45, 0.78, 0.12), (0.05, 0.86, 0.12), (0.12, 0.6, 0.1)], None,
              None, (-1.75, 1.75, 0.72), (1.5, 0.78), (-1.98, 0.18),
              extras=[{"rect": [-1.95, -0.72, 2.2, 0.2], "radius": 0.1, "fill": CHROME},
                      {"rect": [-0.55, -0.55, 1.15, 0.8], "radius": 0.15, "fill": "#6E6680"},
                      {"path": "M -0.4 -0.3 L 0.45 -0.3 M -0.4 -0.1 L 0.45 -0.1", "stroke": {"color": "#AEB6C8", "width": 0.06}},
                      {"path": "M 1.2 0.75 L 1.75 -0.78", "stroke": {"color": INK, "width": 0.2}},
                      {"path": "M 1.2 0.75 L 1.75 -0.78", "stroke": {"color": "#D9DEE8", "width": 0.08}},
                      {"path": "M 1.2 0.75 L 1.26 1.38 M 1.0 1.42 L 1.5 1.36", "stroke": {"color": INK, "width": 0.14}},
                      {"path": "M 1.2 0.75 L 1.26 1.38 M 1.0 1.42 L 1.5 1.36", "stroke": {"color": "#D9DEE8", "width": 0.05}},
                      {"path": "M 0.5 1.05 C 0.7 1.35 1.0 1.35 1.1 1.2", "stroke": {"color": "#BDE8FF", "width": 0.1}, "opacity": 0.9}],
              bumpers=False),
    car_model("policeCar", ["#F4F6FB", "#2B4FA8", "#3A3048"],
              [(-3.0, -0.8, 0.2), (-3.0, 0.5, 0.3), (-2.1, 0.65, 0.2), (-1.4, 1.4, 0.3), (0.8, 1.4, 0.3),
               (1.5, 0.65, 0.2), (3.0, 0.4, 0.35), (3.05, -0.8, 0.2)],
              [[(-1.95, 0.68), (-1.3, 1.25), (-0.45, 1.25), (-0.45, 0.68)], [(-0.3, 0.68), (-0.3, 1.25), (0.7, 1.25), (1.3, 0.68)]],
              [(-0.4, -0.65, 0.12), (-0.4, 1.35, 0.12), (0.9, 1.35, 0.12), (1.45, 0.65, 0.12), (1.4, -0.65, 0.12)], (1.1, 0.35),
              [(1.5, 0.65), (3.0, 0.4), (3.02, 0.0), (1.5, 0.0)], (-2.05, 2.05, 0.66), (2.85, 0.05), (-2.85, 0.15),
              extras=[{"rect": [-2.95, -0.35, 5.95, 0.3], "fill": "#2B4FA8"}],
              top_extras=[{"rect": [-0.75, 1.35, 0.5, 0.28], "radius": 0.1, "fill": "#FF4D4D"},
                          {"rect": [-0.25, 1.35, 0.5, 0.28], "radius": 0.1, "fill": "#4DA3FF"}]),
    car_model("retroBugCar", ["#E35D5D", "#5DB8E3", "#E3C25D"],
              [(-2.6, -0.75, 0.25), (-2.75, 0.05, 0.7), (-1.3, 1.45, 0.8), (0.3, 1.5, 0.7), (1.7, 0.45, 0.45),
               (2.7, 0.05, 0.35), (2.7, -0.75, 0.25)],
              [[(-1.45, 0.45), (-1.0, 1.18), (-0.25, 1.25), (-0.25, 0.45)], [(-0.1, 0.45), (-0.1, 1.25), (0.3, 1.2), (1.05, 0.45)]],
              [(-1.1, -0.6, 0.15), (-1.15, 0.35, 0.15), (1.15, 0.35, 0.15), (1.2, -0.6, 0.15)], (0.8, 0.05),
              [(1.45, 0.5), (2.7, 0.05), (2.7, -0.35), (1.45, -0.35)], (-1.7, 1.85, 0.7), (2.5, -0.1), (-2.55, -0.2),
              extras=[{"path": "M -2.45 -0.1 C -2.2 0.3 -1.2 0.35 -1.0 -0.1", "stroke": {"color": "#FFFFFF", "width": 0.09}},
                      {"path": "M 1.1 -0.1 C 1.3 0.3 2.25 0.3 2.45 -0.1", "stroke": {"color": "#FFFFFF", "width": 0.09}}]),
    car_model("retroCar", ["#3BB3A3", "#E86F6F", "#F2C14E"],
              [(-3.05, -0.8, 0.2), (-3.05, 0.4, 0.35), (-2.0, 0.55, 0.3), (-1.3, 1.35, 0.45), (0.5, 1.35, 0.45),
               (1.2, 0.6, 0.3), (2.95, 0.45, 0.5), (3.05, -0.8, 0.2)],
              [[(-1.85, 0.6), (-1.2, 1.2), (-0.45, 1.2), (-0.45, 0.6)], [(-0.3, 0.6), (-0.3, 1.2), (0.4, 1.2), (1.0, 0.6)]],
              [(-0.4, -0.65, 0.15), (-0.4, 1.3, 0.15), (0.55, 1.3, 0.15), (1.15, 0.6, 0.15), (1.15, -0.65, 0.15)], (0.85, 0.35),
              [(1.2, 0.6), (2.95, 0.45), (3.0, 0.05), (1.2, 0.05)], (-2.05, 2.05, 0.66), (2.8, 0.15), (-2.9, 0.15),
              extras=[{"rect": [-2.95, -0.25, 5.9, 0.1], "fill": "#FFFFFF", "stroke": False}]),
    car_model("smartCar", ["#FFCC33", "#66CC66", "#FF6F91"],
              [(-1.9, -0.8, 0.2), (-2.0, 0.8, 0.4), (-1.3, 1.6, 0.5), (0.4, 1.6, 0.45), (1.3, 0.55, 0.3),
               (2.0, 0.3, 0.35), (2.05, -0.8, 0.2)],
              [[(-1.55, 0.7), (-1.1, 1.4), (-0.3, 1.4), (-0.3, 0.7)], [(-0.15, 0.7), (-0.15, 1.4), (0.3, 1.4), (1.05, 0.65)]],
              [(-0.25, -0.65, 0.15), (-0.25, 1.5, 0.15), (0.45, 1.5, 0.15), (1.2, 0.55, 0.15), (1.2, -0.65, 0.15)], (0.9, 0.3),
              [(1.3, 0.55), (2.0, 0.3), (2.02, -0.05), (1.3, -0.05)], (-1.2, 1.35, 0.7), (1.88, 0.0), (-1.88, 0.3),
              extras=[{"path": "M -2.0 0.55 L -0.2 0.55 L -0.2 -0.8 L -1.9 -0.8 Z", "fill": "#3A3048", "opacity": 0.22,
                       "stroke": False}]),
    car_model("yellowCar", ["#FFD21F", "#FF9F1C", "#7BD3F7"],
              [(-3.0, -0.8, 0.2), (-3.0, 0.45, 0.3), (-2.0, 0.6, 0.25), (-1.35, 1.45, 0.4), (0.6, 1.45, 0.4),
               (1.35, 0.6, 0.25), (3.0, 0.4, 0.4), (3.05, -0.8, 0.2)],
              [[(-1.85, 0.65), (-1.25, 1.3), (-0.45, 1.3), (-0.45, 0.65)], [(-0.3, 0.65), (-0.3, 1.3), (0.5, 1.3), (1.15, 0.65)]],
              [(-0.4, -0.65, 0.12), (-0.4, 1.4, 0.12), (0.65, 1.4, 0.12), (1.3, 0.6, 0.12), (1.3, -0.65, 0.12)], (1.0, 0.35),
              [(1.35, 0.6), (3.0, 0.4), (3.02, 0.0), (1.35, 0.0)], (-2.05, 2.05, 0.66), (2.85, 0.05), (-2.85, 0.15),
              top_extras=[{"rect": [-0.8, 1.45, 0.9, 0.26], "radius": 0.08, "fill": "#FFF6CC"},
                          {"path": "M -0.6 1.52 L -0.1 1.52", "stroke": {"color": INK, "width": 0.05}}]),
]


def shift(shapes, dx, dy):
    out = []
    for s in shapes:
        s = dict(s)
        off = s.get("offset", [0, 0])
        s["offset"] = [r2(off[0] + dx), r2(off[1] + dy)]
        out.append(s)
    return out


def lift(points, dy):
    return [(p[0], p[1] + dy) + tuple(p[2:]) for p in points]


def body_shapes(m, colours):
    """The shell, windows, lights, bumpers, wheel wells and the model's own pieces."""
    p = palette(colours)
    rear_x, front_x, r = m["wheels"]
    axle = G + r
    body = lift(m["body"], 0)
    top = max(q[1] for q in body)
    bottom = min(q[1] for q in body)
    path = rounded(body)
    shapes = []
    shapes.append({"ellipse": [r2((rear_x + front_x) / 2), r2(G + 0.02), r2((front_x - rear_x) / 2 + r * 1.1), 0.16],
                   "fill": "#2B214033", "stroke": False})
    for x in (rear_x, front_x):
        shapes.append({"circle": [x, r2(axle), r2(r * 1.12)], "fill": TYRE_WELL, "stroke": False})
    shapes += [{"path": path, "fill": shade(p["base"], p["light"], p["dark"], top, bottom),
                "palette_note": None}]
    shapes[-1].pop("palette_note")
    # Wheel wells cut into the shell: a dark arch over each wheel.
    for x in (rear_x, front_x):
        shapes.append({"circle": [x, r2(axle), r2(r * 1.14)], "fill": TYRE_WELL,
                       "clip": {"path": path}})
    for e in m["extras"]:
        e = dict(e)
        if e.get("fill") == "$dark":
            e["fill"] = p["dark"]
        shapes.append(e)
    for w in m["windows"]:
        shapes.append({"path": rounded(w, 0.12), "fill": GLASS})
        xs = [q[0] for q in w]
        ys = [q[1] for q in w]
        cx, cy = sum(xs) / len(xs), sum(ys) / len(ys)
        shapes.append({"path": f"M {r2(cx - 0.12)} {r2(max(ys) - 0.12)} L {r2(cx - 0.32)} {r2(min(ys) + 0.14)}",
                       "stroke": {"color": "#FFFFFF", "width": 0.08}, "opacity": 0.8})
    # The light on the top of the shell, the same for every model.
    shapes.append({"path": path, "fill": {"linear": [0, top, 0, top - 0.5], "stops": [[0, "#FFFFFF66"], [1, "#FFFFFF00"]]},
                   "stroke": False})
    hx, hy = m["head"]
    tx, ty = m["tail"]
    shapes.append({"ellipse": [hx, hy, 0.16, 0.13], "fill": {"radial": [hx - 0.04, hy + 0.04, 0.18],
                                                             "stops": [[0, "#FFFFFF"], [1, "#FFE066"]]}})
    shapes.append({"rect": [r2(tx - 0.09), r2(ty - 0.14), 0.18, 0.28], "radius": 0.07, "fill": "#FF5A5A"})
    if m["bumpers"]:
        fb = max(q[0] for q in body)
        bb = min(q[0] for q in body)
        shapes.append({"rect": [r2(fb - 0.3), r2(bottom + 0.02), 0.45, 0.22], "radius": 0.1, "fill": CHROME})
        shapes.append({"rect": [r2(bb - 0.15), r2(bottom + 0.02), 0.45, 0.22], "radius": 0.1, "fill": CHROME})
    shapes += m["top_extras"]
    return shapes


STAR = [(0, 1), (0.2245, 0.309), (0.951, 0.309), (0.363, -0.118), (0.588, -0.809), (0, -0.382), (-0.588, -0.809),
        (-0.363, -0.118), (-0.951, 0.309), (-0.2245, 0.309)]


def star(cx, cy, r, fill):
    pts = " L ".join(f"{r2(cx + x * r)} {r2(cy + y * r)}" for x, y in STAR)
    return {"path": f"M {pts} Z", "fill": fill, "stroke": {"width": 0.05}}


def door_shapes(m, variant):
    """A door: its seam and handle, and a decal in the middle of its lower half."""
    pts = m["door"]
    xs = [q[0] for q in pts]
    ys = [q[1] for q in pts]
    x0, x1, y0 = min(xs), max(xs), min(ys)
    cx = (x0 + x1) / 2
    # The decal sits on the panel under the window.
    win_bottom = min([min(q[1] for q in w) for w in m["windows"]] or [max(ys)])
    cy = (y0 + min(win_bottom, max(ys))) / 2
    size = max(0.16, min(0.36, (x1 - x0) * 0.22, (min(win_bottom, max(ys)) - y0) * 0.4))
    shapes = [{"path": rounded(pts, 0.12), "fill": "#2B21400F", "stroke": {"color": "#2B2140", "width": 0.04}}]
    if not m["windows"]:
        # A motorbike's "door" is its seat.
        shapes = [{"path": rounded(pts, 0.12), "fill": {"linear": [0, max(ys), 0, y0], "stops": [[0, "#5A5068"], [1, "#2F2740"]]}}]
        size = 0.1
    if variant == 0:
        shapes.append(star(cx, cy, size * 1.1, "#FFE14D"))
    elif variant == 1:
        shapes.append({"circle": [r2(cx), r2(cy), r2(size)], "fill": "#FFFFFF", "stroke": {"width": 0.05}})
        shapes.append({"circle": [r2(cx), r2(cy), r2(size * 0.55)], "fill": "#FF5A7A", "stroke": {"width": 0.04}})
    else:
        w = (x1 - x0) * 0.8
        shapes.append({"rect": [r2(cx - w / 2), r2(cy - size * 0.35), r2(w), r2(size * 0.7)], "radius": r2(size * 0.3),
                       "fill": "#FFFFFF", "stroke": {"width": 0.05}})
        shapes.append({"circle": [r2(cx), r2(cy), r2(size * 0.3)], "fill": "#4DA3FF", "stroke": {"width": 0.04}})
    if m["handle"]:
        hx, hy = m["handle"]
        shapes.append({"rect": [r2(hx - 0.15), r2(hy - 0.04), 0.3, 0.09], "radius": 0.04, "fill": CHROME,
                       "stroke": {"width": 0.04}})
    return shapes, (x0, y0, x1, max(ys))


def hood_shapes(m, variant):
    """A hood decal over the front of the shell: stripes, a flash or dots, cut to the shell."""
    pts = m["hood"]
    xs = [q[0] for q in pts]
    ys = [q[1] for q in pts]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    clip = {"path": rounded(lift(m["body"], 0))}
    area = {"polygon": [[q[0], q[1]] for q in pts]}
    shapes = []
    if variant == 0:
        for k in range(2):
            yy = y1 - 0.1 - k * 0.16
            shapes.append({"path": f"M {r2(x0 + 0.1)} {r2(yy)} L {r2(x1 - 0.05)} {r2(yy - (y1 - y0) * 0.25)}",
                           "stroke": {"color": "#FFFFFF", "width": 0.09}, "clip": clip})
    elif variant == 1:
        mx = (x0 + x1) / 2
        my = (y0 + y1) / 2
        shapes.append({"path": f"M {r2(mx - 0.45)} {r2(my + 0.12)} L {r2(mx + 0.05)} {r2(my + 0.12)} L {r2(mx - 0.1)} {r2(my - 0.02)} "
                               f"L {r2(mx + 0.5)} {r2(my - 0.02)} L {r2(mx - 0.05)} {r2(my - 0.2)} L {r2(mx + 0.08)} {r2(my - 0.06)} "
                               f"L {r2(mx - 0.4)} {r2(my - 0.06)} Z", "fill": "#FFE14D", "stroke": {"width": 0.04}})
    else:
        for k in range(3):
            shapes.append({"circle": [r2(x0 + (x1 - x0) * (0.25 + 0.25 * k)), r2((y0 + y1) / 2 + 0.05), 0.1],
                           "fill": "#FFFFFF", "stroke": {"width": 0.035}})
    shapes.insert(0, {"path": rounded(pts, 0.08), "fill": "#FFFFFF1A", "stroke": {"color": "#2B2140", "width": 0.035},
                      "clip": clip})
    del area
    # The flash may stand out of a short hood: the picture holds all of it.
    mx, my = (x0 + x1) / 2, (y0 + y1) / 2
    return shapes, (min(x0, mx - 0.5) - 0.05, min(y0, my - 0.2) - 0.05, max(x1, mx + 0.5) + 0.05, y1 + 0.05)


# --- wheels ----------------------------------------------------------------------------------

RIMS = ["#D9DEE8", "#FFD23F", "#FF5A5A", "#4DA3FF", "#6FD46A", "#FFFFFF"]


def wheel_shapes(k):
    # Neighbouring numbers differ in both design and colour, so the ten wheels new cars get
    # (1 to 10) show nearly every design.
    style = k % 8
    colour = (k % 8 + k // 8) % len(RIMS)
    rim = RIMS[colour]
    R = WHEEL_R
    rr = R * 0.6
    light = mix(rim, "#FFFFFF", 0.5)
    dark = mix(rim, INK, 0.3)
    fill = {"radial": [-0.15, 0.15, rr * 1.2], "stops": [[0, light], [0.6, rim], [1, dark]]}
    s = [{"circle": [0, 0, R], "fill": {"radial": [0, 0, R], "stops": [[0.7, "#4A4058"], [1, "#2F2740"]]}},
         {"ring": [0, 0, R * 0.93, R * 0.86], "fill": "#5A5068", "stroke": False}]
    for i in range(12):
        a = math.tau * i / 12
        s.append({"rect": [r2(R * 0.87), -0.045, r2(R * 0.1), 0.09], "fill": "#241D33", "stroke": False,
                  "rotate": r2(math.degrees(a)), "about": [0, 0]})
    s.append({"circle": [0, 0, r2(rr)], "fill": fill})
    spokes = [5, 3, 0, 6, 4, 8, 0, 2][style]
    if style == 2:  # a dish with holes
        for i in range(5):
            a = math.tau * i / 5
            s.append({"circle": [r2(math.cos(a) * rr * 0.55), r2(math.sin(a) * rr * 0.55), r2(rr * 0.16)], "fill": dark})
    elif style == 6:  # a star
        s.append(star(0, 0, rr * 0.85, light))
    else:
        for i in range(spokes):
            a = 360 * i / spokes + 90
            width = rr * (0.3 if spokes <= 4 else 0.2)
            shape = {"rect": [0, r2(-width / 2), r2(rr * 0.86), r2(width)], "radius": r2(width / 2), "fill": dark,
                     "rotate": r2(a), "about": [0, 0], "stroke": {"width": 0.04}}
            if style == 4:  # petals
                shape = {"ellipse": [r2(rr * 0.5), 0, r2(rr * 0.36), r2(rr * 0.2)], "fill": light,
                         "rotate": r2(a), "about": [0, 0], "stroke": {"width": 0.04}}
            s.append(shape)
    s.append({"circle": [0, 0, r2(rr * 0.28)], "fill": {"radial": [-0.04, 0.04, rr * 0.3], "stops": [[0, "#FFFFFF"], [1, "#9AA2B4"]]}})
    s.append({"circle": [0, 0, r2(rr * 0.09)], "fill": INK, "stroke": False})
    # One tread mark, so that a turning wheel is seen to turn.
    s.append({"rect": [r2(-0.06), r2(R * 0.62), 0.12, r2(R * 0.2)], "radius": 0.04, "fill": "#FFFFFF", "opacity": 0.55,
              "stroke": False})
    return s


# --- output ----------------------------------------------------------------------------------


def write_json(path, doc, indent=1):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=indent)
        f.write("\n")


def snap(v):
    return round(v * 100) / 100


def cut(shapes, box):
    """A picture of the shapes inside box (x0, y0, x1, y1), moved so that the box is centred."""
    x0, y0, x1, y1 = (snap(box[0] - 0.08), snap(box[1] - 0.08), snap(box[2] + 0.08), snap(box[3] + 0.08))
    # Whole, even pixel sizes keep the centre on a pixel corner.
    w = math.ceil((x1 - x0) * 50) / 50
    h = math.ceil((y1 - y0) * 50) / 50
    cx, cy = snap(x0 + w / 2), snap(y0 + h / 2)
    return shift(shapes, -cx, -cy), [w, h], (cx, cy)


def rect_of(centre, size, name, image_ref=True):
    """A child of the car's rectangle at the place the picture was drawn."""
    cx, cy = centre
    return {"name": name, "components": [{"type": "Image", "raycastTarget": False}], "children": [],
            "transform": {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
                          "anchoredPosition": [r2(cx * 100 * K), r2(cy * 100 * K)],
                          "sizeDelta": [r2(size[0] * 100 * K), r2(size[1] * 100 * K)]}}


def main():
    counts = []
    for m in MODELS:
        name = m["name"]
        pictures = []
        for i, c in enumerate(m["colours"]):
            pictures.append({"output": f"Sprites/Cars/{name}/carBody/body{i:02d}", "size": list(CANVAS),
                             "shapes": body_shapes(m, c)})
        door_box = None
        for i in range(3):
            shapes, box = door_shapes(m, i)
            shapes, size, centre = cut(shapes, box)
            door_box = (size, centre)
            pictures.append({"output": f"Sprites/Cars/{name}/carDoor/door{i:02d}", "size": size, "shapes": shapes})
        hood_box = None
        for i in range(m["hoods"]):
            shapes, box = hood_shapes(m, i)
            shapes, size, centre = cut(shapes, box)
            hood_box = (size, centre)
            pictures.append({"output": f"Sprites/Cars/{name}/carhood/hood{i:02d}", "size": size, "shapes": shapes})
        write_json(os.path.join(HERE, f"{name}.json"),
                   {"comment": f"The prize car {name}: its bodies, doors and hoods. Written by make_cars.py.",
                    "outline": OUTLINE, "pictures": pictures})
        counts.append({"Id": MODELS.index(m), "body": len(m["colours"]), "door": 3, "hood": m["hoods"]})

        rear_x, front_x, r = m["wheels"]
        # The wheel pictures have a margin around the tyre.
        wheel_size = [r2(2 * r * (WHEEL_R + 0.06) / WHEEL_R)] * 2
        axle = G + r
        children = [rect_of((0, 0), CANVAS, "body"), rect_of(door_box[1], door_box[0], "door")]
        if hood_box:
            children.append(rect_of(hood_box[1], hood_box[0], "hood"))
        for wname, x in (("backwheel", rear_x), ("headwheel", front_x)):
            w = rect_of((x, axle), wheel_size, wname)
            w["components"].append({"type": "RotationAnim", "sec": 1, "_from": 360, "_to": 0})
            children.append(w)
        ref = lambda child: f"{child}:Image"
        car = {"type": "Car", "_body": ref("body"), "_door": ref("door"), "_hood": ref("hood") if hood_box else None,
               "_backWheel": ref("backwheel"), "_headWheel": ref("headwheel"),
               "_wheelsAnim": ["backwheel:RotationAnim", "headwheel:RotationAnim"]}
        if not hood_box:
            del car["_hood"]
        root = {"name": name, "components": [car], "children": children,
                "transform": {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                              "pivot": [0.5, 0.5], "anchoredPosition": [0, 0],
                              "sizeDelta": [r2(CANVAS[0] * 100 * K), r2(CANVAS[1] * 100 * K)]}}
        write_json(os.path.join(RES, "Prefabs", "CarsPrize", f"{name}.json"), {"$type": "Template", "root": root})

    wheels = [{"output": f"Sprites/Cars/Wheels/wheel{k:02d}", "size": [r2(2 * WHEEL_R + 0.12)] * 2,
               "shapes": wheel_shapes(k)} for k in range(WHEEL_COUNT)]
    write_json(os.path.join(HERE, "wheels.json"),
               {"comment": "The wheels every prize car shares; saved cars point into this list by number. Written by make_cars.py.",
                "outline": OUTLINE, "pictures": wheels})
    write_json(os.path.join(RES, "CarsData.json"),
               {"$type": "CarsData", "_pathToWheelFolder": "Sprites/Cars/Wheels",
                "countVariantsWheels": COUNT_VARIANTS_WHEELS, "_countParts": counts})


if __name__ == "__main__":
    main()

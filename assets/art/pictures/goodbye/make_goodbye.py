#!/usr/bin/env python3
"""The goodbye at the end of the day's play: a dusk sky, the sun, the stars and the moon, the
meadow in front, and a little garage whose bay a car drives into to sleep. Writes the JSON
sources next to this file; run it after changing it."""
import json
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
INK = "#2B2140"


def write(name, doc):
    with open(os.path.join(HERE, name + ".json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def r(v):
    return round(v, 3)


# The sky: violet night above, a pink band, warm orange at the horizon. Stretched over the window.
write("sky", {
    "comment": "The goodbye's dusk sky, stretched over the whole window. Written by make_goodbye.py.",
    "output": "Sprites/Goodbye/sky",
    "size": [1.0, 6.4],
    "outline": False,
    "shapes": [{"rect": [-0.6, -3.3, 1.2, 6.6], "stroke": False,
                "fill": {"linear": [0, 3.2, 0, -3.2],
                         "stops": [[0, "#3A2C7A"], [0.45, "#B0569A"], [0.75, "#F58A6A"], [1, "#FFC36E"]]}}],
})

# The sun: a warm disc in a soft glow.
write("sun", {
    "comment": "The setting sun of the goodbye, glow included. Written by make_goodbye.py.",
    "output": "Sprites/Goodbye/sun",
    "size": [3.2, 3.2],
    "outline": False,
    "shapes": [
        {"circle": [0, 0, 1.55], "stroke": False,
         "fill": {"radial": [0, 0, 1.55], "stops": [[0, "#FFD27AAA"], [0.55, "#FFB45C55"], [1, "#FF9A5000"]]}},
        {"circle": [0, 0, 0.85], "fill": {"radial": [-0.2, 0.25, 0.95], "stops": [[0, "#FFF1A8"], [1, "#FF9E3D"]]},
         "stroke": {"color": "#E0762E", "width": 0.05}},
    ],
})

# Stars and a crescent moon, coming out as the sun goes.
random.seed(7)
stars = []
for _ in range(70):
    x, y = random.uniform(-17.5, 17.5), random.uniform(-2.6, 2.9)
    size = random.choice([0.03, 0.04, 0.05, 0.07])
    stars.append({"circle": [r(x), r(y), size], "fill": "#FFF8D8", "stroke": False,
                  "opacity": round(random.uniform(0.5, 1.0), 2)})
for x, y in [(-12.4, 2.1), (-5.2, 1.4), (4.6, 2.5), (9.7, 1.6), (14.8, 2.4), (-1.8, 0.4), (6.5, 0.2)]:
    pts = []
    for k in range(10):
        a = math.pi / 2 + k * math.pi / 5
        rad = 0.16 if k % 2 == 0 else 0.065
        pts.append([r(x + rad * math.cos(a)), r(y + rad * math.sin(a))])
    stars.append({"polygon": pts, "fill": "#FFF3B0", "stroke": False})
stars.append({"path": "M 3.1 2.55 C 2.05 2.35 1.7 1.0 2.6 0.35 C 1.5 0.4 1.0 1.55 1.55 2.25 "
                      "C 1.95 2.75 2.65 2.8 3.1 2.55 Z",
              "fill": {"linear": [1.5, 2.6, 2.5, 0.4], "stops": [[0, "#FFF6C8"], [1, "#F2D77A"]]},
              "stroke": {"color": "#C9A94E", "width": 0.04}})
write("stars", {
    "comment": "Stars and a crescent moon over the goodbye's meadow, wide enough for any window. Written by make_goodbye.py.",
    "output": "Sprites/Goodbye/stars",
    "size": [36, 6.2],
    "outline": False,
    "shapes": stars,
})

# The meadow: a far hill in dusky violet-green, a near one in deep green, round trees, flowers
# closing for the night. Its top is transparent: the sun sinks behind it.
far = "M -18 -0.2 C -14 1.1 -10 0.6 -7 0.9 C -3.5 1.3 -1 0.2 2 0.6 C 5.5 1.1 8 0.5 11 0.9 C 14 1.2 16 0.6 18 0.8 L 18 -2.3 L -18 -2.3 Z"
near = "M -18 -0.9 C -13 -0.2 -9 -1.0 -5 -0.5 C -1 0.0 2 -0.9 6 -0.4 C 10 0.1 14 -0.8 18 -0.3 L 18 -2.3 L -18 -2.3 Z"
meadow = [
    {"path": far, "fill": {"linear": [0, 1.2, 0, -1], "stops": [[0, "#6E7FA0"], [1, "#4E6C7E"]]}, "stroke": False},
    {"path": near, "fill": {"linear": [0, 0, 0, -2.3], "stops": [[0, "#4E8C5A"], [1, "#2F5E45"]]},
     "stroke": {"color": "#234236", "width": 0.05}},
]
random.seed(11)
for x in [-15.5, -11.2, -8.4, -3.6, 4.2, 8.8, 13.6, 16.4]:
    y = 0.55 if abs(x) > 10 else 0.75
    meadow.append({"rect": [r(x - 0.06), r(y - 0.1), 0.12, 0.5], "fill": "#3B3048", "stroke": False})
    meadow.append({"circle": [r(x), r(y + 0.62), random.choice([0.32, 0.38, 0.44])], "fill": "#3E5E66", "stroke": False})
for _ in range(60):
    x, y = random.uniform(-17.6, 17.6), random.uniform(-2.1, -1.0)
    colour = random.choice(["#F7C9D9", "#E9E2F5", "#F5E3A8", "#C9D7F5"])
    meadow.append({"circle": [r(x), r(y), 0.06], "fill": colour, "stroke": False, "opacity": 0.85})
write("meadow", {
    "comment": "The meadow in front of the goodbye's sunset, wide enough for any window; the sun sinks behind it. Written by make_goodbye.py.",
    "output": "Sprites/Goodbye/meadow",
    "size": [36.3, 4.8],
    "outline": False,
    "shapes": meadow,
})

# The garage, in two layers around the car: its back (walls, roof, the dark bay with a warm lamp
# and the floor) and its front (the posts and lintel of the open door), drawn over the car.
back = [
    {"rect": [-2.4, -1.6, 4.8, 2.7], "radius": 0.12,
     "fill": {"linear": [0, 1.1, 0, -1.6], "stops": [[0, "#E8B98A"], [1, "#C98E6A"]]}},
    {"path": "M -2.75 0.95 L 0 2.25 L 2.75 0.95 Z", "fill": {"linear": [0, 2.25, 0, 0.95], "stops": [[0, "#C95A62"], [1, "#9E3E52"]]}},
    {"rect": [-1.85, -1.6, 3.7, 2.05], "radius": 0.06,
     "fill": {"radial": [0, 0.35, 2.4], "stops": [[0, "#6E5A6E"], [1, "#3E3350"]]}},
    {"ellipse": [0, 0.25, 0.7, 0.3], "fill": "#FFE2A055", "stroke": False},
    {"circle": [0, 0.33, 0.1], "fill": "#FFE9A8", "stroke": {"color": INK, "width": 0.03}},
    {"rect": [-1.85, -1.6, 3.7, 0.22], "fill": "#2E2640", "stroke": False},
    {"circle": [0, 1.45, 0.26], "fill": "#FFE9A8", "stroke": {"color": INK, "width": 0.04}},
]
front = [
    {"rect": [-2.0, -1.6, 0.2, 2.12], "fill": "#B67A5A"},
    {"rect": [1.8, -1.6, 0.2, 2.12], "fill": "#B67A5A"},
    {"rect": [-2.05, 0.42, 4.1, 0.22], "radius": 0.05, "fill": "#A86A4E"},
]
write("garage_back", {
    "comment": "The goodbye's little garage behind its car: walls, roof, the dark bay with its lamp. Written by make_goodbye.py.",
    "output": "Sprites/Goodbye/garage_back",
    "size": [6.0, 4.9],
    "outline": {"color": INK, "width": 0.06},
    "shapes": back,
})
write("garage_front", {
    "comment": "The posts and lintel of the goodbye garage's open door, drawn over the car; the same frame as garage_back. Written by make_goodbye.py.",
    "output": "Sprites/Goodbye/garage_front",
    "size": [6.0, 4.9],
    "outline": {"color": INK, "width": 0.06},
    "shapes": front,
})

# Sleep: three soft bubbles rising from a sleeping car.
write("sleep", {
    "comment": "Three bubbles rising from the sleeping car of the goodbye. Written by make_goodbye.py.",
    "output": "Sprites/Goodbye/sleep",
    "size": [1.4, 1.4],
    "outline": {"color": "#6B5E9A", "width": 0.04},
    "shapes": [
        {"circle": [-0.4, -0.42, 0.1], "fill": "#E9E4FFCC"},
        {"circle": [-0.05, -0.05, 0.16], "fill": "#E9E4FFCC"},
        {"circle": [0.34, 0.38, 0.24], "fill": "#E9E4FFCC"},
    ],
})

#!/usr/bin/env python3
"""Writes the house ads' pictures: the maker's other games, for the banner strip and the
full-screen interstitial, each in Russian and in English lettering. Run it after changing it
and commit the JSON it writes."""
import json
import os

HERE = os.path.dirname(__file__)
INK = "#2B2140"


def car(x, y, k, body="#E8453C", roof="#FF8A5C"):
    """A round toy car standing on (x, y), k units per unit of its design."""
    def r(a, b, w, h, rad, fill, **kw):
        return {"rect": [x + a * k, y + b * k, w * k, h * k], "radius": rad * k, "fill": fill, **kw}
    return [
        {"ellipse": [x, y + 0.02 * k, 1.5 * k, 0.12 * k], "fill": "#00000033", "stroke": False},
        r(-0.75, 0.55, 1.3, 0.7, 0.3, roof),
        {"rect": [x - 0.55 * k, y + 0.72 * k, 0.45 * k, 0.38 * k], "radius": 0.1 * k, "fill": "#BFEFFF"},
        {"rect": [x + 0.0 * k, y + 0.72 * k, 0.4 * k, 0.38 * k], "radius": 0.1 * k, "fill": "#BFEFFF"},
        r(-1.4, 0.18, 2.8, 0.6, 0.28, body),
        {"rect": [x - 1.2 * k, y + 0.58 * k, 0.9 * k, 0.08 * k], "radius": 0.04 * k, "fill": "#FFFFFF",
         "stroke": False, "opacity": 0.5},
        {"circle": [x + 1.25 * k, y + 0.5 * k, 0.1 * k], "fill": "#FFE066"},
        {"circle": [x - 0.8 * k, y + 0.22 * k, 0.32 * k], "fill": "#3A3350"},
        {"circle": [x - 0.8 * k, y + 0.22 * k, 0.13 * k], "fill": "#D8D8E8"},
        {"circle": [x + 0.8 * k, y + 0.22 * k, 0.32 * k], "fill": "#3A3350"},
        {"circle": [x + 0.8 * k, y + 0.22 * k, 0.13 * k], "fill": "#D8D8E8"},
    ]


def dino(x, y, k, body="#5FC35A", belly="#C9F08A"):
    """A friendly long-necked dinosaur standing on (x, y)."""
    return [
        {"ellipse": [x, y + 0.03 * k, 2.2 * k, 0.2 * k], "fill": "#00000030", "stroke": False},
        {"path": f"M {x + 1.2 * k} {y + 1.1 * k} C {x + 2.4 * k} {y + 1.0 * k} {x + 3.0 * k} {y + 0.6 * k} "
                 f"{x + 3.3 * k} {y + 0.35 * k} C {x + 2.6 * k} {y + 0.45 * k} {x + 2.0 * k} {y + 0.6 * k} {x + 1.1 * k} {y + 0.6 * k} Z",
         "fill": body},
        {"rect": [x - 1.0 * k, y, 0.45 * k, 0.9 * k], "radius": 0.18 * k, "fill": body},
        {"rect": [x + 0.6 * k, y, 0.45 * k, 0.9 * k], "radius": 0.18 * k, "fill": body},
        {"path": f"M {x - 1.0 * k} {y + 1.3 * k} C {x - 1.3 * k} {y + 2.2 * k} {x - 1.1 * k} {y + 3.0 * k} {x - 1.0 * k} {y + 3.3 * k} "
                 f"L {x - 0.45 * k} {y + 3.3 * k} C {x - 0.5 * k} {y + 2.7 * k} {x - 0.5 * k} {y + 2.0 * k} {x - 0.2 * k} {y + 1.5 * k} Z",
         "fill": body},
        {"ellipse": [x + 0.1 * k, y + 1.15 * k, 1.45 * k, 0.75 * k], "fill": body},
        {"ellipse": [x + 0.05 * k, y + 0.95 * k, 0.95 * k, 0.4 * k], "fill": belly, "stroke": False},
        {"ellipse": [x - 0.9 * k, y + 3.45 * k, 0.6 * k, 0.38 * k], "fill": body},
        {"circle": [x - 1.0 * k, y + 3.55 * k, 0.11 * k], "fill": "#FFFFFF"},
        {"circle": [x - 1.02 * k, y + 3.55 * k, 0.05 * k], "fill": INK, "stroke": False},
        {"path": f"M {x - 1.35 * k} {y + 3.3 * k} Q {x - 1.15 * k} {y + 3.2 * k} {x - 0.95 * k} {y + 3.28 * k}",
         "fill": "none", "stroke": {"color": INK, "width": 0.05 * k}},
        {"circle": [x + 0.5 * k, y + 1.75 * k, 0.16 * k], "fill": "#FFD23F"},
        {"circle": [x - 0.1 * k, y + 1.85 * k, 0.14 * k], "fill": "#FFD23F"},
        {"circle": [x + 1.0 * k, y + 1.5 * k, 0.12 * k], "fill": "#FFD23F"},
    ]


def play_button(x, y, r):
    return [
        {"circle": [x, y - 0.06 * r, r], "fill": "#2B214040", "stroke": False},
        {"circle": [x, y, r], "fill": {"linear": [0, y + r, 0, y - r], "stops": [[0, "#9BE15D"], [1, "#3FA535"]]}},
        {"polygon": [[x - 0.32 * r, y - 0.45 * r], [x - 0.32 * r, y + 0.45 * r], [x + 0.48 * r, y]], "fill": "#FFFFFF"},
    ]


def title(text, x, y, size):
    return [
        {"text": {"text": text, "at": [x + 0.04, y - 0.05], "size": size, "bold": True}, "fill": "#2B214055",
         "stroke": False},
        {"text": {"text": text, "at": [x, y], "size": size, "bold": True}, "fill": "#FFFFFF",
         "stroke": {"color": INK, "width": size * 0.09}},
    ]


def banner(name, text):
    # 12.8 x 2 units: the shape of the banner strip (640 x 100 canvas units).
    shapes = [
        {"rect": [-6.35, -0.95, 12.7, 1.9], "radius": 0.35,
         "fill": {"linear": [0, 0.95, 0, -0.95], "stops": [[0, "#7FD3FF"], [1, "#3E8EF0"]]}},
        {"ellipse": [-3.5, -1.1, 3.2, 0.55], "fill": "#8ED868", "stroke": False,
         "clip": {"rect": [-6.35, -0.95, 12.7, 1.9], "radius": 0.35}},
        {"ellipse": [2.5, -1.2, 4.5, 0.6], "fill": "#77C957", "stroke": False,
         "clip": {"rect": [-6.35, -0.95, 12.7, 1.9], "radius": 0.35}},
    ]
    shapes += car(-4.6, -0.82, 0.62)
    shapes += car(-2.55, -0.82, 0.45, body="#3E7BFA", roof="#7FB2FF")
    shapes += title(text, 0.9, -0.3, 0.85)
    shapes += play_button(5.35, 0, 0.68)
    return {"comment": "The house banner: the maker's toy car game. Written by make_house_ads.py.",
            "output": f"Sprites/Ads/{name}", "size": [12.8, 2], "outline": {"color": INK, "width": 0.05},
            "shapes": shapes}


def interstitial(name, text):
    # 16 x 10 units; the game fits it to any screen, bars beside or above it.
    shapes = [
        {"rect": [-8, -5, 16, 10], "fill": {"linear": [0, 5, 0, -5], "stops": [[0, "#FFE3A3"], [0.6, "#FFB86B"], [1, "#FF9A55"]]},
         "stroke": False},
        {"circle": [5.2, 2.4, 1.1], "fill": "#FFF4B8", "stroke": False, "opacity": 0.9},
        {"path": "M -8 -1.2 L -6.2 1.6 L -4.9 -0.2 L -3.1 2.6 L -1.1 -0.6 L -8 -0.6 Z", "fill": "#C9745A", "stroke": False},
        {"path": "M -4.2 -0.3 L -3.1 2.6 L -2.6 1.8 Z", "fill": "#E2A080", "stroke": False},
        {"ellipse": [-3.5, -4.2, 8.5, 2.8], "fill": "#8ED868", "stroke": False},
        {"ellipse": [5.5, -4.6, 6.5, 2.4], "fill": "#77C957", "stroke": False},
        {"rect": [-8, -5, 16, 0.9], "fill": "#6AB84E", "stroke": False},
        {"ellipse": [6.3, -1.9, 0.5, 1.3], "fill": "#3F9A3A"},
        {"ellipse": [6.9, -2.0, 0.45, 1.1], "fill": "#4FAE45"},
        {"ellipse": [-6.6, -2.2, 0.45, 1.0], "fill": "#4FAE45"},
    ]
    shapes += dino(-1.2, -3.6, 1.45)
    shapes += dino(4.0, -3.3, 0.7, body="#F08A3C", belly="#FFD29A")
    shapes += title(text, 0, 3.2, 1.25)
    shapes += play_button(5.6, -3.55, 0.85)
    shapes.append({"rect": [-7.98, -4.98, 15.96, 9.96], "radius": 0.1, "fill": "none",
                   "stroke": {"color": INK, "width": 0.04}})
    return {"comment": "The house interstitial: the maker's dinosaur puzzle game. Written by make_house_ads.py.",
            "output": f"Sprites/Ads/{name}", "size": [16, 10], "outline": {"color": INK, "width": 0.07},
            "shapes": shapes}


def write(name, doc):
    with open(os.path.join(HERE, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=1)
        f.write("\n")


write("banner_ru", banner("banner_ru", "Машинки"))
write("banner_en", banner("banner_en", "Little Cars"))
write("interstitial_ru", interstitial("interstitial_ru", "Дино-пазлы"))
write("interstitial_en", interstitial("interstitial_en", "Dino Puzzles"))

#!/usr/bin/env python3
"""Writes the vector sources of the more-games pictures: the window's default games (into
assets/art/pictures/promo) and the sample campaign's banner, interstitial and tiles (into
art/pictures beside this script). Run it after changing it and commit its output."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.join(HERE, "..", "..", "..", "assets", "art", "pictures", "promo")
SAMPLE = os.path.join(HERE, "art", "pictures")
OUTLINE = {"color": "#2B2140", "width": 0.06}


def tile_bg(c0, c1):
    return [{"rect": [-1.2, -1.2, 2.4, 2.4], "radius": 0.42,
             "fill": {"linear": [0, 1.2, 0, -1.2], "stops": [[0, c0], [1, c1]]}},
            {"rect": [-0.95, 0.78, 1.9, 0.16], "radius": 0.08, "fill": "#FFFFFF", "stroke": False, "opacity": 0.35}]


def car(dx=0, dy=0, s=1.0, body="#E8453C", cabin="#FFD34E"):
    def r(x, y, w, h, rad, fill):
        return {"rect": [dx + x * s, dy + y * s, w * s, h * s], "radius": rad * s, "fill": fill}
    return [r(-0.45, 0.0, 0.9, 0.45, 0.15, cabin), r(-0.85, -0.35, 1.7, 0.5, 0.2, body),
            {"rect": [dx - 0.3 * s, dy + 0.08 * s, 0.6 * s, 0.28 * s], "radius": 0.06 * s, "fill": "#BDEBFF"},
            {"circle": [dx - 0.48 * s, dy - 0.38 * s, 0.24 * s], "fill": "#3A3550"},
            {"circle": [dx + 0.48 * s, dy - 0.38 * s, 0.24 * s], "fill": "#3A3550"},
            {"circle": [dx - 0.48 * s, dy - 0.38 * s, 0.09 * s], "fill": "#D9D9E6"},
            {"circle": [dx + 0.48 * s, dy - 0.38 * s, 0.09 * s], "fill": "#D9D9E6"}]


def bear(dx=0, dy=0, s=1.0):
    return [{"circle": [dx - 0.5 * s, dy + 0.5 * s, 0.25 * s], "fill": "#C98A4B"},
            {"circle": [dx + 0.5 * s, dy + 0.5 * s, 0.25 * s], "fill": "#C98A4B"},
            {"circle": [dx, dy, 0.72 * s], "fill": "#D99A5B"},
            {"ellipse": [dx, dy - 0.22 * s, 0.34 * s, 0.26 * s], "fill": "#F2D2A9"},
            {"circle": [dx - 0.26 * s, dy + 0.16 * s, 0.08 * s], "fill": "#2B2140"},
            {"circle": [dx + 0.26 * s, dy + 0.16 * s, 0.08 * s], "fill": "#2B2140"},
            {"ellipse": [dx, dy - 0.12 * s, 0.12 * s, 0.08 * s], "fill": "#2B2140"}]


def balloons(dx=0, dy=0, s=1.0):
    out = []
    for x, y, c in [(-0.45, 0.1, "#FF5A5F"), (0.45, 0.2, "#4FA3FF"), (0.0, 0.45, "#FFD34E")]:
        out.append({"path": f"M {dx + x * s} {dy + (y - 0.45) * s} L {dx + x * 0.3 * s} {dy - 0.9 * s}",
                    "stroke": {"color": "#2B2140", "width": 0.04}})
        out.append({"ellipse": [dx + x * s, dy + y * s, 0.36 * s, 0.45 * s], "fill": c})
        out.append({"ellipse": [dx + (x - 0.12) * s, dy + (y + 0.15) * s, 0.08 * s, 0.12 * s],
                    "fill": "#FFFFFF", "stroke": False, "opacity": 0.6})
    return out


def rocket(dx=0, dy=0, s=1.0):
    return [{"polygon": [[dx - 0.28 * s, dy - 0.5 * s], [dx - 0.6 * s, dy - 0.8 * s], [dx - 0.28 * s, dy - 0.1 * s]], "fill": "#E8453C"},
            {"polygon": [[dx + 0.28 * s, dy - 0.5 * s], [dx + 0.6 * s, dy - 0.8 * s], [dx + 0.28 * s, dy - 0.1 * s]], "fill": "#E8453C"},
            {"path": f"M {dx} {dy + 0.95 * s} C {dx + 0.45 * s} {dy + 0.6 * s} {dx + 0.35 * s} {dy - 0.3 * s} {dx + 0.28 * s} {dy - 0.6 * s} "
                     f"L {dx - 0.28 * s} {dy - 0.6 * s} C {dx - 0.35 * s} {dy - 0.3 * s} {dx - 0.45 * s} {dy + 0.6 * s} {dx} {dy + 0.95 * s} Z",
             "fill": {"linear": [dx - 0.3 * s, 0, dx + 0.3 * s, 0], "stops": [[0, "#FFFFFF"], [1, "#C9D3E8"]]}},
            {"circle": [dx, dy + 0.22 * s, 0.16 * s], "fill": "#4FA3FF"},
            {"polygon": [[dx - 0.18 * s, dy - 0.62 * s], [dx, dy - 1.05 * s], [dx + 0.18 * s, dy - 0.62 * s]], "fill": "#FFB020"}]


def fish(dx=0, dy=0, s=1.0, c="#FF8A3D"):
    return [{"polygon": [[dx + 0.45 * s, dy], [dx + 0.9 * s, dy + 0.35 * s], [dx + 0.9 * s, dy - 0.35 * s]], "fill": c},
            {"ellipse": [dx, dy, 0.6 * s, 0.4 * s], "fill": c},
            {"circle": [dx - 0.32 * s, dy + 0.08 * s, 0.08 * s], "fill": "#2B2140"}]


def train(dx=0, dy=0, s=1.0):
    def r(x, y, w, h, fill, rad=0.08):
        return {"rect": [dx + x * s, dy + y * s, w * s, h * s], "radius": rad * s, "fill": fill}
    return [r(-0.9, -0.3, 1.1, 0.55, "#4FA3FF"), r(-0.55, 0.25, 0.5, 0.45, "#4FA3FF"),
            r(-0.48, 0.33, 0.36, 0.27, "#BDEBFF"), r(0.2, -0.3, 0.7, 0.4, "#3DBE5A"), r(-0.2, 0.25, 0.18, 0.35, "#3A3550", 0.04),
            {"circle": [dx - 0.65 * s, dy - 0.38 * s, 0.17 * s], "fill": "#3A3550"},
            {"circle": [dx - 0.1 * s, dy - 0.38 * s, 0.17 * s], "fill": "#3A3550"},
            {"circle": [dx + 0.55 * s, dy - 0.38 * s, 0.17 * s], "fill": "#3A3550"}]


def picture(output, size, shapes, comment):
    return {"comment": comment + " Written by make_art_sources.py.", "output": output, "size": size,
            "outline": OUTLINE, "shapes": shapes}


def write(folder, name, doc):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=1)
        f.write("\n")


def stars(points, r=0.08):
    return [{"circle": [x, y, r], "fill": "#FFF6B0", "stroke": False} for x, y in points]


def main():
    # The more-games window's default games and the block's pictures until tiles arrive.
    write(GAME, "game_cars", picture("Sprites/MoreGames/game_cars", [2.56, 2.56],
                                     tile_bg("#8FD8FF", "#3E9BE0") + car(0, 0.05, 1.05),
                                     "A default game of the more-games window: a red toy car on blue."))
    write(GAME, "game_animals", picture("Sprites/MoreGames/game_animals", [2.56, 2.56],
                                        tile_bg("#A8EB8A", "#3DAE54") + bear(0, -0.05, 1.05),
                                        "A default game of the more-games window: a bear's face on green."))
    write(GAME, "game_balloons", picture("Sprites/MoreGames/game_balloons", [2.56, 2.56],
                                         tile_bg("#FFD59A", "#F29A3A") + balloons(0, 0.05, 1.0),
                                         "A default game of the more-games window: three balloons on orange."))
    # The sample campaign of promo-server.
    write(SAMPLE, "banner", picture("banner", [6.4, 1.0], [
        {"rect": [-3.14, -0.45, 6.28, 0.9], "radius": 0.3,
         "fill": {"linear": [-3.2, 0, 3.2, 0], "stops": [[0, "#4B2D8F"], [1, "#1F8FD6"]]}},
    ] + stars([(-2.2, 0.2), (-0.9, -0.2), (0.4, 0.25), (1.5, -0.15), (2.6, 0.22)]) +
        rocket(-2.6, 0.0, 0.42) + car(1.2, 0.02, 0.45) + fish(2.5, 0.0, 0.45),
        "The sample campaign's house banner: a night band with a rocket, a car and a fish."))
    write(SAMPLE, "interstitial", picture("interstitial", [12.8, 7.2], [
        {"rect": [-6.4, -3.6, 12.8, 7.2], "fill": {"linear": [0, 3.6, 0, -3.6], "stops": [[0, "#1B1B4D"], [1, "#3D6FD1"]]}, "stroke": False},
        {"circle": [3.6, 1.6, 1.3], "fill": {"radial": [3.3, 1.9, 1.4], "stops": [[0, "#FFD36E"], [1, "#F08A24"]]}},
        {"ellipse": [3.6, 1.6, 2.1, 0.35], "fill": "none", "stroke": {"color": "#FFE9B0", "width": 0.12}},
        {"ellipse": [0, -3.6, 7.5, 1.4], "fill": "#5BC46A"},
    ] + stars([(-5.2, 2.8), (-3.9, 1.4), (-2.2, 3.0), (-0.6, 2.0), (1.2, 3.1), (5.6, 3.0), (-5.6, 0.4), (5.4, -0.6)], 0.1) +
        rocket(-2.2, 0.3, 2.2) + car(1.6, -2.1, 1.1),
        "The sample campaign's house interstitial: a rocket by a ringed planet, a car on the hill."))
    write(SAMPLE, "tile_rockets", picture("tile_rockets", [2.56, 2.56], tile_bg("#7F6CE0", "#3B2D8F") + rocket(0, 0, 1.0),
                                          "A sample tile: a rocket on purple."))
    write(SAMPLE, "tile_trains", picture("tile_trains", [2.56, 2.56], tile_bg("#FFE07A", "#F2B53A") + train(0, 0.05, 1.0),
                                         "A sample tile: a toy train on yellow."))
    write(SAMPLE, "tile_fish", picture("tile_fish", [2.56, 2.56], tile_bg("#7FE3E8", "#2BA3C4") +
                                       fish(-0.1, 0.3, 0.8) + fish(0.25, -0.45, 0.6, "#FFD34E"),
                                       "A sample tile: two fish on sea blue."))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the pictures of the prize scene and the garage (and the flower strip that drifts
under the pack carousel): the gift and its wrapping, the empty
garage, and the buttons only these scenes have (play, camera, the sibling game). It takes the
button design from ui/make_pictures.py, so they match every other button. Run it after changing
it and commit the JSON it writes:

    python3 assets/art/pictures/prize/make_prize.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "ui"))
import make_pictures as mp  # noqa: E402

INK = mp.INK
WHITE = "#FFFFFF"
RED = mp.lin(0, 1.1, 0, -1.1, (0, "#FF8C8C"), (0.5, "#F2474F"), (1, "#B81E33"))
PAPER = mp.lin(0, 1.2, 0, -1.2, (0, "#9FD8FF"), (0.5, "#4DA3F5"), (1, "#2A6CC9"))
GOLD = mp.GOLD


def dots(x0, y0, x1, y1, step=0.42, r=0.07):
    out = []
    y = y0 + step / 2
    row = 0
    while y < y1:
        x = x0 + step / 2 + (step / 2 if row % 2 else 0)
        while x < x1:
            out.append(mp.circle(x, y, r, fill=WHITE, stroke=False, opacity=0.8))
            x += step
        y += step
        row += 1
    return out


def gift_file():
    pics = []
    # The box, open at the top: what stays once the wrapping is gone.
    box = [mp.rect(-1.3, -1.25, 2.6, 1.9, fill=RED, radius=0.12),
           mp.rect(-0.2, -1.25, 0.4, 1.9, fill=GOLD, stroke=False),
           mp.path("M -0.2 -1.25 L -0.2 0.65 M 0.2 -1.25 L 0.2 0.65", stroke={"color": INK, "width": 0.05}),
           mp.rect(-1.3, 0.45, 2.6, 0.2, fill=mp.alpha(INK, 0.18), stroke=False)]
    pics.append(mp.picture("Sprites/Prize/box", (2.8, 2.8), box, "The gift box under its wrapping; its top edge at y 0.65."))
    lid = [mp.rect(-1.45, -0.28, 2.9, 0.56, fill=RED, radius=0.12),
           mp.rect(-0.22, -0.28, 0.44, 0.56, fill=GOLD, stroke=False),
           mp.path("M -0.22 -0.28 L -0.22 0.28 M 0.22 -0.28 L 0.22 0.28", stroke={"color": INK, "width": 0.05}),
           mp.path("M 0 0.26 C -0.5 0.9 -1.05 0.75 -0.75 0.42 C -0.55 0.22 -0.2 0.25 0 0.26 Z", fill=GOLD),
           mp.path("M 0 0.26 C 0.5 0.9 1.05 0.75 0.75 0.42 C 0.55 0.22 0.2 0.25 0 0.26 Z", fill=GOLD),
           mp.circle(0, 0.3, 0.14, fill=GOLD)]
    pics.append(mp.picture("Sprites/Prize/lid", (3.3, 1.6), lid, "The lid with its bow; its middle on the box's top edge."))
    # Four pieces of patterned paper that cover the box and lid together, torn off one by one.
    quads = [(-1.55, 0.0, 1.55, 1.55), (0.0, 0.0, 1.55, 1.55), (-1.55, -1.55, 1.55, 1.55), (0.0, -1.55, 1.55, 1.55)]
    for i, (x, y, w, h) in enumerate(quads):
        cx, cy = x + w / 2, y + h / 2
        edge = 0.08 if i % 2 else -0.08
        shapes = [mp.path(f"M {x} {y} L {x + w} {y} L {x + w} {y + h} L {x} {y + h} Z".replace(
            f"L {x + w} {y + h}", f"L {x + w + edge} {y + h * 0.5} L {x + w} {y + h}"), fill=PAPER)]
        shapes += [dict(s, clip={"rect": [x, y, w, h]}) for s in dots(x, y, x + w, y + h)]
        shapes.append(mp.rect(x + (w - 0.42 if i % 2 == 0 else 0), y, 0.42, h, fill=GOLD, stroke=False))
        shapes.append(mp.rect(x, y + (0 if i < 2 else h - 0.42), w, 0.42, fill=GOLD, stroke=False))
        pics.append(mp.picture(f"Sprites/Prize/wrap{i}", (1.8, 1.8), [mp.xf(s, 1, -cx, -cy) for s in shapes],
                               "One quarter of the wrapping paper, drawn around its own middle."))
    top = [mp.path("M 0 0.1 C -0.8 1.0 -1.5 0.7 -1.0 0.2 C -0.7 -0.05 -0.25 0.0 0 0.1 Z", fill=GOLD),
           mp.path("M 0 0.1 C 0.8 1.0 1.5 0.7 1.0 0.2 C 0.7 -0.05 0.25 0.0 0 0.1 Z", fill=GOLD),
           mp.path("M -0.1 0.0 L -0.6 -0.8 L -0.3 -0.7 L -0.2 -0.95 Z", fill=GOLD),
           mp.path("M 0.1 0.0 L 0.6 -0.8 L 0.3 -0.7 L 0.2 -0.95 Z", fill=GOLD),
           mp.circle(0, 0.08, 0.2, fill=GOLD)]
    pics.append(mp.picture("Sprites/Prize/bow", (3.2, 2.2), top, "The big bow on the wrapped gift."))
    mp.write(HERE, "gift", {"comment": "The prize gift. Written by make_prize.py.", "outline": mp.OUTLINE,
                            "pictures": pics})


def car_icon(k=1.0, dx=0.0, dy=0.0):
    body = [mp.path(mp.rounded_path([(-0.42, -0.12), (-0.42, 0.08), (-0.2, 0.1), (-0.1, 0.3), (0.18, 0.3),
                                     (0.28, 0.1), (0.44, 0.06), (0.44, -0.12)], 0.06), fill=WHITE),
            mp.circle(-0.22, -0.14, 0.11, fill="#3A3048"), mp.circle(0.24, -0.14, 0.11, fill="#3A3048")]
    return [mp.xf(s, k, dx, dy) for s in body]


def buttons_file():
    pics = []
    # A puzzle piece, not a triangle: the arrows that turn the garage's pages are triangles.
    play = [mp.path("M -0.32 -0.32 L -0.09 -0.32 C -0.14 -0.1 0.14 -0.1 0.09 -0.32 L 0.32 -0.32 L 0.32 -0.09 "
                    "C 0.54 -0.14 0.54 0.14 0.32 0.09 L 0.32 0.32 L -0.32 0.32 Z", fill=WHITE)]
    pics.append(mp.picture("Sprites/UI/btn_play", (mp.BUTTON, mp.BUTTON), mp.round_button("orange", [mp.xf(s, 1, -0.06, 0) for s in play]),
                           "A round orange button with a puzzle piece: back to the puzzles."))
    camera = [mp.rect(-0.38, -0.26, 0.76, 0.5, fill=WHITE, radius=0.08), mp.rect(-0.14, 0.2, 0.28, 0.12, fill=WHITE, radius=0.04),
              mp.circle(0, -0.01, 0.16, fill="#4DB3F5"), mp.circle(0, -0.01, 0.07, fill="#1F5BB8", stroke=False)]
    pics.append(mp.picture("Sprites/UI/btn_camera", (mp.BUTTON, mp.BUTTON), mp.round_button("sky", camera),
                           "A round camera button: save a picture of the screen."))
    arrow = [mp.path("M 0.5 0.1 L 0.78 -0.04 L 0.5 -0.18 Z", fill=GOLD)]
    for name, face in (("btn_other_eng", "orange"), ("btn_other_rus", "pink")):
        pics.append(mp.picture(f"Sprites/UI/{name}", (mp.BUTTON, mp.BUTTON),
                               mp.round_button(face, car_icon(0.9, -0.08, 0.04) + arrow),
                               "The garage's button to the sibling car game: the car drives on."))
    mp.write(HERE, "buttons", {"comment": "Buttons of the prize scene and the garage. Written by make_prize.py.",
                               "outline": mp.OUTLINE, "pictures": pics})


def empty_garage_file():
    shapes = [mp.rect(-2.6, -1.5, 5.2, 2.6, fill=mp.lin(0, 1.1, 0, -1.5, (0, "#FFE9B0"), (1, "#F2C46B")), radius=0.2),
              mp.path("M -2.9 1.0 L 0 2.2 L 2.9 1.0 Z", fill=mp.lin(0, 2.2, 0, 1.0, (0, "#FF8C8C"), (1, "#D9434B"))),
              mp.rect(-1.9, -1.5, 3.8, 2.1, fill="#5A5068", radius=0.08),
              ]
    # A dotted car waits inside; a puzzle piece and a star say how to fill the garage.
    outline = mp.path(mp.rounded_path([(-1.3, -1.1), (-1.3, -0.6), (-0.7, -0.5), (-0.4, 0.0), (0.5, 0.0), (0.8, -0.5),
                                       (1.3, -0.6), (1.3, -1.1)], 0.12), stroke={"color": WHITE, "width": 0.08})
    shapes.append(outline)
    shapes += [mp.circle(-0.75, -1.15, 0.25, fill=mp.alpha(WHITE, 0.25), stroke={"color": WHITE, "width": 0.07}),
               mp.circle(0.75, -1.15, 0.25, fill=mp.alpha(WHITE, 0.25), stroke={"color": WHITE, "width": 0.07})]
    piece = mp.path("M -0.35 -0.35 L -0.1 -0.35 C -0.15 -0.1 0.15 -0.1 0.1 -0.35 L 0.35 -0.35 L 0.35 -0.1 "
                    "C 0.6 -0.15 0.6 0.15 0.35 0.1 L 0.35 0.35 L -0.35 0.35 Z", fill=mp.lin(0, 0.4, 0, -0.4, (0, "#9BEA83"), (1, "#3DBE5A")))
    shapes.append(mp.xf(piece, 1.2, -2.2, 1.55))
    shapes.append(mp.path(" ".join(("M" if i == 0 else "L") + f" {mp.n(x)} {mp.n(y)}" for i, (x, y) in
                                   enumerate(mp.star_points(2.25, 1.6, 0.42, 0.18))) + " Z", fill=GOLD))
    mp.write(HERE, "empty_garage", mp.picture("Sprites/Prize/empty_garage", (6.4, 4.6), shapes,
                                              "The garage before the first prize: an empty bay waiting for a car."))


def garage_background():
    """The garage: a sunny wall with bunting, a shelf for the top row of cars and a floor with
    parking bays for the bottom row (rows at world y 0.7 and -4.1, where the garage puts them
    on a landscape screen)."""
    W, H = mp.BG_W, mp.BG_H
    L, B = -W / 2, -H / 2
    shapes = [mp.rect(L, B, W, H, fill=mp.lin(0, H / 2, 0, -H / 2, (0, "#FFE7B8"), (0.6, "#FFD9A0"), (1, "#F7C487")),
                      stroke=False)]
    # Faint planks.
    x = L + 0.6
    while x < W / 2:
        shapes.append(mp.path(f"M {mp.n(x)} {mp.n(-2.2)} L {mp.n(x)} {mp.n(H / 2)}",
                              stroke={"color": "#E8B77A", "width": 0.05}, opacity=0.6))
        x += 1.8
    # Bunting along the top.
    flags = ["#FF6B6B", "#FFC93C", "#5DC3F5", "#7ED957", "#C792EA"]
    shapes.append(mp.path(f"M {mp.n(L)} 5.0 C -6 4.4 6 4.4 {mp.n(-L)} 5.0", stroke={"color": "#8A6A4A", "width": 0.05}))
    for i in range(30):
        fx = L + 0.5 + i * 0.9
        if fx > -L - 0.4:
            break
        fy = 5.0 - 0.6 * (1 - (fx / (-L)) ** 2)
        shapes.append(mp.path(f"M {mp.n(fx - 0.3)} {mp.n(fy + 0.02)} L {mp.n(fx + 0.3)} {mp.n(fy + 0.02)} L {mp.n(fx)} {mp.n(fy - 0.55)} Z",
                              fill=flags[i % len(flags)], stroke={"width": 0.04}))
    # The shelf the top row stands on.
    shapes.append(mp.rect(L, 0.67, W, 0.28, fill=mp.lin(0, 0.95, 0, 0.67, (0, "#C98B55"), (1, "#9E6538")), stroke={"width": 0.05}))
    shapes.append(mp.rect(L, 0.43, W, 0.24, fill=mp.alpha(INK, 0.12), stroke=False))
    # The floor and its parking bays.
    shapes.append(mp.rect(L, B, W, H / 2 - 2.2, fill=mp.lin(0, -2.2, 0, B, (0, "#B9C3D6"), (1, "#98A3BA")), stroke=False))
    shapes.append(mp.path(f"M {mp.n(L)} -2.2 L {mp.n(-L)} -2.2", stroke={"color": "#7A859C", "width": 0.08}))
    x = L + 1.0
    while x < -L:
        shapes.append(mp.path(f"M {mp.n(x)} -5.9 L {mp.n(x + 0.9)} -2.6", stroke={"color": "#FFFFFF", "width": 0.12},
                              opacity=0.75))
        x += 5.7
    mp.write(HERE, "garage_background", mp.picture("Sprites/Garage/background", (W, H), shapes,
                                                   "Behind the garage: a warm wall with bunting, a shelf and a floor."))


def drift_strip():
    """Grass and flowers along the bottom of the pack menu, one seamless 5.12-unit tile that
    drifts with the carousel."""
    W, H = 5.12, 1.4
    L, B = -W / 2, -H / 2
    grass = mp.lin(0, 0.2, 0, B, (0, "#7FD36E"), (1, "#4FB35A"))
    top = "M %s %s" % (mp.n(L), mp.n(B))
    x = L
    k = 0
    pts = []
    while x <= -L + 1e-6:
        pts.append((x, -0.05 + (0.12 if k % 2 else 0.0)))
        x += W / 16
        k += 1
    d = top + "".join(" L %s %s" % (mp.n(px), mp.n(py)) for px, py in pts) + " L %s %s Z" % (mp.n(-L), mp.n(B))
    shapes = [mp.path(d, fill=grass, stroke={"color": "#3E9B4F", "width": 0.05})]
    colours = ["#FF6B8A", "#FFD23F", "#FFFFFF", "#B58BFF", "#FF9F43"]
    for i in range(8):
        fx = L + W / 16 + i * W / 8
        fy = 0.1 + (0.18 if i % 3 == 0 else 0.0)
        shapes.append(mp.path("M %s %s L %s %s" % (mp.n(fx), mp.n(B + 0.3), mp.n(fx), mp.n(fy)), stroke={"color": "#3E9B4F", "width": 0.05}))
        c = colours[i % len(colours)]
        for j in range(5):
            a = 6.2832 * j / 5
            import math
            shapes.append(mp.circle(fx + 0.11 * math.cos(a), fy + 0.11 * math.sin(a), 0.08, fill=c, stroke={"width": 0.035}))
        shapes.append(mp.circle(fx, fy, 0.06, fill="#FFB300", stroke={"width": 0.03}))
    doc = mp.picture("Sprites/Menu/drift", (W, H), shapes, "Grass and flowers that drift with the pack carousel, a seamless tile.")
    doc["tile"] = True
    mp.write(HERE, "drift_strip", doc)


if __name__ == "__main__":
    drift_strip()
    garage_background()
    gift_file()
    buttons_file()
    empty_garage_file()

#!/usr/bin/env python3
"""Writes the interface and background picture sources (assets/art/pictures/ui/*.json and
assets/art/pictures/menu/*.json).

The pictures share one button, one card and one window design and repeat many shapes (clouds,
hills, stars, windows of houses); this script is how they are authored, so that a colour or a
size changes in one place. Run it after changing it and commit its output (the build reads
only the JSON files):

    python3 assets/art/pictures/ui/make_pictures.py

Coordinates are world units (100 pixels a unit), y up, around each picture's middle.
"""
import json
import math
import os
import random
import re

HERE = os.path.dirname(os.path.abspath(__file__))
UI_DIR = HERE
MENU_DIR = os.path.join(HERE, "..", "menu")

INK = "#2B2140"
OUTLINE = {"color": INK, "width": 0.06}

# --- numbers, colours, shapes ------------------------------------------------------------------


def n(v):
    """A number as short as it stays exact to a tenth of a pixel."""
    v = round(float(v), 4)
    if v == int(v):
        return int(v)
    return v


def rgb(h):
    h = h.lstrip("#")
    return [int(h[i:i + 2], 16) for i in range(0, len(h), 2)]


def mix(a, b, t):
    """Colour between a and b (t = 0: a), alpha kept from a when there is one."""
    ca, cb = rgb(a), rgb(b)
    out = [round(ca[i] + (cb[i] - ca[i]) * t) for i in range(3)]
    s = "#%02X%02X%02X" % tuple(out)
    if len(ca) == 4:
        s += "%02X" % ca[3]
    return s


def alpha(c, a):
    return c[:7] + "%02X" % round(a * 255)


def lin(x0, y0, x1, y1, *stops):
    return {"linear": [n(x0), n(y0), n(x1), n(y1)], "stops": [[n(t), c] for t, c in stops]}


def rad(cx, cy, r, *stops, focus=None):
    c = [n(cx), n(cy), n(r)] + ([n(focus[0]), n(focus[1])] if focus else [])
    return {"radial": c, "stops": [[n(t), c2] for t, c2 in stops]}


def shape(geom, fill=None, stroke=None, **kw):
    s = dict(geom)
    if fill is not None:
        s["fill"] = fill
    if stroke is not None:
        s["stroke"] = stroke
    for k, v in kw.items():
        if v is not None:
            s[k] = v
    return s


def circle(cx, cy, r, fill=None, stroke=None, **kw):
    return shape({"circle": [n(cx), n(cy), n(r)]}, fill, stroke, **kw)


def ellipse(cx, cy, rx, ry, fill=None, stroke=None, **kw):
    return shape({"ellipse": [n(cx), n(cy), n(rx), n(ry)]}, fill, stroke, **kw)


def rect(x, y, w, h, fill=None, stroke=None, radius=None, **kw):
    g = {"rect": [n(x), n(y), n(w), n(h)]}
    if radius:
        g["radius"] = n(radius)
    return shape(g, fill, stroke, **kw)


def poly(points, fill=None, stroke=None, **kw):
    return shape({"polygon": [[n(x), n(y)] for x, y in points]}, fill, stroke, **kw)


def path(d, fill=None, stroke=None, **kw):
    return shape({"path": d}, fill, stroke, **kw)


def line_path(points, closed=False):
    d = "M %s %s" % (n(points[0][0]), n(points[0][1]))
    for x, y in points[1:]:
        d += " L %s %s" % (n(x), n(y))
    return d + (" Z" if closed else "")


def rounded_path(points, r):
    """A closed outline through the points with every corner rounded off (radius-like cut r)."""
    k = len(points)
    d = ""
    for i in range(k):
        p0, p1, p2 = points[i - 1], points[i], points[(i + 1) % k]
        l1 = math.dist(p0, p1)
        l2 = math.dist(p1, p2)
        c = min(r, l1 / 2.01, l2 / 2.01)
        a = (p1[0] + (p0[0] - p1[0]) * c / l1, p1[1] + (p0[1] - p1[1]) * c / l1)
        b = (p1[0] + (p2[0] - p1[0]) * c / l2, p1[1] + (p2[1] - p1[1]) * c / l2)
        d += ("M" if i == 0 else " L") + " %s %s Q %s %s %s %s" % (n(a[0]), n(a[1]), n(p1[0]), n(p1[1]), n(b[0]), n(b[1]))
    return d + " Z"


def arc_points(cx, cy, r, a0, a1, step_deg=6):
    k = max(2, int(abs(a1 - a0) / step_deg) + 1)
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / (k - 1))),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / (k - 1)))) for i in range(k)]


def star_points(cx, cy, ro, ri, count=5, turn=90):
    pts = []
    for i in range(count * 2):
        a = math.radians(turn + i * 180 / count)
        r = ro if i % 2 == 0 else ri
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def inked_line(points, width, color, ink=INK, outline=0.06, closed=False):
    """A line of `width` with the dark outline around it: a wide dark stroke under a narrower one."""
    d = line_path(points, closed)
    return [path(d, stroke={"color": ink, "width": n(width + outline)}),
            path(d, stroke={"color": color, "width": n(width - outline)})]


# Moving and scaling authored shapes: every coordinate member, gradients and clips included.
_NUM = re.compile(r"-?\d+(?:\.\d+)?(?:e-?\d+)?")


def _xf_path(d, k, dx, dy):
    out, idx = [], [0]

    def sub(m):
        v = float(m.group(0))
        i = idx[0]
        idx[0] += 1
        return str(n(v * k + (dx if i % 2 == 0 else dy)))
    # Only absolute M L C Q Z are written by this script, so numbers come in x y pairs.
    for part in re.split(r"([MLCQZ])", d):
        if part in ("M", "L", "C", "Q", "Z"):
            out.append(part)
        else:
            out.append(_NUM.sub(sub, part))
    return "".join(out)


def _xf_geom(g, k, dx, dy):
    g = dict(g)
    if "circle" in g:
        cx, cy, r = g["circle"]
        g["circle"] = [n(cx * k + dx), n(cy * k + dy), n(r * k)]
    if "ellipse" in g:
        cx, cy, rx, ry = g["ellipse"]
        g["ellipse"] = [n(cx * k + dx), n(cy * k + dy), n(rx * k), n(ry * k)]
    if "ring" in g:
        cx, cy, ro, ri = g["ring"]
        g["ring"] = [n(cx * k + dx), n(cy * k + dy), n(ro * k), n(ri * k)]
    if "rect" in g:
        x, y, w, h = g["rect"]
        g["rect"] = [n(x * k + dx), n(y * k + dy), n(w * k), n(h * k)]
        if "radius" in g:
            g["radius"] = n(g["radius"] * k)
    if "polygon" in g:
        g["polygon"] = [[n(x * k + dx), n(y * k + dy)] for x, y in g["polygon"]]
    if "path" in g:
        g["path"] = _xf_path(g["path"], k, dx, dy)
    return g


def xf(s, k=1.0, dx=0.0, dy=0.0):
    s = _xf_geom(s, k, dx, dy)
    f = s.get("fill")
    if isinstance(f, dict):
        f = dict(f)
        if "linear" in f:
            x0, y0, x1, y1 = f["linear"]
            f["linear"] = [n(x0 * k + dx), n(y0 * k + dy), n(x1 * k + dx), n(y1 * k + dy)]
        else:
            c = f["radial"]
            c2 = [n(c[0] * k + dx), n(c[1] * k + dy), n(c[2] * k)]
            if len(c) == 5:
                c2 += [n(c[3] * k + dx), n(c[4] * k + dy)]
            f["radial"] = c2
        s["fill"] = f
    st = s.get("stroke")
    if isinstance(st, dict):
        s["stroke"] = dict(st, width=n(st.get("width", OUTLINE["width"]) * k))
    elif k != 1 and (st is None or st is True):
        s["stroke"] = {"width": n(OUTLINE["width"] * k)}
    if "clip" in s:
        s["clip"] = _xf_geom(s["clip"], k, dx, dy)
    if "about" in s:
        ax, ay = s["about"]
        s["about"] = [n(ax * k + dx), n(ay * k + dy)]
    if "offset" in s:
        ox, oy = s["offset"]
        s["offset"] = [n(ox * k), n(oy * k)]
    if "repeat" in s:
        ox, oy = s["repeat"]["offset"]
        s["repeat"] = {"count": s["repeat"]["count"], "offset": [n(ox * k), n(oy * k)]}
    return s


def darken(s, t=0.12):
    """The shape a little darker: every fill colour moved towards the outline colour."""
    s = dict(s)
    f = s.get("fill")
    if isinstance(f, str) and f.startswith("#"):
        s["fill"] = mix(f, "#000000", t)
    elif isinstance(f, dict):
        s["fill"] = dict(f, stops=[[t0, mix(c, "#000000", t)] for t0, c in f["stops"]])
    st = s.get("stroke")
    if isinstance(st, dict) and st.get("color", INK) != INK:
        s["stroke"] = dict(st, color=mix(st["color"], "#000000", t))
    return s


def soft_shadow_rect(x, y, w, h, radius, spread=0.1, layers=5, strength=0.34, color=INK):
    """A soft-edged shadow of a rounded box: growing boxes, each a little more transparent.
    Every layer is a plain rounded box, so the shadow slices like the box itself."""
    out = []
    for i in range(layers):
        g = spread * (layers - i) / layers
        out.append(rect(x - g, y - g, w + 2 * g, h + 2 * g, fill=alpha(color, strength / layers), stroke=False,
                        radius=radius + g))
    return out


# --- writing -------------------------------------------------------------------------------


def _dump_shapes(shapes, indent):
    pad = " " * indent
    return "[\n" + ",\n".join(pad + " " + json.dumps(s, ensure_ascii=False) for s in shapes) + "\n" + pad + "]"


def _dump(doc, indent=0):
    pad = " " * indent
    parts = []
    for k, v in doc.items():
        if k == "shapes":
            parts.append('%s "shapes": %s' % (pad, _dump_shapes(v, indent + 1)))
        elif k == "pictures":
            items = ",\n".join(pad + "  {\n" + _dump(p, indent + 2) + "\n" + pad + "  }" for p in v)
            parts.append('%s "pictures": [\n%s\n%s ]' % (pad, items, pad))
        else:
            parts.append("%s %s: %s" % (pad, json.dumps(k), json.dumps(v, ensure_ascii=False)))
    return ",\n".join(parts)


def write(folder, name, doc):
    full = os.path.join(folder, name + ".json")
    text = "{\n" + _dump(doc) + "\n}\n"
    json.loads(text)  # what is written must read back
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


def picture(output, size, shapes, comment, outline=None, border=None, pivot=None):
    doc = {"comment": comment, "output": output, "size": [n(size[0]), n(size[1])]}
    if pivot:
        doc["pivot"] = [n(pivot[0]), n(pivot[1])]
    if border:
        doc["border"] = border
    doc["outline"] = OUTLINE if outline is None else outline
    doc["shapes"] = shapes
    return doc


# --- buttons -------------------------------------------------------------------------------
# A round button is a darker base disc with the face on it, raised a little, so a crescent of
# the base shows at the bottom like the side of a sweet; a soft shadow lies under it. Icons are
# white (or gold, or coral) with the dark outline and a shadow of the base colour below them.

FACES = {
    # light, mid, base (rim)
    "orange": ("#FFCB6B", "#FF9A2E", "#D9661A"),
    "blue": ("#8CD2FF", "#3C8CF0", "#1F5BB8"),
    "green": ("#9BEA83", "#3DBE5A", "#238A45"),
    "red": ("#FF9B95", "#F2474F", "#B81E33"),
    "purple": ("#CDA8FF", "#8E5CF0", "#5E34B8"),
    "teal": ("#86ECDF", "#22BFB0", "#14847A"),
    "pink": ("#FFA8D6", "#F25CA8", "#B8307A"),
    "grey": ("#E1E4EE", "#A9AFC2", "#777E96"),
    "sky": ("#A6E4FF", "#4DB3F5", "#2779C9"),
}
WHITE = "#FFFFFF"
GOLD = lin(0, 0.4, 0, -0.4, (0, "#FFEC94"), (0.55, "#FFC834"), (1, "#F29A12"))
CORAL = "#FF5A5F"

BUTTON = 1.8          # picture side of a round button (units); the scenes show them at 1.5-2.4
FACE_R = 0.7          # the face's radius at k = 1
PRESS = 0.04          # a pressed button sinks by 4 pixels


def button_body(face, k=1.0):
    light, mid, base = FACES[face]
    shadow = circle(0, -0.06, 0.82, fill=rad(0, -0.06, 0.82, (0, alpha(INK, 0.3)), (0.86, alpha(INK, 0.24)),
                                                     (1, alpha(INK, 0))), stroke=False)
    body = [
        circle(0, -0.03, 0.78, fill=lin(0, 0.75, 0, -0.8, (0, mix(base, mid, 0.35)), (1, base))),
        circle(0, 0.035, FACE_R, fill=lin(0, 0.735, 0, -0.665, (0, light), (0.55, mid), (1, mix(mid, base, 0.3))),
               stroke=False),
        # The top edge of the face catches the light; the highlight sits off the middle, where
        # a key's digit or an icon goes.
        path(line_path(arc_points(0, 0.035, FACE_R - 0.05, 150, 35)), stroke={"color": WHITE, "width": 0.05},
             opacity=0.45),
        ellipse(-0.34, 0.4, 0.2, 0.11, fill=WHITE, stroke=False, opacity=0.5, rotate=38, about=[-0.34, 0.4]),
    ]
    return [xf(shadow, k)], [xf(s, k) for s in body]


def with_icon_shadow(icon, face, depth=0.05):
    """The icon with a flat copy of itself in the base colour just below, so it stands out."""
    base = FACES[face][2]
    under = []
    for s in icon:
        u = xf(s, 1, 0, -depth)
        if "stroke" in u and isinstance(u["stroke"], dict) and "fill" not in u:
            u["stroke"] = dict(u["stroke"], color=base)
        else:
            u["fill"] = base
            u["stroke"] = {"color": base, "width": OUTLINE["width"]}
        u.pop("opacity", None)
        under.append(u)
    return [dict(u, opacity=0.55) for u in under] + icon


def round_button(face, icon, k=1.0, pressed=False):
    shadow, body = button_body(face, k)
    top = body + [xf(s, k, 0, 0.035 * k) for s in with_icon_shadow(icon, face)]
    if pressed:
        top = [darken(xf(s, 1, 0, -PRESS)) for s in top]
    return shadow + top


# Icons, drawn around (0, 0) within about +-0.42.

def icon_back():
    # A U-turn arrow: along the bottom, up round the right, back to the left at the top.
    c, h, m = (0.1, -0.04), 0.1, 0.22
    outer = arc_points(c[0], c[1], m + h, -90, 90)
    inner = arc_points(c[0], c[1], m - h, 90, -90)
    tail = arc_points(-0.22, c[1] - m, h, 90, 270)
    head = [(0.1, c[1] + m + 0.23), (-0.36, c[1] + m), (0.1, c[1] + m - 0.23)]
    pts = outer + [head[0], head[1], head[2]] + inner + tail
    pts = [(x - 0.02, y - 0.02) for x, y in pts]
    return [path(line_path(pts, True), fill=WHITE)]


def icon_house():
    body = [(-0.27, -0.36), (0.27, -0.36), (0.27, 0.06), (-0.27, 0.06)]
    roof = [(-0.42, 0.02), (0, 0.4), (0.42, 0.02)]
    return [
        rect(0.13, 0.12, 0.11, 0.24, fill="#FF8A5C", radius=0.02),
        path(rounded_path(body, 0.05), fill=WHITE),
        path(rounded_path(roof, 0.06), fill=lin(0, 0.4, 0, 0, (0, "#FF8A6E"), (1, "#F2474F"))),
        rect(-0.09, -0.36, 0.18, 0.26, fill=lin(0, -0.1, 0, -0.36, (0, "#FFD66B"), (1, "#FFB020")), radius=0.07),
    ]


def icon_gear():
    pts = []
    teeth = 8
    for i in range(teeth):
        a = 360 * i / teeth
        for da, r in ((-15, 0.29), (-9, 0.41), (9, 0.41), (15, 0.29)):
            pts.append((r * math.cos(math.radians(a + da)), r * math.sin(math.radians(a + da))))
    hole = arc_points(0, 0, 0.13, 0, -360, 10)
    d = rounded_path(pts, 0.035) + " " + line_path(hole, True)
    return [path(d, fill=WHITE, evenOdd=True)]


def icon_chevron(direction):
    pts = [(0.24, 0.4), (-0.34, 0.0), (0.24, -0.4)]
    return [path(rounded_path([(direction * (x - 0.02), y) for x, y in pts], 0.1), fill=WHITE)]


def inked_cross(cx, cy, a, width, color):
    d = "M %s %s L %s %s M %s %s L %s %s" % (n(cx - a), n(cy - a), n(cx + a), n(cy + a), n(cx - a), n(cy + a), n(cx + a), n(cy - a))
    return [path(d, stroke={"color": INK, "width": n(width + 0.06)}), path(d, stroke={"color": color, "width": n(width - 0.06)})]


def icon_x():
    return inked_cross(0, 0, 0.25, 0.22, WHITE)


def icon_star():
    pts = star_points(0, -0.02, 0.46, 0.21)
    return [path(rounded_path(pts, 0.06), fill=lin(0, 0.44, 0, -0.4, (0, "#FFF29A"), (0.5, "#FFD23A"), (1, "#FFA51F"))),
            ellipse(-0.1, 0.12, 0.07, 0.04, fill=WHITE, stroke=False, opacity=0.8, rotate=35, about=[-0.1, 0.12])]


def icon_share():
    a, b, c = (0.2, 0.25), (-0.21, 0.0), (0.2, -0.25)
    lines = inked_line([a, b, c], 0.14, WHITE)
    return lines + [circle(x, y, 0.125, fill=WHITE) for x, y in (a, b, c)]


def icon_cup():
    bowl = ("M -0.3 0.36 L 0.3 0.36 C 0.3 0.04 0.2 -0.1 0.06 -0.14 L -0.06 -0.14 C -0.2 -0.1 -0.3 0.04 -0.3 0.36 Z")
    handles = []
    for sgn in (-1, 1):
        pts = [(sgn * x, y) for x, y in ((0.28, 0.28), (0.43, 0.28), (0.43, 0.12), (0.22, -0.02))]
        handles += inked_line(pts, 0.13, "#FFC834")
    return handles + [
        rect(-0.055, -0.27, 0.11, 0.16, fill="#F2A51F"),
        rect(-0.22, -0.4, 0.44, 0.14, fill=lin(0, -0.26, 0, -0.4, (0, "#C77B3C"), (1, "#9A5528")), radius=0.05),
        path(bowl, fill=GOLD),
        path("M -0.2 0.3 C -0.2 0.14 -0.15 0.04 -0.08 -0.02", stroke={"color": WHITE, "width": 0.05}, opacity=0.8),
        path(rounded_path(star_points(0.02, 0.14, 0.12, 0.055), 0.015), fill=WHITE, stroke={"width": 0.035}),
    ]


def icon_speaker(x0=-0.1):
    body = [(-0.36, -0.13), (-0.19, -0.13), (0.02, -0.32), (0.02, 0.32), (-0.19, 0.13), (-0.36, 0.13)]
    return [path(rounded_path([(x + x0 + 0.1, y) for x, y in body], 0.05), fill=WHITE)]


def icon_sound_on():
    waves = []
    for r in (0.2, 0.35):
        waves += inked_line(arc_points(0.0, 0, r, -48, 48), 0.14, WHITE)
    return icon_speaker(-0.14) + [xf(s, 1, 0.01, 0) for s in waves]


def icon_sound_off():
    return icon_speaker(-0.14) + inked_cross(0.25, 0, 0.11, 0.15, CORAL)


def icon_phone(turn=-22):
    about = [0, -0.02]
    return [
        rect(-0.17, -0.32, 0.34, 0.6, fill=WHITE, radius=0.08, rotate=turn, about=about),
        rect(-0.12, -0.2, 0.24, 0.4, fill=lin(0, 0.2, 0, -0.2, (0, "#BFEAFF"), (1, "#7CC8F5")), radius=0.03,
             stroke={"width": 0.035}, rotate=turn, about=about),
        circle(0, -0.26, 0.025, fill=INK, stroke=False, rotate=turn, about=about),
    ]


def icon_tilt_on():
    arcs = []
    for a0, a1 in ((110, 160), (-70, -20)):
        pts = arc_points(0, -0.02, 0.4, a0, a1)
        arcs += inked_line(pts, 0.125, WHITE)
    return arcs + icon_phone()


def icon_tilt_off():
    slash = inked_line([(-0.33, 0.3), (0.33, -0.34)], 0.16, CORAL)
    return icon_phone() + slash


def icon_grownups():
    # A grown-up and a child side by side: the grown-ups' own corner.
    return [circle(-0.15, 0.2, 0.13, fill=WHITE),
            path(rounded_path([(-0.36, -0.38), (-0.36, -0.06), (-0.26, 0.03), (-0.04, 0.03), (0.06, -0.06), (0.06, -0.38)], 0.07), fill=WHITE),
            circle(0.24, 0.0, 0.1, fill=WHITE),
            path(rounded_path([(0.08, -0.38), (0.08, -0.17), (0.15, -0.11), (0.33, -0.11), (0.4, -0.17), (0.4, -0.38)], 0.05), fill=WHITE)]


def icon_gift():
    return gift(0, 0.02, 0.27, "#FFFFFF", "#E8EEF8", "#FF5A5F", "#D9434A")


def icon_gift_off():
    return gift(0, 0.02, 0.27, "#FFFFFF", "#E8EEF8", "#B8BFCC", "#9AA2B8") + \
        inked_line([(-0.33, 0.3), (0.33, -0.34)], 0.16, CORAL)


def icon_chart():
    # Three bars of a chart: what the child did.
    return [rect(x, -0.34, 0.18, h, fill=WHITE, radius=0.04) for x, h in ((-0.33, 0.36), (-0.09, 0.62), (0.15, 0.46))] + \
        [rect(-0.4, -0.4, 0.8, 0.07, fill=WHITE, radius=0.03)]


def icon_afresh():
    # A circling arrow: start again.
    pts = arc_points(0, 0, 0.27, 120, 400)
    head = [(0.06, 0.42), (0.26, 0.26), (0.02, 0.12)]
    return inked_line(pts, 0.14, WHITE) + [path(rounded_path([(x - 0.14, y - 0.02) for x, y in head], 0.03), fill=WHITE)]


def icon_cars():
    return [xf(s, 0.42) for s in toy_car(0, 0, 1, body="#FFFFFF", body_dark="#E8EEF8")]


def buttons_file():
    pics = [
        ("btn_back", "orange", icon_back(), "Back to the previous menu: a U-turn arrow on orange."),
        ("btn_close_game", "blue", icon_house(), "From the puzzle back to the item menu: a little house on blue."),
        ("btn_settings", "purple", icon_gear(), "The settings window: a gear on purple."),
        ("arrow_left", "green", icon_chevron(1), "Turns the carousel: a rounded triangle on green."),
        ("arrow_right", "green", icon_chevron(-1), "Turns the carousel the other way."),
        ("btn_x", "red", icon_x(), "Closes a window: a cross on red."),
        ("btn_rate", "blue", icon_star(), "Rate the game: a gold star on blue."),
        ("btn_share", "teal", icon_share(), "Share the game: the share sign on teal."),
        ("btn_cup", "red", icon_cup(), "The garage of prize cars: a gold cup on red; also shown in the prize strip."),
        ("btn_parents", "purple", icon_grownups(), "The parents' corner: a grown-up and a child on purple."),
        ("btn_stats", "blue", icon_chart(), "What my child did: a bar chart on blue."),
        ("btn_afresh", "orange", icon_afresh(), "Start afresh: a circling arrow on orange."),
        ("btn_afresh_marks", "orange", [xf(sp, 0.85) for sp in icon_star()], "Start afresh, the marks and the gift progress: a star on orange."),
        ("btn_afresh_cars", "red", icon_cars(), "Start afresh, the cars too: a car on red."),
    ]
    out = []
    for name, face, icon, comment in pics:
        shapes = round_button(face, icon)
        out.append({"comment": comment, "output": "Sprites/UI/" + name, "shapes": shapes})
    write(UI_DIR, "buttons", {
        "comment": "Round buttons, %s units across (the scenes show them 1.5 to 2 units wide): a face on a darker "
                   "base, a soft shadow under it, a white icon. Written by make_pictures.py." % BUTTON,
        "size": [BUTTON, BUTTON], "outline": OUTLINE, "pictures": out})





SWITCH_K = 1.25  # the settings window shows its switches 2.4 units wide


def switches_file():
    states = [
        ("sound_on", "green", icon_sound_on(), "Sound on: a speaker with waves on green."),
        ("sound_off", "grey", icon_sound_off(), "Sound off: the speaker with a coral cross, on grey."),
        ("tilt_on", "green", icon_tilt_on(), "Tilting on: a tilted phone with swing marks, on green."),
        ("tilt_off", "grey", icon_tilt_off(), "Tilting off: the phone struck through in coral, on grey."),
        ("gift_keep_on", "green", icon_gift(), "The gift progress is kept when the game closes: a gift on green."),
        ("gift_keep_off", "grey", icon_gift_off(), "The gift progress starts afresh every run: the gift struck through, on grey."),
    ]
    out = []
    for name, face, icon, comment in states:
        icon = [xf(s, SWITCH_K) for s in icon]
        out.append({"comment": comment + " Up.", "output": "Sprites/UI/%s_up" % name,
                    "shapes": round_button(face, icon, SWITCH_K)})
        out.append({"comment": comment + " Pressed: darker and 4 pixels lower, on the same canvas.",
                    "output": "Sprites/UI/%s_press" % name, "shapes": round_button(face, icon, SWITCH_K, pressed=True)})
    side = BUTTON * SWITCH_K
    write(UI_DIR, "switches", {
        "comment": "The settings window's switches, each an up and a pressed picture of the same size. "
                   "Written by make_pictures.py.",
        "size": [n(side), n(side)], "outline": OUTLINE, "pictures": out})


def marks_file():
    # Marks of what a child has finished, drawn over the menus' cards.
    star = path(rounded_path(star_points(0, -0.03, 0.46, 0.21), 0.05), fill=GOLD, stroke={"color": "#B86A0A", "width": 0.06})
    shine = ellipse(-0.1, 0.12, 0.08, 0.045, fill=WHITE, stroke=False, opacity=0.85, rotate=35, about=[-0.1, 0.12])
    ring = circle(0, 0, 0.5, fill=WHITE, stroke={"color": "#B86A0A", "width": 0.05})
    ribbon_tails = [path(rounded_path([(-0.16, -0.05), (-0.42, -0.62), (-0.26, -0.56), (-0.16, -0.72), (0.02, -0.12)], 0.03), fill="#E2363E"),
                    path(rounded_path([(0.16, -0.05), (0.42, -0.62), (0.26, -0.56), (0.16, -0.72), (-0.02, -0.12)], 0.03), fill="#C22A3A")]
    rosette = [circle(0, 0.16, 0.36, fill=lin(0, 0.5, 0, -0.2, (0, "#FF7B66"), (1, "#E2363E"))),
               circle(0, 0.16, 0.25, fill=GOLD, stroke={"color": "#B86A0A", "width": 0.04}),
               path(rounded_path(star_points(0, 0.15, 0.17, 0.08), 0.02), fill=WHITE, stroke=False)]
    out = [
        {"comment": "A finished picture's badge: a gold star on a white disc.", "output": "Sprites/UI/mark_star",
         "shapes": [ring, star, shine]},
        {"comment": "A dot of a pack card for a picture not yet finished.", "output": "Sprites/UI/mark_dot_empty",
         "shapes": [circle(0, 0, 0.4, fill="#FFFFFF", stroke={"color": "#8A90A8", "width": 0.08}, opacity=0.9)]},
        {"comment": "A dot of a pack card for a finished picture.", "output": "Sprites/UI/mark_dot_full",
         "shapes": [circle(0, 0, 0.4, fill=GOLD, stroke={"color": "#B86A0A", "width": 0.08})]},
        {"comment": "The ribbon of a pack whose pictures are all finished.", "output": "Sprites/UI/mark_ribbon",
         "shapes": [xf(sp, 0.72, 0, 0.05) for sp in ribbon_tails + rosette]},
    ]
    write(UI_DIR, "marks", {"comment": "Marks of finished pictures on the menus' cards. Written by make_pictures.py.",
                            "size": [1.1, 1.1], "outline": OUTLINE, "pictures": out})


def keys_file():
    # The digit is the window's text, white and bold: the face is plain where it goes.
    out = [{"comment": "A key of the grown-ups' number pad, blue; its digit is text drawn on top.",
            "output": "Sprites/UI/key", "shapes": round_button("blue", [])},
           {"comment": "The key held down: darker and 4 pixels lower.",
            "output": "Sprites/UI/key_press", "shapes": round_button("blue", [], pressed=True)}]
    write(UI_DIR, "keys", {"comment": "Round keys of the number pad. Written by make_pictures.py.",
                           "size": [BUTTON, BUTTON], "outline": OUTLINE, "pictures": out})


# --- sliced pictures ---------------------------------------------------------------------------
# A nine-sliced picture stretches its middle row and column: everything in them is constant
# along the stretch (plain fills, gradients across it), and the rounded corners, highlights and
# the shadow's offset lie inside the borders.

def slice_borders(shapes, w, h):
    """Borders in pixels [left, bottom, right, top] that hold every rounded corner of the shapes'
    boxes, so only straight runs stretch."""
    b = [0, 0, 0, 0]
    for s in shapes:
        if "rect" not in s or "clip" in s:
            continue
        x, y, bw, bh = s["rect"]
        r = s.get("radius", 0)
        if bw <= 2 * r + 1e-9 or bh <= 2 * r + 1e-9:
            continue  # a pill or a dot: it must lie inside the borders as a whole (checked by eye)
        b = [max(b[0], x + r + w / 2), max(b[1], y + r + h / 2), max(b[2], w / 2 - (x + bw - r)),
             max(b[3], h / 2 - (y + bh - r))]
    return [math.ceil(v * 100 + 2) for v in b]


def text_button_file():
    w, h = 1.6, 1.5
    x0, y0, bw, bh, r = -0.72, -0.6, 1.44, 1.28, 0.42
    light, mid, base = FACES["green"]
    shapes = soft_shadow_rect(x0, y0 - 0.05, bw, bh, r, spread=0.07, layers=4, strength=0.36) + [
        rect(x0, y0, bw, bh, fill=lin(0, y0 + bh, 0, y0, (0, mix(base, mid, 0.35)), (1, base)), radius=r),
        rect(x0 + 0.05, y0 + 0.14, bw - 0.1, bh - 0.19, radius=r - 0.05, stroke=False,
             fill=lin(0, y0 + bh - 0.05, 0, y0 + 0.14, (0, light), (0.5, mid), (1, mix(mid, base, 0.3)))),
        rect(x0 + 0.2, y0 + bh - 0.27, bw - 0.4, 0.13, radius=0.065, fill=WHITE, stroke=False, opacity=0.42),
    ]
    border = slice_borders(shapes, w, h)
    write(UI_DIR, "button", picture(
        "Sprites/UI/button", (w, h), shapes,
        "A button for a word such as OK, green with a white label on it, nine-sliced (borders left, bottom, right, "
        "top: %s pixels). Written by make_pictures.py." % border, border=border))


PANEL = 2.0


def panel_file():
    m, r, rim = 0.13, 0.56, 0.2
    x0, y0 = -PANEL / 2 + m, -PANEL / 2 + m + 0.05
    bw, bh = PANEL - 2 * m, PANEL - 2 * m - 0.05
    shapes = soft_shadow_rect(x0, y0 - 0.07, bw, bh, r, spread=0.1, layers=5, strength=0.4) + [
        rect(x0, y0, bw, bh, radius=r, fill=lin(0, y0 + bh, 0, y0, (0, "#7CC6FF"), (1, "#3C8CF0"))),
        rect(x0 + 0.06, y0 + bh - 0.12, bw - 0.12, 0.06, radius=0.03, fill=WHITE, stroke=False, opacity=0.35,
             clip={"rect": [x0 + r, y0, bw - 2 * r, bh]}),
        rect(x0 + rim, y0 + rim, bw - 2 * rim, bh - 2 * rim, radius=r - rim,
             fill=lin(0, y0 + bh - rim, 0, y0 + rim, (0, "#FFFDF7"), (1, "#FFF2DC")), stroke={"width": 0.045}),
    ]
    border = slice_borders(shapes, PANEL, PANEL)
    write(UI_DIR, "panel", picture(
        "Sprites/UI/panel", (PANEL, PANEL), shapes,
        "The windows' background: a light cream sheet in a blue rim with rounded corners and a soft shadow, "
        "nine-sliced (borders left, bottom, right, top: %s pixels). Written by make_pictures.py." % border,
        border=border))


def tint_file():
    write(UI_DIR, "tint", picture(
        "Sprites/UI/tint", (0.08, 0.08), [rect(-0.05, -0.05, 0.1, 0.1, fill=WHITE, stroke=False)],
        "A plain white square, tinted by the window behind which it darkens the screen. Written by make_pictures.py.",
        outline=False))


PRIZE_W, PRIZE_H = 1.6, 1.4


def prize_frame_shapes():
    m, r = 0.1, 0.46
    x0, y0 = -PRIZE_W / 2 + m, -PRIZE_H / 2 + m + 0.05
    bw, bh = PRIZE_W - 2 * m, PRIZE_H - 2 * m - 0.05
    return soft_shadow_rect(x0, y0 - 0.05, bw, bh, r, spread=0.08, layers=4, strength=0.3) + [
        rect(x0, y0, bw, bh, radius=r, fill=lin(0, y0 + bh, 0, y0, (0, "#FFB9DE"), (1, "#E3609F"))),
        rect(x0 + 0.1, y0 + 0.1, bw - 0.2, bh - 0.2, radius=r - 0.1, stroke={"width": 0.045},
             fill=lin(0, y0 + bh - 0.1, 0, y0 + 0.1, (0, "#FFFFFF"), (1, "#FFF0F7"))),
    ]


def gift(cx, cy, s, box, box_dark, ribbon, ribbon_dark, stroke=None, opacity=None):
    """A wrapped gift about 2 s wide: box, lid, ribbon and a bow, standing on (cx, cy - s)."""
    def at(x, y):
        return cx + x * s, cy + y * s
    st = stroke
    sh = [
        rect(*at(-0.78, -0.9), 1.56 * s, 1.08 * s, fill=lin(0, cy, 0, cy - s, (0, box), (1, box_dark)), stroke=st, radius=0.08 * s),
        rect(*at(-0.16, -0.9), 0.32 * s, 1.08 * s, fill=ribbon, stroke=st),
        rect(*at(-0.92, 0.1), 1.84 * s, 0.4 * s, fill=lin(0, cy + 0.5 * s, 0, cy + 0.1 * s, (0, box), (1, box_dark)), stroke=st, radius=0.1 * s),
        rect(*at(-0.17, 0.1), 0.34 * s, 0.4 * s, fill=ribbon, stroke=st),
    ]
    loop = "M %s %s C %s %s %s %s %s %s C %s %s %s %s %s %s Z"
    for sg in (-1, 1):
        pts = [at(0, 0.52), at(sg * 0.25, 1.0), at(sg * 0.72, 0.98), at(sg * 0.62, 0.72),
               at(sg * 0.55, 0.54), at(sg * 0.25, 0.5), at(0, 0.52)]
        sh.append(path(loop % tuple(n(v) for p in pts for v in p), fill=ribbon, stroke=st))
    sh.append(ellipse(*at(0, 0.56), 0.17 * s, 0.13 * s, fill=ribbon_dark, stroke=st))
    if opacity is not None:
        sh = [dict(x, opacity=opacity) for x in sh]
    return sh


def prize_file():
    frame = prize_frame_shapes()
    border = slice_borders(frame, PRIZE_W, PRIZE_H)
    # The game shows the strip 130 canvas units high: both borders must fit into that.
    assert border[1] + border[3] < 130, border
    empty = gift(0, -0.02, 0.4, "#E4E7F0", "#CDD2E0", "#D5DAE6", "#C3C9D8", stroke={"color": "#9AA2B8", "width": 0.04})
    full = gift(0, -0.02, 0.4, "#FF6B7A", "#E0374F", "#FFD84D", "#F2A51F", stroke={"width": 0.045}) + [
        rect(-0.24, -0.31, 0.06, 0.26, fill=WHITE, stroke=False, opacity=0.45, radius=0.03),
        circle(-0.3, 0.36, 0.035, fill="#FFF7C2", stroke=False),
        path(rounded_path(star_points(0.36, 0.34, 0.07, 0.03, 4, 90), 0.005), fill="#FFF7C2", stroke=False),
    ]
    write(UI_DIR, "prize", {
        "comment": "The prize progress in the puzzle: the strip that holds five gift boxes and the cup, and the boxes "
                   "themselves. Written by make_pictures.py.",
        "outline": OUTLINE,
        "pictures": [
            {"comment": "A pink rounded strip with a white inside, nine-sliced (borders left, bottom, right, top: "
                        "%s pixels)." % border,
             "output": "Sprites/UI/prize_frame", "size": [PRIZE_W, PRIZE_H], "border": border,
             "shapes": frame},
            {"comment": "A gift not yet won: a pale grey box with a soft grey outline.",
             "output": "Sprites/UI/prize_box_empty", "size": [0.9, 0.9], "shapes": empty},
            {"comment": "A gift won: a red box with a yellow ribbon and a sparkle.",
             "output": "Sprites/UI/prize_box_full", "size": [0.9, 0.9], "shapes": full},
        ]})



# --- cards -------------------------------------------------------------------------------------
# The pack menu's carousel shows cards 3.2 units square (the picture's own size: the menu shows
# it at its native size). A thick coloured rim with an outline, a light window in it.

CARD = 3.2
CARD_BODY = (-1.48, -1.42, 2.96, 2.96, 0.44)       # x, y, w, h, corner radius
CARD_WINDOW = (-1.3, -1.24, 2.6, 2.6, 0.28)        # the picture area: the body inset by an 0.18 rim


def card_frame(rim_light, rim_dark, window_top="#FFFFFF", window_bottom="#DDF1FF"):
    x, y, w, h, r = CARD_BODY
    wx, wy, ww, wh, wr = CARD_WINDOW
    shapes = soft_shadow_rect(x, y - 0.06, w, h, r, spread=0.08, layers=5, strength=0.38) + [
        rect(x, y, w, h, radius=r, fill=lin(0, y + h, 0, y, (0, rim_light), (1, rim_dark))),
        rect(x + 0.1, y + h - 0.13, w - 0.2, 0.07, radius=0.035, fill=WHITE, stroke=False, opacity=0.45,
             clip={"rect": [x + r, y, w - 2 * r, h]}),
    ]
    for cx, cy in ((x + 0.2, y + 0.2), (x + w - 0.2, y + 0.2), (x + 0.2, y + h - 0.2), (x + w - 0.2, y + h - 0.2)):
        shapes.append(circle(cx, cy, 0.045, fill=WHITE, stroke=False, opacity=0.85))
    shapes.append(rect(wx, wy, ww, wh, radius=wr, fill=lin(0, wy + wh, 0, wy, (0, window_top), (1, window_bottom)),
                       stroke={"width": 0.045}))
    return shapes


def window_clip():
    wx, wy, ww, wh, wr = CARD_WINDOW
    return {"rect": [wx, wy, ww, wh], "radius": wr}


def card_window_rim():
    """The window's outline again, over whatever was drawn into the window."""
    wx, wy, ww, wh, wr = CARD_WINDOW
    return rect(wx, wy, ww, wh, radius=wr, stroke={"width": 0.045})


def pack_card_file():
    write(UI_DIR, "pack_card", picture(
        "Sprites/UI/pack_card", (CARD, CARD), card_frame("#FFD84D", "#FF9A2E"),
        "The frame of a pack's card in the pack menu: a sunny rounded rim with a light window. The pack's items are "
        "drawn into the window, x -1.3..1.3 and y -1.24..1.36 around the picture's middle (pixels 30..290 from the "
        "left, 24..284 from the top). Written by make_pictures.py."))


def toy_car(cx, cy, s, body="#F2474F", body_dark="#C22A3A", glass="#9EE3FF"):
    """A chunky toy car seen from the side, facing right, its wheels standing on y = cy - 0.45 s."""
    def p(x, y):
        return "%s %s" % (n(cx + x * s), n(cy + y * s))
    outline = ("M " + p(-0.95, -0.22) + " L " + p(-0.95, 0.08) + " C " + p(-0.95, 0.2) + " " + p(-0.88, 0.26) + " " + p(-0.75, 0.27) +
               " L " + p(-0.45, 0.3) + " C " + p(-0.35, 0.62) + " " + p(-0.22, 0.68) + " " + p(0.05, 0.68) +
               " L " + p(0.28, 0.68) + " C " + p(0.45, 0.68) + " " + p(0.56, 0.55) + " " + p(0.66, 0.32) +
               " L " + p(0.85, 0.28) + " C " + p(0.97, 0.26) + " " + p(1.0, 0.16) + " " + p(1.0, 0.05) +
               " L " + p(1.0, -0.22) + " C " + p(1.0, -0.3) + " " + p(0.95, -0.34) + " " + p(0.88, -0.34) +
               " L " + p(-0.85, -0.34) + " C " + p(-0.92, -0.34) + " " + p(-0.95, -0.3) + " " + p(-0.95, -0.22) + " Z")
    shapes = [
        path(outline, fill=lin(0, cy + 0.68 * s, 0, cy - 0.34 * s, (0, mix(body, "#FFFFFF", 0.25)), (0.6, body), (1, body_dark))),
        path("M " + p(-0.3, 0.3) + " C " + p(-0.22, 0.52) + " " + p(-0.14, 0.56) + " " + p(0.0, 0.56) + " L " + p(0.0, 0.3) + " Z",
             fill=glass, stroke={"width": 0.045 * s / 0.5 if s < 0.5 else 0.045}),
        path("M " + p(0.12, 0.3) + " L " + p(0.12, 0.56) + " L " + p(0.27, 0.56) + " C " + p(0.38, 0.56) + " " + p(0.45, 0.48) + " " + p(0.52, 0.3) + " Z",
             fill=glass, stroke={"width": 0.045}),
        rect(cx + 0.78 * s, cy + 0.02 * s, 0.16 * s, 0.1 * s, fill="#FFE36B", radius=0.04 * s, stroke={"width": 0.035}),
        rect(cx - 0.7 * s, cy + 0.0 * s, 1.2 * s, 0.05 * s, fill=WHITE, stroke=False, opacity=0.5, radius=0.025 * s),
    ]
    for wx in (-0.55, 0.58):
        shapes += [circle(cx + wx * s, cy - 0.34 * s, 0.24 * s, fill="#3A3350"),
                   circle(cx + wx * s, cy - 0.34 * s, 0.1 * s, fill="#D8DCE8", stroke={"width": 0.035})]
    return shapes


def extra_garage_file():
    wx, wy, ww, wh, wr = CARD_WINDOW
    clip = window_clip()
    scene = [
        rect(wx - 0.1, wy - 0.1, ww + 0.2, 0.78, fill=lin(0, wy + 0.68, 0, wy, (0, "#9BE07F"), (1, "#5DBE5A")), stroke=False, clip=clip),
        path("M %s %s L %s %s" % (n(wx), n(wy + 0.68), n(wx + ww), n(wy + 0.68)), stroke={"color": "#4A9E4C", "width": 0.04}, clip=clip),
        # The garage: a wall, a roof, an open door with the shutter rolled up.
        rect(-0.98, -0.62, 1.96, 1.22, fill=lin(0, 0.6, 0, -0.62, (0, "#FFF4DA"), (1, "#F2DDB0"))),
        path(rounded_path([(-1.16, 0.5), (0, 1.18), (1.16, 0.5)], 0.08), fill=lin(0, 1.18, 0, 0.5, (0, "#6CB8FF"), (1, "#2F7FE0"))),
        rect(-0.16, 0.62, 0.32, 0.22, fill=WHITE, radius=0.05, stroke={"width": 0.04}),
        rect(-0.68, -0.62, 1.36, 0.96, fill=lin(0, 0.34, 0, -0.62, (0, "#4A3F6B"), (1, "#2F2850")), radius=0.06),
        rect(-0.68, 0.08, 1.36, 0.26, fill="#C9CFDE", radius=0.04),
        path("M -0.62 0.17 L 0.62 0.17 M -0.62 0.25 L 0.62 0.25", stroke={"color": "#9AA2B8", "width": 0.03}),
        rect(-0.98, -0.66, 1.96, 0.08, fill="#C9CFDE", stroke={"width": 0.04}),
    ]
    car = toy_car(0.12, -0.55, 0.62)
    sparkle = [path(rounded_path(star_points(x, y, r, r * 0.42, 4, 90), 0.01), fill="#FFE36B", stroke={"width": 0.03})
               for x, y, r in ((-1.0, 1.05, 0.14), (0.98, 0.98, 0.1), (-1.08, 0.62, 0.07))]
    shapes = card_frame("#C9A8FF", "#7C4FE0", "#D9F3FF", "#A8DEFF") + scene + car + sparkle + [card_window_rim()]
    write(UI_DIR, "extra_garage", picture(
        "Sprites/UI/extra_garage", (CARD, CARD), shapes,
        "The card after the packs in the pack menu, which opens the garage of prize cars: the pack card's frame in "
        "purple, with a little garage and a red toy car driving out. Written by make_pictures.py."))



# --- backgrounds -------------------------------------------------------------------------------
# 27 x 12.8 units: every screen shows the full height and at least the middle 17 units (4:3),
# 26.6 at 19.5:9. What matters stays in the middle; the sides only continue the hills and sky.
# The menus' carousel band is y -3 .. 2.2, where item icons stand on the picture itself: it is
# kept light and quiet there.

BG_W, BG_H = 27.0, 12.8
L, R, B, T = -BG_W / 2 - 0.1, BG_W / 2 + 0.1, -BG_H / 2 - 0.1, BG_H / 2 + 0.1


def sky(*stops, top=BG_H / 2, bottom=-BG_H / 2):
    return rect(L, B, R - L, T - B, fill=lin(0, top, 0, bottom, *stops), stroke=False)


def glow(cx, cy, r, color, strength):
    return circle(cx, cy, r, fill=rad(cx, cy, r, (0, alpha(color, strength)), (0.5, alpha(color, strength * 0.45)),
                                      (1, alpha(color, 0))), stroke=False)


def blob_outline(circles, base, step=0.04):
    """The outline of a row of overlapping discs cut flat at y = base: a cloud, a bush, a crown."""
    x0 = min(cx - r for cx, cy, r in circles)
    x1 = max(cx + r for cx, cy, r in circles)
    top = []
    k = max(8, int((x1 - x0) / step))
    for i in range(k + 1):
        x = x0 + (x1 - x0) * i / k
        y = base
        for cx, cy, r in circles:
            if abs(x - cx) < r:
                y = max(y, cy + math.sqrt(r * r - (x - cx) ** 2))
        if y > base + 1e-6 or (top and top[-1][1] > base + 1e-6):
            top.append((x, y))
    return top


def cloud(cx, cy, s, fill=WHITE, shade=None, stroke=False, opacity=None, flip=False):
    """A cloud about 3.3 s wide: round puffs on a rounded base, as one outline."""
    discs = [(-0.95, 0.05, 0.42), (-0.42, 0.32, 0.6), (0.28, 0.45, 0.7), (0.92, 0.1, 0.46)]
    if flip:
        discs = [(-x, y, r) for x, y, r in reversed(discs)]
    discs = [(cx + x * s, cy + y * s, r * s) for x, y, r in discs]
    # The base: a capsule under the puffs.
    bx0, bx1, by, br = cx - 1.05 * s, cx + 1.05 * s, cy - 0.1 * s, 0.3 * s

    def extent(x):
        lo, hi = None, None
        for dx, dy, r in discs:
            if abs(x - dx) < r:
                h = math.sqrt(r * r - (x - dx) ** 2)
                lo = dy - h if lo is None else min(lo, dy - h)
                hi = dy + h if hi is None else max(hi, dy + h)
        e = 0 if bx0 <= x <= bx1 else min(abs(x - bx0), abs(x - bx1))
        if e < br:
            h = math.sqrt(br * br - e * e)
            lo = by - h if lo is None else min(lo, by - h)
            hi = by + h if hi is None else max(hi, by + h)
        return lo, hi
    x0 = min([dx - r for dx, dy, r in discs] + [bx0 - br]) + 1e-4
    x1 = max([dx + r for dx, dy, r in discs] + [bx1 + br]) - 1e-4
    k = max(24, int((x1 - x0) / (0.04 * s)))
    xs = [x0 + (x1 - x0) * i / k for i in range(k + 1)]
    ext = [(x, extent(x)) for x in xs]
    ext = [(x, e) for x, e in ext if e[0] is not None]
    pts = [(x, e[1]) for x, e in ext] + [(x, e[0]) for x, e in reversed(ext)]
    top = cy + 1.15 * s
    f = fill if not shade else lin(0, top, 0, cy - 0.4 * s, (0, fill), (0.5, fill), (1, shade))
    return [path(line_path(pts, True), fill=f, stroke=stroke, opacity=opacity)]


def discs_outline(discs, turn=0.0, step=0.03):
    """The outline of overlapping discs lined up along the direction `turn` (degrees from the x
    axis): a puff of smoke, a bush. Measured across that direction, so the row may stand at any slant."""
    c, sn = math.cos(math.radians(turn)), math.sin(math.radians(turn))
    local = [((x * c + y * sn), (-x * sn + y * c), r) for x, y, r in discs]
    x0 = min(x - r for x, y, r in local) + 1e-4
    x1 = max(x + r for x, y, r in local) - 1e-4
    k = max(24, int((x1 - x0) / step))
    top, bottom = [], []
    for i in range(k + 1):
        x = x0 + (x1 - x0) * i / k
        ys = [(y - math.sqrt(r * r - (x - dx) ** 2), y + math.sqrt(r * r - (x - dx) ** 2)) for dx, y, r in local if abs(x - dx) < r]
        if ys:
            top.append((x, max(v[1] for v in ys)))
            bottom.append((x, min(v[0] for v in ys)))
    pts = top + list(reversed(bottom))
    return [(x * c - y * sn, x * sn + y * c) for x, y in pts]


def ridge(fn, y_floor=B, x0=L, x1=R, step=0.1):
    """The ground under a line y = fn(x), down to y_floor."""
    k = int((x1 - x0) / step)
    pts = [(x0 + (x1 - x0) * i / k, fn(x0 + (x1 - x0) * i / k)) for i in range(k + 1)]
    return pts + [(x1, y_floor), (x0, y_floor)]


def bumps(base, *hills):
    """base + a sum of smooth bumps (centre, height, half width)."""
    def f(x):
        return base + sum(h * math.exp(-((x - c) / w) ** 2) for c, h, w in hills)
    return f


def hill(fn, fill, stroke=False, **kw):
    return poly(ridge(fn), fill=fill, stroke=stroke, **kw)


def round_tree(x, y, s, crown="#4FB865", crown_dark="#36954E", trunk="#A9683A", stroke=None):
    st = stroke if stroke is not None else {"color": mix(crown_dark, INK, 0.35), "width": 0.05}
    return [
        rect(x - 0.08 * s, y, 0.16 * s, 0.55 * s, fill=trunk, stroke=st, radius=0.04 * s),
        circle(x, y + 0.85 * s, 0.45 * s, fill=lin(0, y + 1.3 * s, 0, y + 0.4 * s, (0, crown), (1, crown_dark)), stroke=st),
        circle(x - 0.14 * s, y + 1.0 * s, 0.12 * s, fill=WHITE, stroke=False, opacity=0.25),
    ]


def flower(x, y, s, petal, centre="#FFE36B"):
    out = [path("M %s %s L %s %s" % (n(x), n(y), n(x), n(y + 0.22 * s)), stroke={"color": "#3E9B4F", "width": 0.04 * s + 0.01})]
    for i in range(5):
        a = math.radians(90 + i * 72)
        out.append(circle(x + 0.07 * s * math.cos(a), y + 0.26 * s + 0.07 * s * math.sin(a), 0.06 * s, fill=petal, stroke=False))
    out.append(circle(x, y + 0.26 * s, 0.045 * s, fill=centre, stroke=False))
    return out


def gull(x, y, s, color="#5A6A8A"):
    d = "M %s %s Q %s %s %s %s Q %s %s %s %s" % (n(x - 0.3 * s), n(y + 0.05 * s), n(x - 0.15 * s), n(y + 0.16 * s), n(x), n(y),
                                                 n(x + 0.15 * s), n(y + 0.16 * s), n(x + 0.3 * s), n(y + 0.05 * s))
    return [path(d, stroke={"color": color, "width": 0.05 * s + 0.02})]


def sun(cx, cy, r, core="#FFE36B", edge="#FFB62E", rays=12, ray_color="#FFE066", ray_opacity=0.8, stroke=None):
    out = [glow(cx, cy, r * 3.2, "#FFF4C0", 0.55)]
    for i in range(rays):
        out.append(rect(cx + r * 1.18, cy - 0.09 * r, r * 0.55, 0.18 * r, radius=0.09 * r, fill=ray_color, stroke=False,
                        opacity=ray_opacity, rotate=n(i * 360 / rays + 8), about=[n(cx), n(cy)]))
    out.append(circle(cx, cy, r, fill=rad(cx - 0.3 * r, cy + 0.3 * r, r * 1.3, (0, core), (1, edge)),
                      stroke=stroke if stroke is not None else {"color": "#F29A12", "width": 0.06}))
    return out


def background(name, output, shapes, comment):
    write(MENU_DIR, name, picture(output, (BG_W, BG_H), shapes, comment + " Written by ui/make_pictures.py.",
                                  outline={"color": INK, "width": 0.06}))


def game_background():
    shapes = [sky((0, "#AEDCF5"), (0.32, "#D6EEFA"), (0.6, "#EDF7FC"), (1, "#F6FAF0")),
              glow(-6.5, 4.8, 6.5, "#FFFFFF", 0.35)]
    for cx, cy, s, o in ((-10.8, 4.4, 1.1, 0.75), (-6.2, 5.2, 0.8, 0.6), (-1.6, 4.9, 0.7, 0.5), (4.0, 5.0, 1.0, 0.65),
                         (9.2, 4.0, 1.2, 0.7), (12.4, 5.3, 0.7, 0.55), (-12.6, 1.6, 0.8, 0.5), (11.6, 1.2, 0.75, 0.45)):
        shapes += cloud(cx, cy, s, opacity=o, flip=cx > 0)
    shapes += [
        hill(bumps(-4.7, (-9.5, 0.9, 3.2), (-2.5, 0.45, 3.5), (5, 0.75, 3.6), (11.5, 0.95, 3.0)), fill=lin(0, -3.8, 0, -6.4, (0, "#D8EFCB"), (1, "#CBE8BC"))),
        hill(bumps(-5.6, (-12, 0.8, 3.0), (-5.5, 0.5, 3.8), (2.5, 0.35, 4.0), (9.5, 0.6, 3.5)), fill=lin(0, -4.9, 0, -6.4, (0, "#C6E7B4"), (1, "#B8E0A6"))),
    ]
    background("game_background", "Sprites/Game/background", shapes,
               "Behind the puzzle: a soft pale sky, a few faint clouds, gentle hills low down. Low in contrast, so the "
               "parts and their grey-blue target outlines stand out.")


def menu_background():
    shapes = [sky((0, "#46B6F2"), (0.5, "#8FD6FA"), (0.78, "#C9EEFF"), (1, "#E8F8FF"))]
    # A rainbow behind the carousel: soft bands on an arc whose foot the hills hide.
    bands = ["#FF8E8E", "#FFB870", "#FFE680", "#9BE8A6", "#8CCBFF", "#B9A6FF"]
    r0, bw = 10.9, 0.34
    for i, c in enumerate(bands):
        shapes.append(shape({"ring": [0, -6.2, n(r0 - i * bw), n(r0 - (i + 1) * bw)]}, fill=c, stroke=False, opacity=0.8))
    shapes += sun(-5.6, 3.9, 0.95)  # whole on a 4:3 screen too
    for cx, cy, s in ((-11.6, 4.8, 0.9), (-2.7, 4.4, 0.75), (4.2, 4.6, 1.0), (10.4, 3.6, 1.05), (12.8, 5.4, 0.6)):
        shapes += cloud(cx, cy, s, shade="#DDF1FD", stroke={"color": "#8ECDF0", "width": 0.05}, flip=cx > 0)
    # Two balloons far away on the right.
    for bx, by, c, cd in ((6.4, 2.0, "#FF6B7A", "#D9364C"), (7.3, 2.7, "#FFD84D", "#F2A51F")):
        shapes += [path("M %s %s C %s %s %s %s %s %s" % (n(bx), n(by - 0.42), n(bx - 0.1), n(by - 0.8), n(bx + 0.1), n(by - 1.0), n(bx), n(by - 1.4)),
                        stroke={"color": "#6B6480", "width": 0.03}),
                   ellipse(bx, by, 0.32, 0.4, fill=rad(bx - 0.1, by + 0.15, 0.5, (0, mix(c, WHITE, 0.4)), (1, cd)), stroke={"width": 0.045}),
                   ellipse(bx - 0.11, by + 0.14, 0.06, 0.11, fill=WHITE, stroke=False, opacity=0.7, rotate=-25, about=[n(bx - 0.11), n(by + 0.14)])]
    far = bumps(-3.9, (-11, 1.0, 2.6), (-6.5, 0.6, 2.2), (0, 0.3, 3), (6.5, 0.7, 2.4), (11.5, 1.1, 2.6))
    mid = bumps(-4.8, (-9, 0.9, 3.2), (-2.5, 0.35, 3), (3.5, 0.5, 3.2), (10, 0.9, 3))
    near = bumps(-5.6, (-12, 0.7, 3), (-5.5, 0.45, 3.5), (1.5, 0.25, 4), (8, 0.5, 3.5), (13, 0.6, 2))
    shapes.append(hill(far, fill=lin(0, -2.8, 0, -5, (0, "#A8E39A"), (1, "#8ED38A")), stroke={"color": "#6FB572", "width": 0.05}))
    for x, s in ((-11.2, 0.9), (-10.3, 0.7), (-6.9, 0.75), (6.2, 0.7), (10.9, 0.95), (11.8, 0.7)):
        shapes += round_tree(x, far(x) - 0.1, s, crown="#6CCB6C", crown_dark="#45A457")
    shapes.append(hill(mid, fill=lin(0, -3.9, 0, -6, (0, "#7DD17A"), (1, "#5FBF63")), stroke={"color": "#4E9F55", "width": 0.05}))
    for x, s in ((-8.6, 1.05), (-3.6, 0.6), (4.4, 0.65), (9.4, 1.0)):
        shapes += round_tree(x, mid(x) - 0.12, s, crown="#5CC46A", crown_dark="#389A4D")
    shapes.append(hill(near, fill=lin(0, -5, 0, -6.4, (0, "#62C466"), (1, "#48AE55")), stroke={"color": "#3E9B4F", "width": 0.05}))
    rnd = random.Random(7)
    petals = ["#FF7BA8", "#FFFFFF", "#FFD84D", "#B197FC", "#FF8A5C"]
    for i in range(40):
        x = -13 + 26 * (i + rnd.random() * 0.8) / 40
        y = near(x) - 0.25 - rnd.random() * 0.55
        shapes += flower(x, y, 0.8 + rnd.random() * 0.5, rnd.choice(petals))
    background("menu_background", "Sprites/Menu/background", shapes,
               "The pack menu: a bright sky with a sun, a soft rainbow behind the carousel, clouds, two balloons far "
               "away, green hills with round trees and flowers.")



# --- the pack menu in pieces -----------------------------------------------------------------------
# The pack menu lays its backdrop out for every window shape: a sky that covers the screen, the
# decorations (sun, rainbow, clouds, balloons, trees) each kept near its own corner or edge, and
# rows of hills and flowers that repeat along the bottom. These are those pieces, each around
# its own middle; the scene (tools/scenes/make_scenes.py) puts them where the whole picture
# above has them at 16:9. The rows' ridges are sums of waves that fit a whole number of times
# into the 27 units of a tile, so the rows repeat without a seam; each tree's foot lies below
# the lowest point of the row in front of it, so wherever a tree stands it grows from behind
# that row and never floats.

def wave_ridge(base, *waves):
    """base + sum of a cos(2 pi k x / 27 + phase): periodic over a tile of 27 units."""
    def f(x):
        return base + sum(a * math.cos(2 * math.pi * k * x / BG_W + ph) for a, k, ph in waves)
    return f


MENU_ROWS = {
    # name: (ridge, lowest, highest)
    "far": (wave_ridge(-3.85, (0.4, 2, 0.3), (0.25, 5, 1.0)), -3.85 - 0.65, -3.85 + 0.65),
    "mid": (wave_ridge(-4.75, (0.3, 3, 0.5), (0.15, 7, 2.0)), -4.75 - 0.45, -4.75 + 0.45),
    "near": (wave_ridge(-5.6, (0.2, 2, 1.7), (0.1, 6, 0.0)), -5.6 - 0.3, -5.6 + 0.3),
}
MENU_TREE = {"far": ("#6CCB6C", "#45A457"), "mid": ("#5CC46A", "#389A4D")}


def menu_pieces():
    pictures = []

    def piece(name, size, shapes, comment, pivot=None, tile=False, outline=None):
        doc = {"output": "Sprites/Menu/" + name, "comment": comment, "size": [n(size[0]), n(size[1])]}
        if pivot:
            doc["pivot"] = [n(pivot[0]), n(pivot[1])]
        if tile:
            doc["tile"] = True
        if outline is not None:
            doc["outline"] = outline
        doc["shapes"] = shapes
        pictures.append(doc)

    piece("sky", (BG_W, BG_H), [sky((0, "#46B6F2"), (0.5, "#8FD6FA"), (0.78, "#C9EEFF"), (1, "#E8F8FF"))],
          "The pack menu's sky, drawn to cover the window.")
    sun_shapes = sun(0, 0, 0.95)
    sun_shapes[0] = glow(0, 0, 0.95 * 1.8, "#FFF4C0", 0.55)  # a glow no wider than the rays
    piece("sun", (3.5, 3.5), sun_shapes, "The pack menu's sun.")
    bands = ["#FF8E8E", "#FFB870", "#FFE680", "#9BE8A6", "#8CCBFF", "#B9A6FF"]
    r0, bw = 10.9, 0.34
    rainbow = [shape({"ring": [0, -5.4, n(r0 - i * bw), n(r0 - (i + 1) * bw)]}, fill=c, stroke=False, opacity=0.8)
               for i, c in enumerate(bands)]
    piece("rainbow", (22, 11.2), [dict(r, clip={"rect": [-11, -5.58, 22, 11.16]}) for r in rainbow],
          "The rainbow behind the pack carousel, its foot at the bottom edge (which the hills hide).")
    piece("cloud", (3.0, 1.8), cloud(0, -0.375, 1.0, shade="#DDF1FD", stroke={"color": "#8ECDF0", "width": 0.05}),
          "A cloud of the pack menu; shown larger, smaller and mirrored.")
    balloons = []
    for bx, by, c, cd in ((-0.45, 0.15, "#FF6B7A", "#D9364C"), (0.45, 0.85, "#FFD84D", "#F2A51F")):
        balloons += [path("M %s %s C %s %s %s %s %s %s" % (n(bx), n(by - 0.42), n(bx - 0.1), n(by - 0.8), n(bx + 0.1), n(by - 1.0), n(bx), n(by - 1.4)),
                          stroke={"color": "#6B6480", "width": 0.03}),
                     ellipse(bx, by, 0.32, 0.4, fill=rad(bx - 0.1, by + 0.15, 0.5, (0, mix(c, WHITE, 0.4)), (1, cd)), stroke={"width": 0.045}),
                     ellipse(bx - 0.11, by + 0.14, 0.06, 0.11, fill=WHITE, stroke=False, opacity=0.7, rotate=-25, about=[n(bx - 0.11), n(by + 0.14)])]
    piece("balloons", (1.9, 2.7), balloons, "Two balloons far away over the pack menu.")
    for row, (crown, dark) in MENU_TREE.items():
        piece("tree_" + row, (1.1, 1.45), round_tree(0, -0.65, 1.0, crown=crown, crown_dark=dark),
              "A round tree behind the %s hills of the pack menu; the pivot at its foot." % row, pivot=(0, -0.65))
    fills = {"far": (lin(0, -2.8, 0, -5, (0, "#A8E39A"), (1, "#8ED38A")), {"color": "#6FB572", "width": 0.05}),
             "mid": (lin(0, -3.9, 0, -6, (0, "#7DD17A"), (1, "#5FBF63")), {"color": "#4E9F55", "width": 0.05}),
             "near": (lin(0, -5, 0, -6.4, (0, "#62C466"), (1, "#48AE55")), {"color": "#3E9B4F", "width": 0.05})}
    for row, (ridge_fn, low, high) in MENU_ROWS.items():
        height = round(high + BG_H / 2 + 0.2, 2)
        dy = -height / 2 + BG_H / 2
        k = 270
        top = [(-BG_W / 2 + BG_W * i / k, ridge_fn(-BG_W / 2 + BG_W * i / k)) for i in range(k + 1)]
        fill, st = fills[row]
        shapes = [poly(top + [(BG_W / 2, -BG_H / 2 - 0.05), (-BG_W / 2, -BG_H / 2 - 0.05)], fill=fill, stroke=False),
                  path(line_path(top), stroke=st)]
        if row == "near":
            rnd = random.Random(7)
            petals = ["#FF7BA8", "#FFFFFF", "#FFD84D", "#B197FC", "#FF8A5C"]
            for i in range(40):
                x = -BG_W / 2 + BG_W * (i + rnd.random() * 0.8) / 40
                y = ridge_fn(x) - 0.25 - rnd.random() * 0.4
                shapes += flower(x, y, 0.8 + rnd.random() * 0.5, rnd.choice(petals))
        piece("hills_" + row, (BG_W, height), [xf(sh, 1.0, 0, dy) for sh in shapes],
              "The %s row of hills along the bottom of the pack menu, repeated across the window; the pivot on the "
              "bottom edge. Its ridge runs from %s to %s above the bottom." % (row, n(low + BG_H / 2), n(high + BG_H / 2)),
              pivot=(0, -height / 2), tile=True)
    write(MENU_DIR, "menu_pieces", {"comment": "The pack menu's backdrop in pieces. Written by ui/make_pictures.py.",
                                    "outline": {"color": INK, "width": 0.06}, "pictures": pictures})


def bg_ships():
    horizon = -1.9
    shapes = [sky((0, "#5EC4F5"), (0.42, "#A6E0FA"), (0.62, "#DDF4FF"), top=BG_H / 2, bottom=horizon)]
    shapes += sun(5.9, 3.6, 0.9)  # whole on a 4:3 screen too
    for cx, cy, s in ((-11.4, 4.6, 0.85), (-5.6, 4.0, 0.7), (1.6, 4.9, 0.8), (11.6, 3.2, 0.95)):
        shapes += cloud(cx, cy, s, shade="#DDF1FD", stroke={"color": "#8ECDF0", "width": 0.05}, flip=cx > 0)
    # A small island with a palm and a lighthouse far away on the left, a sail on the right.
    shapes += [
        ellipse(-9.6, horizon, 2.2, 0.5, fill=lin(0, horizon + 0.5, 0, horizon, (0, "#F7D9A0"), (1, "#E8B96A")), stroke={"color": "#C9955A", "width": 0.04}),
        path("M -9.9 -1.5 C -10.0 -0.8 -9.8 -0.2 -9.5 0.3", stroke={"color": "#9A6A3E", "width": 0.16}),
    ]
    for a in (20, 60, 120, 160, 200):
        shapes.append(ellipse(-9.1, 0.35, 0.55, 0.14, fill="#4FB865", stroke={"color": "#2E8B4E", "width": 0.04},
                              rotate=a, about=[-9.5, 0.32]))
    shapes += [
        rect(-8.75, -1.75, 0.36, 1.35, fill=WHITE, stroke={"color": "#8A90A8", "width": 0.04}),
        rect(-8.75, -1.3, 0.36, 0.22, fill="#FF6B6B", stroke=False),
        rect(-8.75, -0.8, 0.36, 0.22, fill="#FF6B6B", stroke=False),
        rect(-8.8, -0.45, 0.46, 0.28, fill="#FFE36B", stroke={"color": "#8A90A8", "width": 0.04}),
        poly([(-8.86, -0.17), (-8.57, 0.12), (-8.28, -0.17)], fill="#FF6B6B", stroke={"color": "#8A90A8", "width": 0.04}),
    ]
    for x, y, s in ((-3.6, 3.1, 0.8), (-2.7, 3.5, 0.6), (4.6, 2.4, 0.7), (-12.2, 2.4, 0.6)):
        shapes += gull(x, y, s)
    # The sea: lighter at the horizon, deep at the bottom, with calm wave lines.
    shapes += [
        rect(L, B, R - L, horizon - B, fill=lin(0, horizon, 0, B, (0, "#7FD6F7"), (0.3, "#3FB0EC"), (1, "#1E6FC7")), stroke=False),
        rect(L, horizon - 0.03, R - L, 0.06, fill="#D6F4FF", stroke=False),
    ]
    rnd = random.Random(3)
    for i in range(34):
        y = horizon - 0.35 - (i / 34) ** 1.3 * 4.2
        x = L + rnd.random() * (R - L)
        w = 0.5 + (horizon - y) * 0.35
        shapes.append(rect(x, y, w, 0.07, radius=0.035, fill=WHITE, stroke=False, opacity=n(0.32 - i * 0.004)))
    # A sail far away, on the water.
    shapes += [
        poly([(10.4, -1.85), (10.4, -0.4), (11.2, -1.85)], fill="#FFFFFF", stroke={"color": "#8A90A8", "width": 0.04}),
        poly([(10.25, -1.85), (10.25, -0.7), (9.7, -1.85)], fill="#FFE9A8", stroke={"color": "#8A90A8", "width": 0.04}),
        path("M 9.7 -1.9 L 11.4 -1.9 L 11.1 -2.15 L 9.95 -2.15 Z", fill="#FF8A6E", stroke={"color": "#8A90A8", "width": 0.04}),
    ]
    # Crests near the bottom, wider apart than the screen's width so no pattern shows.
    crest = []
    x = L
    while x < R:
        crest.append("Q %s %s %s %s" % (n(x + 0.45), n(-5.2), n(x + 0.9), n(-5.55)))
        x += 0.9
    d = "M %s -5.55 %s L %s %s L %s %s Z" % (n(L), " ".join(crest), n(x), n(B), n(L), n(B))
    shapes.append(path(d, fill=lin(0, -5.2, 0, B, (0, "#3A9BE3"), (1, "#1B5FB5")), stroke={"color": "#BDEBFF", "width": 0.06}))
    background("items_ships", "Sprites/BgsItemsMenu/ships", shapes,
               "The ships pack's item menu: sky and sea, a sun, gulls, an island with a lighthouse and a sail far away.")


def building(x, w, h, base, fill, windows=None, roof=None, stroke=None, lit=0.5, rnd=None):
    """A block of a city: a box, optionally a roof shape and rows of windows."""
    out = [rect(x, base, w, h, fill=fill, stroke=stroke if stroke is not None else False)]
    if roof == "dome":
        out.append(ellipse(x + w / 2, base + h, w * 0.42, w * 0.42, fill=fill, stroke=stroke if stroke is not None else False,
                           clip={"rect": [x - 0.1, base + h, w + 0.2, w]}))
    elif roof == "spire":
        out.append(poly([(x + w * 0.2, base + h), (x + w / 2, base + h + w * 1.2), (x + w * 0.8, base + h)], fill=fill,
                        stroke=stroke if stroke is not None else False))
    elif roof == "peak":
        out.append(poly([(x - 0.05, base + h), (x + w / 2, base + h + w * 0.45), (x + w + 0.05, base + h)], fill=fill,
                        stroke=stroke if stroke is not None else False))
    if windows:
        lit_c, dark_c = windows
        cols = max(1, int((w - 0.1) / 0.32))
        rows = max(1, int((h - 0.3) / 0.45))
        gx = (w - cols * 0.16) / (cols + 1)
        for r in range(rows):
            for c in range(cols):
                on = rnd.random() < lit
                out.append(rect(x + gx + c * (0.16 + gx), base + h - 0.4 - r * 0.45, 0.16, 0.22, radius=0.03,
                                fill=lit_c if on else dark_c, stroke=False))
    return out


def bg_sights():
    rnd = random.Random(11)
    shapes = [sky((0, "#3E3C8F"), (0.35, "#8A5DAE"), (0.62, "#E68AA6"), (0.8, "#FFC08A"), (1, "#FFE2A8"))]
    for i in range(60):
        x, y = rnd.uniform(L, R), rnd.uniform(2.2, 6.3)
        shapes.append(circle(x, y, rnd.choice((0.03, 0.04, 0.05)), fill="#FFF6D8", stroke=False, opacity=n(0.35 + 0.5 * (y - 2.2) / 4)))
    shapes += [glow(0, -1.2, 6.5, "#FFE9B0", 0.7), circle(0, -1.0, 1.5, fill=lin(0, 0.5, 0, -2.5, (0, "#FFF1B8"), (1, "#FFB86B")), stroke=False)]
    shapes.append(crescent(7.5, 4.4, 0.55, 0.26, 0.16, 0.46, fill="#FFF4C8"))
    for cx, cy, s in ((-9.5, 3.4, 0.8), (5.0, 2.8, 0.65), (11.8, 4.2, 0.7)):
        shapes += cloud(cx, cy, s, fill="#F7B6C8", shade="#D78BB0", opacity=0.7, flip=cx > 0)
    # Far skyline: pale, quiet, behind the carousel.
    far = "#B98BC4"
    x = L
    while x < R:
        w = rnd.uniform(0.7, 1.4)
        h = rnd.uniform(0.8, 2.4) * (0.6 if abs(x) < 4 else 1)
        shapes += building(x, w, h, -3.0, far, roof=rnd.choice([None, None, "peak", "dome"]))
        x += w + rnd.uniform(-0.1, 0.15)
    # Landmarks among the near buildings: a needle tower, a clock tower, a dome, a wheel.
    near, near_dark = "#6B4F9A", "#54407F"
    st = {"color": "#3C2D63", "width": 0.05}
    win = ("#FFE08A", "#5D4690")
    shapes += [path("M -8.15 -3 L -7.95 3.2 L -7.75 -3 Z", fill=near, stroke=st),
               ellipse(-7.95, 0.9, 0.45, 0.22, fill=near_dark, stroke=st),
               rect(-8.0, 3.2, 0.1, 0.5, fill=near, stroke=st),
               circle(-7.95, 0.92, 0.06, fill="#FFE08A", stroke=False)]
    shapes += building(6.9, 1.0, 3.3, -3.2, near, windows=None, roof="spire", stroke=st)
    shapes += [circle(7.4, -0.45 + 0.3 + 0.2, 0.3, fill="#FFF1C2", stroke=st),
               path("M 7.4 0.35 L 7.4 0.18 L 7.5 0.12", stroke={"color": "#3C2D63", "width": 0.04})]
    # The wheel on the right.
    wc, wr = (10.6, -0.8), 1.7
    shapes.append(shape({"ring": [wc[0], wc[1], wr, wr - 0.1]}, fill=near, stroke=st))
    for i in range(8):
        a = math.radians(i * 45)
        shapes.append(path("M %s %s L %s %s" % (wc[0], wc[1], n(wc[0] + wr * math.cos(a)), n(wc[1] + wr * math.sin(a))),
                           stroke={"color": near, "width": 0.06}))
        shapes.append(rect(wc[0] + wr * math.cos(a) - 0.16, wc[1] + wr * math.sin(a) - 0.3, 0.32, 0.26, radius=0.07,
                           fill=["#FF8A8A", "#FFD84D", "#8CE99A", "#8CCBFF"][i % 4], stroke=st))
    shapes += [poly([(wc[0] - 0.1, wc[1]), (wc[0] - 0.9, -3.3), (wc[0] - 0.7, -3.3)], fill=near, stroke=st),
               poly([(wc[0] + 0.1, wc[1]), (wc[0] + 0.9, -3.3), (wc[0] + 0.7, -3.3)], fill=near, stroke=st),
               circle(wc[0], wc[1], 0.14, fill="#FFE08A", stroke=st)]
    # The domed hall on the left.
    shapes += building(-11.6, 2.2, 1.4, -3.3, near, stroke=st)
    shapes += [ellipse(-10.5, -1.9, 0.85, 0.85, fill=near, stroke=st, clip={"rect": [-11.5, -1.9, 2.2, 1.0]}),
               rect(-10.55, -1.05, 0.1, 0.35, fill=near, stroke=st)]
    for i in range(4):
        shapes.append(rect(-11.35 + i * 0.5, -3.1, 0.22, 0.9, radius=0.1, fill="#FFE08A", stroke=False))
    # Near houses all along, low in the middle.
    x = L
    while x < R:
        w = rnd.uniform(0.9, 1.6)
        mid = abs(x + w / 2) < 5.5
        h = rnd.uniform(0.9, 1.6) if mid else rnd.uniform(1.4, 2.6)
        if not (-8.3 < x + w / 2 < -7.6 or 6.7 < x < 7.9 or -11.8 < x < -9.3):
            shapes += building(x, w, h, -4.2, near, windows=win, roof=rnd.choice([None, "peak", None]), stroke=st, rnd=rnd)
        x += w + rnd.uniform(0.0, 0.2)
    # The river bank and the water with the lights in it.
    shapes += [rect(L, B, R - L, -4.1 - B, fill=lin(0, -4.1, 0, B, (0, "#4B3C7E"), (1, "#2E2657")), stroke=False),
               rect(L, -4.25, R - L, 0.18, fill="#7A62A8", stroke=st)]
    for i in range(28):
        x, y = rnd.uniform(L, R), rnd.uniform(-6.2, -4.6)
        shapes.append(rect(x, y, rnd.uniform(0.3, 0.9), 0.06, radius=0.03, fill="#FFE08A", stroke=False, opacity=0.45))
    background("items_sights", "Sprites/BgsItemsMenu/Sights", shapes,
               "The sights pack's item menu: a city at dusk, a low sun, a pale far skyline behind the carousel, towers, "
               "a domed hall and a big wheel, lit windows, lights on the river.")



def crescent(cx, cy, r, dx, dy, r2, fill, stroke=False, **kw):
    """A disc of radius r with the disc (cx + dx, cy + dy, r2) bitten out of it."""
    d = math.hypot(dx, dy)
    a = (r * r - r2 * r2 + d * d) / (2 * d)
    h = math.sqrt(max(0.0, r * r - a * a))
    base = math.atan2(dy, dx)
    t = math.atan2(h, a)
    # Outer arc the long way round, from one meeting point to the other; back along the bite.
    a0, a1 = math.degrees(base + t), math.degrees(base - t) + 360
    outer = arc_points(cx, cy, r, a0, a1, 4)
    p, q = outer[-1], outer[0]
    b0 = math.degrees(math.atan2(p[1] - cy - dy, p[0] - cx - dx))
    b1 = math.degrees(math.atan2(q[1] - cy - dy, q[0] - cx - dx))
    # Of the two ways round the bite, the one that passes nearer the disc's middle.
    if b1 < b0:
        b1 += 360
    far_way = b1 - 360
    mid_a = math.radians((b0 + b1) / 2)
    mid_b = math.radians((b0 + far_way) / 2)
    da = math.hypot(dx + r2 * math.cos(mid_a), dy + r2 * math.sin(mid_a))
    db = math.hypot(dx + r2 * math.cos(mid_b), dy + r2 * math.sin(mid_b))
    inner = arc_points(cx + dx, cy + dy, r2, b0, b1 if da < db else far_way, 4)
    return path(line_path(outer + inner[1:-1], True), fill=fill, stroke=stroke, **kw)


def house(x, base, w, h, wall, roof, door="#8A5A3C", st=None, rnd=None):
    st = st or {"color": "#3C3A5A", "width": 0.05}
    out = [rect(x, base, w, h, fill=wall, stroke=st),
           poly([(x - 0.12, base + h), (x + w / 2, base + h + w * 0.5), (x + w + 0.12, base + h)], fill=roof, stroke=st),
           rect(x + w * 0.5 - 0.16, base, 0.32, 0.5, fill=door, stroke=st, radius=0.06)]
    cols = 2 if w > 1.3 else 1
    for c in range(cols):
        wx = x + (w / (cols + 1)) * (c + 1) - 0.15 if cols > 1 else x + 0.2
        if cols == 1 and w < 1.0:
            continue
        out.append(rect(wx, base + h - 0.44, 0.28, 0.28, fill="#BFEAFF", stroke=st, radius=0.04))
    return out


def bg_vehicles():
    rnd = random.Random(5)
    shapes = [sky((0, "#5EC4F5"), (0.45, "#A9E1FA"), (0.7, "#E3F7FF"))]
    shapes += sun(-4.9, 3.9, 0.85)  # whole on a 4:3 screen too, clear of the button home
    for cx, cy, s in ((-11.8, 4.9, 0.8), (-1.6, 4.6, 0.75), (3.6, 5.0, 0.9), (10.2, 3.9, 1.0)):
        shapes += cloud(cx, cy, s, shade="#DDF1FD", stroke={"color": "#8ECDF0", "width": 0.05}, flip=cx > 0)
    far = bumps(-2.6, (-10, 1.1, 2.5), (-4, 0.6, 2.5), (3, 0.8, 2.8), (9.5, 1.2, 2.6))
    shapes.append(hill(far, fill=lin(0, -1.2, 0, -3, (0, "#A8E39A"), (1, "#8ED38A")), stroke={"color": "#6FB572", "width": 0.05}))
    # A row of houses, quieter in the middle where the carousel runs.
    walls = ["#FFE8B0", "#FFD0C2", "#D4ECFF", "#E4D8FF", "#FFF4DA", "#C9F0D0"]
    roofs = ["#F2474F", "#3C8CF0", "#FF9A2E", "#8E5CF0", "#22BFB0"]
    x = L + 0.2
    i = 0
    gaps = []
    while x < R - 1.0:
        w = rnd.uniform(1.1, 1.7)
        mid = abs(x + w / 2) < 5
        h = rnd.uniform(1.05, 1.25) if mid else rnd.uniform(1.25, 1.9)
        shapes += house(x, -3.3, w, h, walls[i % len(walls)], roofs[(i * 2) % len(roofs)], rnd=rnd)
        gap = rnd.uniform(0.35, 1.0)
        gaps.append((x + w + gap / 2, gap))
        x += w + gap
        i += 1
    for gx, gap in gaps:
        if gap > 0.6 and gx < R - 0.5:
            shapes += round_tree(gx, -3.35, 0.85, crown="#5CC46A", crown_dark="#389A4D")
    # Grass, the pavement, the road with its middle line, the kerb in front.
    shapes += [
        rect(L, -3.6, R - L, 0.35, fill="#7DD17A", stroke={"color": "#4E9F55", "width": 0.05}),
        rect(L, -4.15, R - L, 0.6, fill=lin(0, -3.55, 0, -4.15, (0, "#E6E8EF"), (1, "#C9CED8")), stroke={"color": "#8A90A8", "width": 0.05}),
        rect(L, B, R - L, -4.15 - B, fill=lin(0, -4.15, 0, B, (0, "#7D8496"), (1, "#5E6476")), stroke=False),
        rect(L, -4.3, R - L, 0.15, fill="#A8AEC0", stroke=False),
    ]
    for k in range(-14, 15):
        shapes.append(rect(k * 1.8 - 0.5, -5.32, 1.0, 0.14, radius=0.06, fill="#FFFFFF", stroke=False, opacity=0.9))
    for k in range(-14, 15):
        shapes.append(rect(k * 0.9 - 0.02, -4.15, 0.04, 0.6, fill="#B5BACB", stroke=False))
    # Street lamps and a traffic light at the sides.
    for lx in (-11.5, -6.2, 6.2, 11.5):
        shapes += [rect(lx - 0.05, -3.9, 0.1, 2.4, fill="#5E6476", stroke={"color": "#3C3A5A", "width": 0.04}),
                   path("M %s -1.5 Q %s -1.15 %s -1.25" % (n(lx), n(lx), n(lx + 0.35)), stroke={"color": "#5E6476", "width": 0.1}),
                   ellipse(lx + 0.4, -1.32, 0.16, 0.09, fill="#FFE36B", stroke={"color": "#3C3A5A", "width": 0.04})]
    tx = 8.9
    shapes += [rect(tx - 0.06, -3.9, 0.12, 1.9, fill="#5E6476", stroke={"color": "#3C3A5A", "width": 0.04}),
               rect(tx - 0.25, -2.1, 0.5, 1.2, radius=0.12, fill="#3C3A5A", stroke={"color": "#2B2140", "width": 0.04}),
               circle(tx, -1.2, 0.14, fill="#FF5A5F", stroke=False), circle(tx, -1.5, 0.14, fill="#FFD84D", stroke=False, opacity=0.35),
               circle(tx, -1.8, 0.14, fill="#3DBE5A", stroke=False, opacity=0.35)]
    background("items_vehicles", "Sprites/BgsItemsMenu/vehicles", shapes,
               "The vehicles pack's item menu: a little town of coloured houses and trees, the pavement, a road with its "
               "middle line, street lamps and a traffic light.")


def acacia(x, y, s, crown="#7FB24A", crown_dark="#5E8F34", trunk="#8A5A3C"):
    st = {"color": "#4D6A2A", "width": 0.05}
    d = "M %s %s C %s %s %s %s %s %s" % (n(x), n(y), n(x + 0.05 * s), n(y + 0.6 * s), n(x - 0.1 * s), n(y + 1.0 * s), n(x - 0.5 * s), n(y + 1.5 * s))
    d2 = "M %s %s C %s %s %s %s %s %s" % (n(x + 0.02 * s), n(y + 0.7 * s), n(x + 0.2 * s), n(y + 1.0 * s), n(x + 0.4 * s), n(y + 1.3 * s), n(x + 0.7 * s), n(y + 1.55 * s))
    crown_pts = blob_outline([(x - 1.0 * s, y + 1.62 * s, 0.35 * s), (x - 0.4 * s, y + 1.75 * s, 0.42 * s),
                              (x + 0.3 * s, y + 1.78 * s, 0.45 * s), (x + 0.95 * s, y + 1.64 * s, 0.35 * s)], y + 1.5 * s, 0.05 * s)
    return [path(d, stroke={"color": trunk, "width": 0.16 * s}), path(d2, stroke={"color": trunk, "width": 0.11 * s}),
            path(line_path(crown_pts + [(x + 1.25 * s, y + 1.5 * s), (x - 1.3 * s, y + 1.5 * s)], True),
                 fill=lin(0, y + 2.2 * s, 0, y + 1.5 * s, (0, crown), (1, crown_dark)), stroke=st)]


def bg_animals():
    rnd = random.Random(9)
    shapes = [sky((0, "#6CC8F2"), (0.45, "#B7E4F5"), (0.72, "#FFF1C9"))]
    shapes += sun(5.6, 3.4, 1.2, core="#FFE98A", edge="#FFB02E")  # whole on a 4:3 screen too
    for cx, cy, s in ((-10.8, 4.6, 0.8), (-3.8, 5.1, 0.65), (11.2, 4.8, 0.7)):
        shapes += cloud(cx, cy, s, shade="#F2EEDD", stroke={"color": "#B9D9E8", "width": 0.05}, flip=cx > 0)
    # A far mountain with snow on the left.
    shapes += [poly([(-13.7, -2.4), (-8.2, 1.6), (-7.6, 1.9), (-7.0, 1.6), (-2.2, -2.4)], fill=lin(0, 1.9, 0, -2.4, (0, "#B9A9D6"), (1, "#D9C9E6")),
                    stroke={"color": "#9C8CC0", "width": 0.05}),
               path("M -8.85 1.1 L -8.2 1.6 L -7.6 1.9 L -7.0 1.6 L -6.35 1.1 L -6.75 0.8 L -7.15 1.05 L -7.6 0.75 L -8.1 1.05 L -8.45 0.85 Z",
                    fill="#FFFFFF", stroke={"color": "#9C8CC0", "width": 0.04})]
    for x, y, s in ((-4.5, 2.6, 0.7), (-3.7, 3.0, 0.55), (3.2, 4.0, 0.6)):
        shapes += gull(x, y, s, "#6A5A7A")
    far = bumps(-2.5, (-11, 0.5, 3), (-2, 0.35, 3), (5, 0.55, 3), (11.5, 0.6, 2.5))
    mid = bumps(-3.7, (-9, 0.7, 3.2), (0, 0.3, 3.5), (8.5, 0.75, 3))
    near = bumps(-5.0, (-12, 0.8, 3), (-4.5, 0.4, 3.5), (3.5, 0.3, 4), (11, 0.7, 3))
    shapes.append(hill(far, fill=lin(0, -1.8, 0, -3.5, (0, "#F6DE8E"), (1, "#EECB70")), stroke={"color": "#D2A650", "width": 0.05}))
    for x, s in ((-10.2, 0.9), (9.6, 1.05), (-1.2, 0.55)):
        shapes += acacia(x, far(x) - 0.1, s)
    shapes.append(hill(mid, fill=lin(0, -2.9, 0, -5, (0, "#F0C864"), (1, "#E5B44F")), stroke={"color": "#C7953E", "width": 0.05}))
    for x, s in ((-7.2, 0.7), (7.4, 0.75), (12.4, 0.6)):
        shapes += cloud(x, mid(x) - 0.05, s * 0.5, fill="#8CBF55", shade="#6A9E3C", stroke={"color": "#4D6A2A", "width": 0.05})
    shapes.append(hill(near, fill=lin(0, -4.2, 0, -6.4, (0, "#E4AE48"), (1, "#D09434")), stroke={"color": "#B27C2A", "width": 0.05}))
    # Tufts of grass on the near hill.
    for i in range(46):
        x = L + (R - L) * (i + rnd.random() * 0.7) / 46
        y = near(x) - 0.2 - rnd.random() * 1.0
        h = 0.25 + rnd.random() * 0.2
        d = "M %s %s L %s %s M %s %s L %s %s M %s %s L %s %s" % (
            n(x - 0.06), n(y), n(x - 0.14), n(y + h * 0.8), n(x), n(y), n(x + 0.01), n(y + h), n(x + 0.06), n(y), n(x + 0.15), n(y + h * 0.75))
        shapes.append(path(d, stroke={"color": "#B98A32", "width": 0.05}))
    background("items_animals", "Sprites/BgsItemsMenu/animals", shapes,
               "The animals pack's item menu: a warm savanna, a big sun, a snowy mountain far away, golden hills, "
               "flat-topped trees, bushes and tufts of grass.")


def planet(cx, cy, r, light, mid, dark, stroke=None, bands=None, spots=None):
    st = stroke or {"color": mix(dark, INK, 0.5), "width": 0.05}
    out = [circle(cx, cy, r, fill=rad(cx - 0.35 * r, cy + 0.35 * r, r * 1.5, (0, light), (0.5, mid), (1, dark)), stroke=st)]
    clip = {"circle": [n(cx), n(cy), n(r)]}
    for by, bh, c in bands or []:
        out.append(rect(cx - r, cy + by * r, 2 * r, bh * r, fill=c, stroke=False, opacity=0.55, clip=clip))
    for sx, sy, sr, c in spots or []:
        out.append(circle(cx + sx * r, cy + sy * r, sr * r, fill=c, stroke=False, opacity=0.6, clip=clip))
    out.append(circle(cx - 0.4 * r, cy + 0.4 * r, 0.18 * r, fill=WHITE, stroke=False, opacity=0.35))
    return out


def bg_space():
    rnd = random.Random(21)
    shapes = [sky((0, "#10164A"), (0.5, "#272C74"), (1, "#4A3A94"))]
    for cx, cy, r, c in ((-7.5, 2.0, 5.0, "#8E5CF0"), (2.5, -3.5, 5.5, "#3CC6E8"), (8.5, 3.5, 4.5, "#E05CC8"), (-1.0, 4.2, 3.5, "#3C8CE8")):
        shapes.append(glow(cx, cy, r, c, 0.22))
    for i in range(170):
        x, y = rnd.uniform(L, R), rnd.uniform(B, T)
        r = rnd.choice((0.025, 0.03, 0.035, 0.045, 0.055))
        shapes.append(circle(x, y, r, fill=rnd.choice(("#FFFFFF", "#FFF4C2", "#D2E8FF", "#FFD9F2")), stroke=False, opacity=n(rnd.uniform(0.55, 1))))
    for x, y, r in ((-10.6, -1.2, 0.16), (-4.6, 3.6, 0.13), (4.8, 2.5, 0.18), (11.8, 0.6, 0.14), (-12.4, 4.6, 0.12), (1.6, -5.4, 0.15), (9.4, -5.3, 0.12)):
        shapes.append(path(rounded_path(star_points(x, y, r, r * 0.35, 4, 90), 0.01), fill="#FFF6C8", stroke=False))
    # A ringed planet, a moon, small planets; a shooting star.
    rp = (-8.6, 3.3, 1.15)
    ring = {"color": "#F7C98A", "width": 0.14}
    shapes += [ellipse(rp[0], rp[1], 2.0, 0.42, fill="none", stroke={"color": "#5A3A2A", "width": 0.24}, rotate=-14, about=[rp[0], rp[1]],
                       clip={"rect": [rp[0] - 3, rp[1] - 0.0, 6, 3]}),
               ellipse(rp[0], rp[1], 2.0, 0.42, fill="none", stroke=ring, rotate=-14, about=[rp[0], rp[1]],
                       clip={"rect": [rp[0] - 3, rp[1] - 0.0, 6, 3]})]
    shapes += planet(*rp, "#FFD59A", "#F5A25D", "#C8683A", bands=[(0.25, 0.18, "#FFE6B8"), (-0.25, 0.14, "#D9804A")])
    shapes += [ellipse(rp[0], rp[1], 2.0, 0.42, fill="none", stroke={"color": "#5A3A2A", "width": 0.24}, rotate=-14, about=[rp[0], rp[1]],
                       clip={"rect": [rp[0] - 3, rp[1] - 3, 6, 3]}),
               ellipse(rp[0], rp[1], 2.0, 0.42, fill="none", stroke=ring, rotate=-14, about=[rp[0], rp[1]],
                       clip={"rect": [rp[0] - 3, rp[1] - 3, 6, 3]})]
    shapes += planet(9.6, -2.4, 1.3, "#9FF0E4", "#3CC6B8", "#1E8A8E", bands=[(0.3, 0.22, "#C9FFF6"), (-0.35, 0.2, "#2AA3A0")])
    shapes += planet(-11.2, -3.6, 0.6, "#FFB3A6", "#F2645A", "#B8303C", spots=[(0.3, -0.2, 0.22, "#C8403F"), (-0.2, 0.3, 0.15, "#C8403F")])
    shapes += planet(5.6, 4.4, 0.45, "#C9B8FF", "#8E6CF0", "#5E3CB8")
    shapes += [crescent(11.2, 4.3, 0.75, 0.38, 0.22, 0.66, fill=lin(0, 5.0, 0, 3.6, (0, "#FFF6C8"), (1, "#FFE08A")),
                        stroke={"color": "#C9A64A", "width": 0.05})]
    shapes += [path("M -3.4 5.0 L -1.6 4.3", stroke={"color": "#FFFFFF", "width": 0.08}, opacity=0.35),
               path("M -2.7 4.72 L -1.6 4.3", stroke={"color": "#FFFFFF", "width": 0.06}, opacity=0.6),
               path(rounded_path(star_points(-1.5, 4.26, 0.17, 0.07, 4, 70), 0.01), fill="#FFFFFF", stroke=False)]
    background("items_space", "Sprites/BgsItemsMenu/space", shapes,
               "The space pack's item menu: a starry night of soft colour, a ringed planet, a moon, small planets and a "
               "shooting star, all kept off the carousel's middle.")


def palm(x, y, s, lean=0.4):
    st = {"color": "#2E6B3A", "width": 0.05}
    top = (x + lean * s, y + 2.6 * s)
    out = [path("M %s %s Q %s %s %s %s" % (n(x), n(y), n(x + lean * 0.1 * s), n(y + 1.5 * s), n(top[0]), n(top[1])),
                stroke={"color": "#6B4A2A", "width": 0.3 * s + 0.06}),
           path("M %s %s Q %s %s %s %s" % (n(x), n(y), n(x + lean * 0.1 * s), n(y + 1.5 * s), n(top[0]), n(top[1])),
                stroke={"color": "#A9783E", "width": 0.3 * s - 0.04})]
    for a in (15, 55, 100, 145, 185, -25):
        out.append(ellipse(top[0] + 0.75 * s, top[1], 0.8 * s, 0.2 * s, fill=lin(0, top[1] + 0.2 * s, 0, top[1] - 0.2 * s, (0, "#5CC46A"), (1, "#2E9B4E")),
                           stroke=st, rotate=a, about=[n(top[0]), n(top[1])]))
    out.append(circle(top[0], top[1], 0.14 * s, fill="#8A5A3C", stroke=st))
    return out


def fern(x, y, s, turn, color="#3FA55A", dark="#2E7D45"):
    """A big leaf rising from (x, y), turned `turn` degrees from upright."""
    st = {"color": mix(dark, INK, 0.4), "width": 0.05}
    leaf = ("M 0 0 C -0.55 0.9 -0.45 2.0 0 2.8 C 0.45 2.0 0.55 0.9 0 0 Z")
    lp = _xf_path(leaf, s, x, y)
    vein = _xf_path("M 0 0.1 L 0 2.5", s, x, y)
    return [path(lp, fill=lin(x - 0.5 * s, 0, x + 0.5 * s, 0, (0, color), (1, dark)), stroke=st, rotate=turn, about=[n(x), n(y)]),
            path(vein, stroke={"color": dark, "width": 0.04}, rotate=turn, about=[n(x), n(y)])]


def bg_dinosaurs():
    rnd = random.Random(17)
    shapes = [sky((0, "#7FD0F0"), (0.45, "#BFE6F2"), (0.7, "#FFE6C2"))]
    for cx, cy, s in ((-10.6, 4.6, 0.8), (-2.4, 5.2, 0.6), (10.8, 4.3, 0.75)):
        shapes += cloud(cx, cy, s, shade="#EEE6DA", stroke={"color": "#B9D9E8", "width": 0.05}, flip=cx > 0)
    # The volcano far away, smoking gently, a glow of lava in its mouth.
    vx, vb, vt = 3.2, -3.4, 2.1
    shapes += [glow(vx, vt + 0.2, 2.2, "#FF9A5A", 0.35)]
    puffs = [(vx + 0.05, vt + 0.45, 0.34), (vx + 0.3, vt + 0.95, 0.45), (vx + 0.45, vt + 1.55, 0.52), (vx + 0.85, vt + 2.2, 0.6),
             (vx + 1.4, vt + 2.8, 0.55)]
    shapes.append(path(line_path(discs_outline(puffs, 70), True), fill=lin(0, vt + 3.4, 0, vt, (0, "#EEEAF2"), (1, "#CFC6DA")),
                       stroke={"color": "#B5ADC4", "width": 0.045}, opacity=0.85))
    shapes += [path("M %s %s C %s %s %s %s %s %s L %s %s C %s %s %s %s %s %s Z" % (
        n(vx - 6.0), n(vb), n(vx - 3.0), n(vb + 1.8), n(vx - 1.2), n(vt - 0.4), n(vx - 0.55), n(vt),
        n(vx + 0.55), n(vt), n(vx + 1.2), n(vt - 0.4), n(vx + 3.0), n(vb + 1.8), n(vx + 6.0), n(vb)),
        fill=lin(0, vt, 0, vb, (0, "#A98CA6"), (1, "#C9B3C0")), stroke={"color": "#8C7090", "width": 0.05}),
        ellipse(vx, vt, 0.55, 0.12, fill="#FF7A3D", stroke={"color": "#8C7090", "width": 0.04}),
        path("M %s %s C %s %s %s %s %s %s" % (n(vx + 0.2), n(vt - 0.05), n(vx + 0.45), n(vt - 0.6), n(vx + 0.3), n(vt - 0.9), n(vx + 0.6), n(vt - 1.4)),
             stroke={"color": "#FF9A5A", "width": 0.09}, opacity=0.8)]
    far = bumps(-2.6, (-10, 1.0, 2.6), (-4.5, 0.7, 2.4), (9.5, 1.1, 2.6))
    mid = bumps(-3.8, (-8.5, 0.7, 3.2), (0, 0.25, 3.5), (8, 0.8, 3))
    near = bumps(-5.1, (-12.5, 0.9, 2.6), (-5, 0.35, 3.5), (3, 0.2, 4), (12.5, 0.9, 2.6))
    # The jungle's edge along the far hills: rows of round treetops.
    for x0, x1 in ((L, -1.8), (7.4, R)):
        x = x0
        while x < x1:
            r = rnd.uniform(0.45, 0.75)
            shapes += cloud(x, far(x) + 0.05, r, fill="#6DBE6E", shade="#4FA65A", stroke={"color": "#3E8E50", "width": 0.05}, flip=rnd.random() < 0.5)
            x += r * 2.4
    shapes.append(hill(far, fill=lin(0, -1.4, 0, -3.2, (0, "#9AD79A"), (1, "#82C886")), stroke={"color": "#62A86A", "width": 0.05}))
    for x, s in ((-12.3, 0.75), (-10.5, 0.6), (10.7, 0.65), (12.4, 0.8)):
        shapes += palm(x, far(x) - 0.15, s, 0.35 if x < 0 else -0.35)
    shapes.append(hill(mid, fill=lin(0, -2.9, 0, -5, (0, "#74C474"), (1, "#5AB060")), stroke={"color": "#46945A", "width": 0.05}))
    for x, s in ((-8.8, 0.85), (9.0, 0.9)):
        shapes += palm(x, mid(x) - 0.1, s, 0.5 if x < 0 else -0.5)
    shapes.append(hill(near, fill=lin(0, -4.2, 0, -6.4, (0, "#58B05E"), (1, "#3E9450")), stroke={"color": "#2E7D45", "width": 0.05}))
    # Big leaves in the bottom corners, a few small ones along the ground.
    for x, y, s, t in ((-13.2, -6.6, 1.2, -40), (-12.4, -6.6, 1.0, -12), (-11.2, -6.6, 0.8, 18), (-10.0, -6.7, 0.6, 35),
                       (13.2, -6.6, 1.2, 40), (12.4, -6.6, 1.0, 12), (11.2, -6.6, 0.8, -18), (10.0, -6.7, 0.6, -35)):
        shapes += fern(x, y, s, t)
    # Little plants of three leaves along the ground.
    for i in range(11):
        x = -8.5 + 17 * (i + rnd.random() * 0.6) / 11
        y = near(x) - 0.55 - rnd.random() * 0.6
        k = 0.24 + rnd.random() * 0.08
        for t in (-38, 38, 0):
            shapes += fern(x, y, k * (1.15 if t == 0 else 0.9), t + rnd.uniform(-6, 6), color="#4FB865", dark="#2E8B4E")
    background("items_dinosaurs", "Sprites/BgsItemsMenu/dinosaurs", shapes,
               "The dinosaurs pack's item menu: a warm hazy sky, a volcano far away smoking gently, green hills with palm "
               "trees, big jungle leaves in the bottom corners.")



# --- the picture a parent shares -----------------------------------------------------------------

SHARE = 5.12


def share_file():
    h = SHARE / 2
    rnd = random.Random(4)
    shapes = [rect(-h - 0.1, -h - 0.1, SHARE + 0.2, SHARE + 0.2, fill=rad(0, 0.6, 3.8, (0, "#E2F6FF"), (0.6, "#9EDCFA"), (1, "#5EC4F5")), stroke=False)]
    # Soft rays behind everything, from a point above the middle.
    for i in range(14):
        a0 = i * 360 / 14
        pts = [(0, 0.6)] + arc_points(0, 0.6, 4.6, a0, a0 + 11, 5)
        shapes.append(poly(pts, fill=WHITE, stroke=False, opacity=0.22))
    shapes += cloud(-1.55, 1.85, 0.38, shade="#DDF1FD", stroke={"color": "#8ECDF0", "width": 0.04})
    shapes += cloud(1.9, 2.05, 0.3, shade="#DDF1FD", stroke={"color": "#8ECDF0", "width": 0.04}, flip=True)
    # The sea along the bottom.
    crest = []
    x = -h - 0.1
    while x < h + 0.1:
        crest.append("Q %s %s %s %s" % (n(x + 0.25), n(-1.35), n(x + 0.5), n(-1.55)))
        x += 0.5
    shapes.append(path("M %s -1.55 %s L %s %s L %s %s Z" % (n(-h - 0.1), " ".join(crest), n(x), n(-h - 0.1), n(-h - 0.1), n(-h - 0.1)),
                       fill=lin(0, -1.35, 0, -h, (0, "#58C3F2"), (1, "#1E6FC7")), stroke={"width": 0.05}))
    for y, x0, w in ((-1.95, -2.1, 0.6), (-2.2, 0.3, 0.8), (-1.85, 1.5, 0.5), (-2.35, -1.2, 0.5)):
        shapes.append(rect(x0, y, w, 0.06, radius=0.03, fill=WHITE, stroke=False, opacity=0.45))

    # The boat on the left: hull on the water, the mast in place, its sail flying in to its
    # grey-blue target outline, the way a child builds it.
    hull = "M -2.25 -1.05 L -0.35 -1.05 C -0.2 -1.05 -0.12 -1.0 -0.05 -0.9 C -0.2 -1.45 -0.5 -1.75 -0.95 -1.78 L -1.75 -1.78 C -2.05 -1.76 -2.2 -1.5 -2.25 -1.25 Z"
    sail = "M -1.18 0.55 L -1.18 -0.88 L -2.1 -0.88 C -1.85 -0.3 -1.55 0.22 -1.18 0.55 Z"
    target = {"color": "#6B7AA8", "width": 0.045}
    shapes += [
        rect(-1.12, -1.05, 0.12, 1.85, fill=lin(-1.12, 0, -1.0, 0, (0, "#D9954C"), (1, "#A9632A")), radius=0.04),
        path(sail, fill="#C2CFE8", stroke=target, opacity=0.75),
        path(hull, fill=lin(0, -1.05, 0, -1.78, (0, "#FF7B66"), (1, "#DC4A40"))),
        rect(-2.4, -1.45, 2.6, 0.1, fill=WHITE, stroke=False, clip={"path": hull}),
        circle(-1.75, -1.27, 0.07, fill="#9EE3FF", stroke={"color": WHITE, "width": 0.04}, repeat={"count": 3, "offset": [0.38, 0]}),
    ]
    piece = [path(sail, fill=lin(-1.2, 0.5, -2.0, -0.8, (0, "#FFFFFF"), (1, "#F1E9D8"))),
             rect(-2.3, -0.62, 1.2, 0.1, fill="#3D9BE9", stroke=False, clip={"path": sail}),
             path(sail, stroke=True)]
    shapes += [dict(xf(sp, 1, -0.3, 0.6), rotate=12, about=[-1.6, 0.0]) for sp in piece]

    # The rocket on the right, taking off with a puff; one fin is still coming.
    first_rocket = len(shapes)
    body = "M 1.45 1.7 C 1.85 1.35 2.0 0.8 2.0 0.2 L 2.0 -0.7 L 0.9 -0.7 L 0.9 0.2 C 0.9 0.8 1.05 1.35 1.45 1.7 Z"
    fin_l = [(0.9, -0.05), (0.9, -0.75), (0.55, -0.95), (0.55, -0.45)]
    fin_r = [(2.0, -0.05), (2.0, -0.75), (2.35, -0.95), (2.35, -0.45)]
    flame = "M 1.1 -0.72 C 1.1 -1.1 1.3 -1.35 1.45 -1.55 C 1.6 -1.35 1.8 -1.1 1.8 -0.72 Z"
    shapes += [
        path(flame, fill=lin(0, -0.72, 0, -1.55, (0, "#FFE36B"), (1, "#FF7A3D"))),
        path(rounded_path(fin_l, 0.05), fill=lin(0, 0, 0, -0.95, (0, "#FF7B66"), (1, "#DC4A40"))),
        path(rounded_path(fin_r, 0.05), fill="#C2CFE8", stroke=target, opacity=0.75),
        path(body, fill=lin(0.9, 0, 2.0, 0, (0, "#FFFFFF"), (1, "#DDE1EE"))),
        path("M 1.45 1.7 C 1.7 1.48 1.86 1.2 1.94 0.95 L 0.96 0.95 C 1.04 1.2 1.2 1.48 1.45 1.7 Z", fill=lin(0, 1.7, 0, 0.95, (0, "#FF7B66"), (1, "#DC4A40"))),
        circle(1.45, 0.35, 0.28, fill="#3D9BE9", stroke={"width": 0.06}),
        circle(1.45, 0.35, 0.18, fill=lin(0, 0.53, 0, 0.17, (0, "#CFF2FF"), (1, "#7CC8F5")), stroke={"width": 0.04}),
        rect(0.9, -0.5, 1.1, 0.12, fill="#FFD84D", stroke=False),
        path(body, stroke=True),
        path("M 1.08 0.9 C 1.0 0.6 0.98 0.3 0.98 0.0", stroke={"color": WHITE, "width": 0.05}, opacity=0.9),
    ]
    shapes += [xf(sp, 1, 0.26, 0.34) for sp in [path(rounded_path(fin_r, 0.05), fill=lin(0, 0, 0, -0.95, (0, "#FF7B66"), (1, "#DC4A40")))]]
    for cx, cy, r in ((1.2, -1.45, 0.22), (1.7, -1.5, 0.25), (1.45, -1.3, 0.2)):
        shapes.append(circle(cx, cy, r, fill="#FFFFFF", stroke={"color": "#B5BED6", "width": 0.04}))
    shapes[first_rocket:] = [xf(sp, 1, -0.2, 0) for sp in shapes[first_rocket:]]
    # Stars everywhere.
    for x, y, r, c in ((-2.05, 1.3, 0.2, "#FFD84D"), (0.1, 2.2, 0.16, "#FF8FC0"), (0.35, 1.15, 0.24, "#FFD84D"), (-0.3, -0.15, 0.13, "#FFFFFF"),
                       (2.3, 1.55, 0.14, "#FFFFFF"), (-0.45, 0.95, 0.12, "#8CE99A"), (0.12, -0.88, 0.15, "#FF8FC0"), (2.25, 2.3, 0.2, "#FFD84D")):
        shapes.append(path(rounded_path(star_points(x, y, r, r * 0.45), 0.02), fill=c, stroke={"width": 0.04}))
    for x, y in ((-0.7, 1.5), (0.8, 1.85), (-1.9, 2.3), (0.0, 0.45), (2.35, 0.8)):
        shapes.append(path(rounded_path(star_points(x, y, 0.09, 0.03, 4, 90), 0.005), fill=WHITE, stroke=False))
    write(UI_DIR, "share", picture(
        "Sprites/UI/share", (SHARE, SHARE), shapes,
        "The picture shared when a parent shares the game: a boat and a rocket being built from their pieces under a "
        "sunny sky, stars all round. Written by make_pictures.py."))


if __name__ == "__main__":
    buttons_file()
    switches_file()
    marks_file()
    keys_file()
    text_button_file()
    panel_file()
    tint_file()
    prize_file()
    pack_card_file()
    extra_garage_file()
    share_file()
    game_background()
    menu_background()
    menu_pieces()
    bg_ships()
    bg_sights()
    bg_vehicles()
    bg_animals()
    bg_space()
    bg_dinosaurs()

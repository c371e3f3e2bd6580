#!/usr/bin/env python3
"""Writes the game's scenes and user-interface templates into assets/Resources.

The scenes are data; this script is how they are authored, so that layout numbers live in one
readable place. Run it after changing it and commit its output (the build does not need it):

    python3 tools/scenes/make_scenes.py
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "Resources")

# Colours of the interface.
INK = [0.17, 0.13, 0.25, 1]
WHITE = [1, 1, 1, 1]
TINT = [0.08, 0.1, 0.2, 0.55]

# --- building blocks -------------------------------------------------------------------------


def obj(name, components=(), children=(), transform=None, active=True, tag=None):
    o = {"name": name, "components": list(components), "children": list(children)}
    if transform is not None:
        o["transform"] = transform
    if not active:
        o["active"] = False
    if tag:
        o["tag"] = tag
    return o


def at(x=0, y=0, z=0, scale=None, rotation=None):
    t = {"position": [x, y, z]}
    if scale is not None:
        t["scale"] = [scale, scale, 1] if not isinstance(scale, list) else scale
    if rotation is not None:
        t["rotation"] = rotation
    return t


def rect(anchor=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch():
    return rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0))


def image(sprite=None, color=None, kind=None, raycast=True, preserve=False):
    c = {"type": "Image"}
    if sprite:
        c["sprite"] = sprite
    if color:
        c["color"] = color
    if kind is not None:
        c["imageType"] = kind
    if not raycast:
        c["raycastTarget"] = False
    if preserve:
        c["preserveAspect"] = True
    return c


def text(value="", size=48, color=INK, align=4, term=None, bold=False):
    comps = [{"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align,
              "fontStyle": 1 if bold else 0, "raycastTarget": False}]
    if term:
        comps.append({"type": "LocalizeText", "term": term})
    return comps


def click_sound():
    return {"type": "PlaySoundDiffOnClickButton"}


def button(name, sprite, transform, extra=(), children=(), active=True):
    return obj(name, [image(sprite, preserve=True), {"type": "Button"}, click_sound()] + list(extra),
               children, transform, active)


def canvas(name, children, order=10, layer="Default", expand=False):
    """A canvas on the 1920 x 1280 reference. Measured by its height; with `expand` the whole
    reference fits on any screen shape instead (turned on its side on a tall screen), so that
    nothing on it overflows a narrow window and buttons keep their share of the short side."""
    scaler = {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1920, 1280], "matchWidthOrHeight": 1}
    if expand:
        scaler.update({"screenMatchMode": 1, "turnForPortrait": True})
    return obj(name, [
        scaler,
        {"type": "Canvas", "renderMode": 1, "planeDistance": 5, "sortingLayerName": layer, "sortingOrder": order},
    ], children, {"type": "RectTransform"})


def camera(color):
    return obj("Main Camera", [{"type": "Camera", "orthographicSize": 6.4, "backgroundColor": color}],
               transform=at(0, 0, -10), tag="MainCamera")


def music(track):
    # Each scene's playlist: its first song and three more, about four minutes in all, so that a
    # day of play does not repeat one loop; every new start of the playlist moves on a song.
    tracks = [track] + [f"{track}{k}" for k in (2, 3, 4)]
    return obj("Music", [{"type": "ListMusic", "_data": {"_audioClips": tracks, "_countRepeatedBeforeNext": 0}}])


# The maker's toy car game, which the house banner shows until the catalogue has its own.
HOUSE_BANNER_URL = "https://play.google.com/store/apps/details?id=by.tarvelo.littlecars"
HOUSE_INTERSTITIAL_URL = "https://play.google.com/store/apps/details?id=by.tarvelo.dinopuzzles"


def banner_area():
    # The top band where a network banner would stand (the house banner is drawn there too).
    return obj("Banner", [{"type": "BannerController", "dependOnWidth": True,
                           "defaultSpriet": "Sprites/Ads/banner_ru", "defaultEngSprite": "Sprites/Ads/banner_en",
                           "defaultUrlAndoid": HOUSE_BANNER_URL, "defaultUrlAndoidHMS": HOUSE_BANNER_URL,
                           "defaultUrlIOS": HOUSE_BANNER_URL}],
               transform=rect((0.5, 1), pivot=(0.5, 1), size=(640, 100)), tag="banner")


def write(path, doc):
    full = os.path.join(ROOT, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=1)
        f.write("\n")


def template(root):
    return {"$type": "Template", "root": root}


def scene(objects):
    return {"$type": "Scene", "objects": objects}


# --- windows -------------------------------------------------------------------------------------


def window_frame(name, component, panel_size, panel_children):
    """A full-screen tint that takes every tap, with a panel in the middle."""
    return obj(name, [image("Sprites/UI/tint", TINT)] + [component], [
        # Scaled down to stay whole, close button and all, on a narrow screen.
        obj("Panel", [image("Sprites/UI/panel", kind=1), {"type": "FitInParent", "margin": 60}], panel_children,
            rect(size=panel_size)),
    ], stretch())


def close_x(path_from_panel_size):
    w, h = path_from_panel_size
    return button("Close", "Sprites/UI/btn_x", rect((1, 1), pivot=(0.5, 0.5), pos=(-40, -40), size=(150, 150)))


def settings_window():
    size = (1280, 920)
    swap = lambda kind: {"type": kind,
                         "_onUp": f"Sprites/UI/{'sound' if kind == 'SounBtn' else 'tilt'}_on_up",
                         "_onPress": f"Sprites/UI/{'sound' if kind == 'SounBtn' else 'tilt'}_on_press",
                         "_offUp": f"Sprites/UI/{'sound' if kind == 'SounBtn' else 'tilt'}_off_up",
                         "_offPress": f"Sprites/UI/{'sound' if kind == 'SounBtn' else 'tilt'}_off_press"}

    def switch(name, kind, x, term):
        return obj(name, [image(None), {"type": "Button", "transition": 2}, click_sound(), swap(kind)], [
            obj("Label", text(size=44, term=term), transform=rect((0.5, 0), pivot=(0.5, 1), pos=(0, -10), size=(420, 70))),
        ], rect(pos=(x, 110), size=(240, 240)))

    def action(name, sprite, x, term):
        return button(name, sprite, rect(pos=(x, -230), size=(190, 190)), children=[
            obj("Label", text(size=40, term=term), transform=rect((0.5, 0), pivot=(0.5, 1), pos=(0, -6), size=(300, 64))),
        ])

    root = window_frame("SettingsWnd", {"type": "SettingsWnd", "_panel": "Panel", "_close": "Panel/Close:Button",
                                        "_rate": "Panel/Rate:Button", "_cupBtn": "Panel/Garage:Button",
                                        "_shareBtn": "Panel/Share:Button", "_parentsBtn": "Panel/Parents:Button",
                                        "_calculatePref": "Prefabs/UI/CalcualteWnd",
                                        "_parentsCornerPref": "Prefabs/UI/ParentsCornerWnd"}, size, [
        obj("Title", text(size=72, bold=True, term="settingsTitle"), transform=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -40), size=(900, 110))),
        switch("Sound", "SounBtn", -220, "soundLabel"),
        switch("Tilt", "AccelerationBtn", 220, "tiltLabel"),
        action("Garage", "Sprites/UI/btn_cup", -465, "garageLabel"),
        action("Rate", "Sprites/UI/btn_rate", -155, "rateLabel"),
        action("Share", "Sprites/UI/btn_share", 155, "shareLabel"),
        action("Parents", "Sprites/UI/btn_parents", 465, "parentsLabel"),
        close_x(size),
    ])
    write("Prefabs/UI/SettingsWnd", template(root))


# --- the parents' corner -------------------------------------------------------------------------
# A column of rows under the title, top to bottom. Each row is a self-contained control: its
# component carries its own code (as the settings window's switches do), and the window knows
# nothing of it. To add a setting, write a function that returns corner_row(...) and list it in
# corner_rows(); to add a page, list it in CORNER_PAGES (a big button that opens a window over the
# corner). The panel grows with its rows; FitInParent scales it down where the screen is small.

CORNER_W = 1600
CORNER_ROW_W = CORNER_W - 120


def corner_row(name, height, children, components=()):
    """A row of the corner, the panel's width less its margins and `height` tall. Lay its
    children out inside it (anchored to the row); the window stacks the rows."""
    return obj(name, list(components), list(children), rect((0.5, 1), pivot=(0.5, 1), size=(CORNER_ROW_W, height)))


def corner_label(term, x, width, height=120, size=44, align=3):
    """A row's explaining text, left-aligned by default, left edge at x from the row's middle."""
    return obj("Label", text(size=size, term=term, align=align), transform=rect(pivot=(0, 0.5), pos=(x, 0), size=(width, height)))


# The corner's pages: (object name, button picture, label term, window template).
CORNER_PAGES = [
    ("Stats", "Sprites/UI/btn_stats", "statsLabel", "Prefabs/UI/ChildStatsWnd"),
    ("Afresh", "Sprites/UI/btn_afresh", "freshStartLabel", "Prefabs/UI/FreshStartWnd"),
    ("MyPictures", "Sprites/UI/pack_my_pictures", "myPicturesPage", "Prefabs/UI/MyPicturesWnd"),
]


def corner_pages_row():
    if not CORNER_PAGES:
        return None
    pitch = CORNER_ROW_W / len(CORNER_PAGES)
    buttons = []
    for i, (name, sprite, term, pref) in enumerate(CORNER_PAGES):
        x = -CORNER_ROW_W / 2 + pitch * (i + 0.5)
        path = "Panel/Rows/Pages/" + name
        # A label of two lines at most under each button.
        buttons.append(button(name, sprite, rect(pos=(x, 60), size=(190, 190)),
                              extra=[{"type": "OpenWindowBtn", "_btn": path + ":Button", "_windowPref": pref}], children=[
            obj("Label", text(size=40, term=term), transform=rect((0.5, 0), pivot=(0.5, 1), pos=(0, -6), size=(min(pitch, 460) - 20, 110))),
        ]))
    return corner_row("Pages", 330, buttons)


def keep_progress_row():
    switch = obj("Switch", [image(None), {"type": "Button", "transition": 2}, click_sound(),
                            {"type": "KeepPrizeProgressBtn", "_onUp": "Sprites/UI/gift_keep_on_up",
                             "_onPress": "Sprites/UI/gift_keep_on_press", "_offUp": "Sprites/UI/gift_keep_off_up",
                             "_offPress": "Sprites/UI/gift_keep_off_press"}],
                 transform=rect((0, 0.5), pos=(130, 0), size=(200, 200)))
    return corner_row("KeepProgress", 230, [switch, corner_label("keepPrizeProgressLabel", -CORNER_ROW_W / 2 + 260, CORNER_ROW_W - 300)])


# The languages a parent can choose: (code, the language's name in itself); "" is the system's
# language, its badge labelled by a term.
LANGUAGES = [("en", "English"), ("ru", "Русский"), ("de", "Deutsch"), ("fr", "Français"), ("es", "Español"),
             ("it", "Italiano"), ("pt_BR", "Português (Brasil)"), ("pl", "Polski"), ("uk", "Українська"), ("", None)]


def language_row():
    """Two lines of five badges under a heading; a name too long for one line takes two."""
    per_line, badge_w, badge_h, heading = 5, 270, 124, 70
    pitch = CORNER_ROW_W / per_line
    badges = []
    for i, (code, name) in enumerate(LANGUAGES):
        col, line = i % per_line, i // per_line
        x = -CORNER_ROW_W / 2 + pitch * (col + 0.5)
        y = -heading - 10 - line * (badge_h + 18)
        path = "Panel/Rows/Language/" + (code or "system")
        label = text(value=name or "", size=32, term=None if name else "languageSystem")
        badges.append(obj(code or "system", [image("Sprites/UI/button", kind=1), {"type": "Button"}, click_sound(),
                                             {"type": "LanguageBadge", "code": code, "_btn": path + ":Button",
                                              "_image": path + ":Image"}],
                          [obj("Label", label, transform=rect((0, 0), (1, 1), pos=(0, 2), size=(-40, -34)))],
                          rect((0.5, 1), pivot=(0.5, 1), pos=(x, y), size=(badge_w, badge_h))))
    title = obj("Heading", text(size=44, term="languageLabel", align=3),
                transform=rect((0, 1), pivot=(0, 1), pos=(40, 0), size=(CORNER_ROW_W - 80, heading)))
    return corner_row("Language", heading + 10 + 2 * badge_h + 18 + 20, [title] + badges)


def fresh_start_window():
    size = (1340, 860)
    ring = []
    for i in range(24):
        a = math.pi / 2 - 2 * math.pi * i / 24
        ring.append(obj(f"Dot{i}", [image("Sprites/UI/mark_dot_empty", raycast=False)],
                        transform=rect(pos=(round(150 * math.cos(a), 1), round(150 * math.sin(a), 1)), size=(30, 30))))
    cars = obj("Cars", [image("Sprites/UI/btn_afresh_cars", preserve=True),
                        {"type": "HoldButton", "_holdSeconds": 2,
                         "_ring": [f"Panel/Cars/Ring/Dot{i}:Image" for i in range(24)]}], [
        obj("Ring", [], ring, rect(size=(300, 300))),
        obj("Label", text(size=40), transform=rect((0.5, 0), pivot=(0.5, 1), pos=(0, -50), size=(580, 110))),
    ], rect(pos=(300, -20), size=(220, 220)))
    root = window_frame("FreshStartWnd", {"type": "FreshStartWnd", "_panel": "Panel", "_close": "Panel/Close:Button",
                                          "_marksBtn": "Panel/Marks:Button", "_carsBtn": "Panel/Cars:HoldButton",
                                          "_carsLabel": "Panel/Cars/Label:Text"}, size, [
        obj("Title", text(size=64, bold=True, term="freshStartTitle"), transform=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -40), size=(1000, 100))),
        button("Marks", "Sprites/UI/btn_afresh_marks", rect(pos=(-300, -20), size=(220, 220)), children=[
            obj("Label", text(size=40, term="freshStartMarks"), transform=rect((0.5, 0), pivot=(0.5, 1), pos=(0, -50), size=(580, 110))),
        ]),
        cars,
        obj("Hint", text(size=34, term="freshStartHold"), transform=rect((0.5, 0), pivot=(0.5, 0), pos=(300, 40), size=(600, 56))),
        close_x(size),
    ])
    write("Prefabs/UI/FreshStartWnd", template(root))


def child_stats_window():
    size = (1600, 1060)
    def tile(name, sprite, x, term):
        return obj(name, [], [
            obj("Icon", [image(sprite, raycast=False, preserve=True)], transform=rect(pos=(0, 40), size=(130, 130))),
            obj("Value", text("0", 64, INK, bold=True), transform=rect(pos=(0, -70), size=(300, 90))),
            obj("Label", text(size=34, term=term), transform=rect(pos=(0, -135), size=(330, 50))),
        ], rect((0.5, 1), pivot=(0.5, 1), pos=(x, -170), size=(330, 320)))
    bars, days = [], []
    for i in range(7):
        x = -520 + i * 120
        bars.append(obj(f"Bar{i}", [image("Sprites/UI/tint", [0.24, 0.55, 0.94, 1] if i < 6 else [1, 0.72, 0.15, 1], raycast=False)],
                        transform=rect((0.5, 0), pivot=(0.5, 0), pos=(x, 90), size=(80, 6))))
        days.append(obj(f"Day{i}", text(size=34), transform=rect((0.5, 0), pivot=(0.5, 0), pos=(x, 30), size=(118, 50))))
    root = window_frame("ChildStatsWnd", {
        "type": "ChildStatsWnd", "_panel": "Panel", "_close": "Panel/Close:Button",
        "_today": "Panel/Today/Value:Text", "_week": "Panel/Week/Value:Text", "_all": "Panel/All/Value:Text",
        "_cars": "Panel/Cars/Value:Text", "_time": "Panel/Time:Text",
        "_bars": [f"Panel/Chart/Bar{i}:Image" for i in range(7)], "_days": [f"Panel/Chart/Day{i}:Text" for i in range(7)],
        "_favourite": "Panel/Favourite/Picture:Image", "_barHeight": 260}, size, [
        obj("Title", text(size=64, bold=True, term="statsTitle"), transform=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -40), size=(1100, 100))),
        tile("Today", "Sprites/UI/mark_star", -555, "statsToday"),
        tile("Week", "Sprites/UI/mark_star", -185, "statsWeek"),
        tile("All", "Sprites/UI/mark_ribbon", 185, "statsAll"),
        tile("Cars", "Sprites/UI/btn_afresh_cars", 555, "statsCars"),
        obj("Chart", [], bars + days, rect((0.5, 0), pivot=(0.5, 0), pos=(-200, 20), size=(1100, 420))),
        obj("Time", text("", 44, INK, bold=True), transform=rect((0.5, 0), pivot=(0.5, 0), pos=(-260, 420), size=(700, 64))),
        obj("Favourite", [], [
            obj("Picture", [image(None, raycast=False, preserve=True)], transform=rect(pos=(0, 30), size=(260, 260))),
            obj("Label", text(size=34, term="statsFavourite"), transform=rect(pos=(0, -130), size=(360, 50))),
        ], rect((0.5, 0), pivot=(0.5, 0), pos=(540, 60), size=(360, 380))),
        close_x(size),
    ])
    write("Prefabs/UI/ChildStatsWnd", template(root))


# The daily play-time limits a parent can choose, in minutes (0: none), each with its label's term.
PLAY_TIME_LIMITS = [(0, "playTimeOff"), (15, "playTime15"), (30, "playTime30"), (45, "playTime45"), (60, "playTime60")]


def play_time_row():
    """One line of five badges under a heading."""
    badge_w, badge_h, heading = 250, 116, 70
    pitch = CORNER_ROW_W / len(PLAY_TIME_LIMITS)
    badges = []
    for i, (minutes, term) in enumerate(PLAY_TIME_LIMITS):
        name = f"m{minutes}"
        path = "Panel/Rows/PlayTime/" + name
        badges.append(obj(name, [image("Sprites/UI/button", kind=1), {"type": "Button"}, click_sound(),
                                 {"type": "PlayTimeBadge", "minutes": minutes, "_btn": path + ":Button",
                                  "_image": path + ":Image"}],
                          [obj("Label", text(size=36, term=term), transform=rect((0, 0), (1, 1), size=(-36, -20)))],
                          rect((0.5, 1), pivot=(0.5, 1), pos=(-CORNER_ROW_W / 2 + pitch * (i + 0.5), -heading - 10),
                               size=(badge_w, badge_h))))
    title = obj("Heading", text(size=44, term="playTimeLabel", align=3),
                transform=rect((0, 1), pivot=(0, 1), pos=(40, 0), size=(CORNER_ROW_W - 80, heading)))
    return corner_row("PlayTime", heading + 10 + badge_h, [title] + badges)


def corner_rows():
    rows = [corner_pages_row(), keep_progress_row(), play_time_row(), language_row()]
    return [r for r in rows if r is not None]


def parents_corner_window():
    rows = corner_rows()
    top, gap = 170, 20
    y = 0
    for r in rows:
        r["transform"]["anchoredPosition"] = [0, -y]
        y += r["transform"]["sizeDelta"][1] + gap
    size = (CORNER_W, top + y + 40)
    root = window_frame("ParentsCornerWnd", {"type": "ParentsCornerWnd", "_panel": "Panel", "_close": "Panel/Close:Button"}, size, [
        obj("Title", text(size=72, bold=True, term="parentsTitle"), transform=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -40), size=(1100, 110))),
        obj("Rows", [], rows, rect((0.5, 1), (0.5, 1), pivot=(0.5, 1), pos=(0, -top), size=(CORNER_ROW_W, y))),
        close_x(size),
    ])
    write("Prefabs/UI/ParentsCornerWnd", template(root))


MY_PICTURE_SLOTS = 6
HOLD_DOTS = 8  # light up one by one while the remove button is held


def my_pictures_window():
    """The corner's page of the parents' own pictures: six places for pictures (thumbnail, name,
    state, a remove button that needs a two-second hold), the samples and folder buttons, and
    the drawing guide."""
    size = (1760, 1240)
    cols, slot_w, slot_h = 3, 520, 360
    slots, refs = [], []
    for i in range(MY_PICTURE_SLOTS):
        col, line = i % cols, i // cols
        name = f"Slot{i}"
        path = "Panel/Slots/" + name
        x = (col - (cols - 1) / 2) * (slot_w + 30)
        y = -line * (slot_h + 20)
        refs.append(path + ":MyPictureSlot")
        slots.append(obj(name, [image("Sprites/UI/panel", color=[0.93, 0.95, 1, 1], kind=1, raycast=False),
                                {"type": "MyPictureSlot", "_thumb": path + "/Thumb:Image", "_name": path + "/Name:Text",
                                 "_state": path + "/State:Text", "_remove": path + "/Remove:HoldButton"}], [
            obj("Thumb", [image(None, raycast=False, preserve=True)], transform=rect((0, 1), pivot=(0, 1), pos=(20, -20), size=(200, 200))),
            obj("Name", text(size=34, align=3, bold=True), transform=rect((0, 1), pivot=(0, 1), pos=(235, -24), size=(270, 50))),
            obj("State", text(size=24, align=0), transform=rect((0, 1), pivot=(0, 1), pos=(235, -78), size=(270, 160))),
            obj("Remove", [image("Sprites/UI/button", kind=1),
                           {"type": "HoldButton", "_holdSeconds": 2,
                            "_ring": [f"{path}/Remove/Dot{k}:Image" for k in range(HOLD_DOTS)]}], [
                obj("Label", text(size=32, term="myPicturesRemove"), transform=rect((0, 0), (1, 1), pos=(0, 8), size=(-30, -26))),
            ] + [obj(f"Dot{k}", [image("Sprites/UI/tint", color=[1, 1, 1, 0.55], raycast=False)],
                     transform=rect((0.5, 0), pivot=(0.5, 0), pos=((k - (HOLD_DOTS - 1) / 2) * 40, 10), size=(26, 12)))
                 for k in range(HOLD_DOTS)], rect((0.5, 0), pivot=(0.5, 0), pos=(0, 16), size=(slot_w - 40, 96))),
        ], rect((0.5, 1), pivot=(0.5, 1), pos=(x, y), size=(slot_w, slot_h))))
    grid_h = 2 * slot_h + 20
    root = window_frame("MyPicturesWnd", {"type": "MyPicturesWnd", "_panel": "Panel", "_close": "Panel/Close:Button",
                                          "_samples": "Panel/Samples:Button", "_folder": "Panel/Folder:Button",
                                          "_more": "Panel/More:Text", "_empty": "Panel/Empty:Text", "_slots": refs}, size, [
        obj("Title", text(size=72, bold=True, term="myPicturesPage"), transform=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -40), size=(1100, 110))),
        obj("Slots", [], slots, rect((0.5, 1), pivot=(0.5, 1), pos=(0, -170), size=(1640, grid_h))),
        obj("Empty", text(size=44, term="myPicturesNone"), transform=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -300), size=(1400, 200))),
        obj("More", text(size=44, align=5), transform=rect((1, 1), pivot=(1, 1), pos=(-60, -110), size=(300, 60))),
        obj("Samples", [image("Sprites/UI/button", kind=1), {"type": "Button"}, click_sound()],
            [obj("Label", text(size=40, term="myPicturesSamples"), transform=rect((0, 0), (1, 1), size=(-30, -10)))],
            rect((0.5, 1), pivot=(0.5, 1), pos=(-380, -170 - grid_h - 30), size=(620, 110))),
        obj("Folder", [image("Sprites/UI/button", kind=1), {"type": "Button"}, click_sound()],
            [obj("Label", text(size=40, term="myPicturesFolder"), transform=rect((0, 0), (1, 1), size=(-30, -10)))],
            rect((0.5, 1), pivot=(0.5, 1), pos=(380, -170 - grid_h - 30), size=(620, 110))),
        obj("Guide", text(size=34, term="myPicturesGuide"), transform=rect((0.5, 0), pivot=(0.5, 0), pos=(0, 40), size=(1600, 150))),
        close_x(size),
    ])
    write("Prefabs/UI/MyPicturesWnd", template(root))


def gate_window():
    size = (1100, 860)
    keys = []
    # 1 2 3 4 5 / 6 7 8 9 0, big enough for a grown-up's finger, not an invitation to a child.
    for i, digit in enumerate([1, 2, 3, 4, 5, 6, 7, 8, 9, 0]):
        row, col = divmod(i, 5)
        keys.append(obj(f"Key{digit}", [image("Sprites/UI/key"), {"type": "Button"}, click_sound(),
                                         {"type": "CalculateBtn", "num": digit, "_text": f"Panel/Keys/Key{digit}/Digit:Text",
                                          "_btn": f"Panel/Keys/Key{digit}:Button"}], [
            obj("Digit", text(str(digit), 72, WHITE, bold=True), transform=stretch()),
        ], rect(pos=(-400 + col * 200, 90 - row * 200), size=(170, 170))))
    root = window_frame("CalcualteWnd", {
        "type": "CalcualteWnd", "_expression": "Panel/Expression:Text", "_output": "Panel/Output:Text",
        "_closeBtn": "Panel/Close:Button", "_btns": [f"Panel/Keys/Key{d}:CalculateBtn" for d in [1, 2, 3, 4, 5, 6, 7, 8, 9, 0]],
    }, size, [
        obj("Question", text(size=46, term="gateQuestion"), transform=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -40), size=(900, 80))),
        obj("Expression", text("", 96, INK, bold=True), transform=rect((0.5, 1), pivot=(0.5, 1), pos=(-90, -130), size=(420, 140))),
        obj("Output", text("", 96, [0.2, 0.45, 0.85, 1], 3, bold=True), transform=rect((0.5, 1), pivot=(0, 1), pos=(130, -130), size=(260, 140))),
        obj("Keys", [], keys, rect(pos=(0, -100), size=(1000, 420))),
        close_x(size),
    ])
    write("Prefabs/UI/CalcualteWnd", template(root))


def house_interstitial():
    """The house interstitial: its own overlay canvas at one canvas unit a pixel, so the
    picture can be fitted to the screen in pixels; a dark shade under it takes every tap."""
    root = obj("InterstitialBanner", [
        {"type": "CanvasScaler", "uiScaleMode": 0},
        {"type": "Canvas", "renderMode": 0, "sortingOrder": 1000},
        {"type": "InterstitialBannerController", "waitShowCloseBtn": 2.5, "closeBtn": "Picture/Close",
         "image": "Picture:Image", "_imageBtn": "Picture:Button", "_closeBtn": "Picture/Close:Button",
         "_imagesLocalize": [{"_language": ["ru", "be", "uk"], "img": "Sprites/Ads/interstitial_ru"}],
         "defaultImg": "Sprites/Ads/interstitial_en", "defaultUrlAndroid": HOUSE_INTERSTITIAL_URL,
         "defaultUrlAndroidHMS": HOUSE_INTERSTITIAL_URL, "defaultUrlIOS": HOUSE_INTERSTITIAL_URL},
    ], [
        obj("Shade", [image("Sprites/UI/tint", [0.05, 0.05, 0.12, 0.92])], transform=stretch()),
        obj("Picture", [image("Sprites/Ads/interstitial_en"), {"type": "Button", "transition": 0}], [
            obj("Close", [image("Sprites/UI/btn_x", preserve=True), {"type": "Button"}, click_sound()],
                transform=rect((1, 1), pivot=(1, 1), pos=(-24, -24), size=(180, 180)), active=False),
        ], rect(size=(1600, 1000))),
    ], {"type": "RectTransform"})
    write("Prefabs/Ads/InterstitialBanner", template(root))


def consent_window():
    """The consent window: a canvas of its own (the policy's links find their characters
    through its scaler), a tinted frame with the policy text and Yes and No."""
    size = (1400, 900)
    frame = window_frame("Frame", {"type": "TextLink", "_clicable": "Frame/Panel/Policy:ClickableText"},
                         size, [
        obj("Policy", [{"type": "Text", "text": "", "fontSize": 46, "color": INK, "alignment": 4},
                       {"type": "ClickableText", "_text": "Frame/Panel/Policy:Text", "_canvasScale": ":CanvasScaler"}],
            transform=rect(pos=(0, 110), size=(1200, 520))),
        obj("Yes", [image("Sprites/UI/button", kind=1), {"type": "Button"}, click_sound()], [
            obj("Label", text("Yes", 60, WHITE, bold=True, term="gdprYes"), transform=stretch()),
        ], rect((0.5, 0), pivot=(0.5, 0), pos=(260, 50), size=(400, 160))),
        obj("No", [image("Sprites/UI/button", kind=1, color=[0.75, 0.75, 0.82, 1]), {"type": "Button"}, click_sound()], [
            obj("Label", text("No", 60, WHITE, bold=True, term="gdprNo"), transform=stretch()),
        ], rect((0.5, 0), pivot=(0.5, 0), pos=(-260, 50), size=(400, 160))),
    ])
    root = obj("GDPRWnd", [
        {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1920, 1280], "matchWidthOrHeight": 1},
        {"type": "Canvas", "renderMode": 0, "sortingOrder": 900},
        {"type": "GDPRWnd", "_yesBtn": "Frame/Panel/Yes:Button", "_noBtn": "Frame/Panel/No:Button",
         "_textLink": "Frame:TextLink", "_Policy": "Frame/Panel/Policy:Text"},
    ], [frame], {"type": "RectTransform"})
    write("Prefabs/UI/GDPRWnd", template(root))


def tracking_view():
    """The tracking-request view: a sheet with one button that asks for the permission."""
    root = obj("ATTWndView", [
        {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1920, 1280], "matchWidthOrHeight": 1},
        {"type": "Canvas", "renderMode": 0, "sortingOrder": 900},
        {"type": "ATTWndView", "_requestBtn": "Frame/Panel/Request:Button"},
    ], [obj("Frame", [image("Sprites/UI/tint", TINT)], [
        obj("Panel", [image("Sprites/UI/panel", kind=1)], [
            obj("Request", [image("Sprites/UI/button", kind=1), {"type": "Button"}, click_sound()], [
                obj("Label", text("OK", 60, WHITE, bold=True, term="ok"), transform=stretch()),
            ], rect(pos=(0, 0), size=(400, 160))),
        ], rect(size=(1000, 600))),
    ], stretch())], {"type": "RectTransform"})
    write("Prefabs/UI/ATTWndView", template(root))


def message_window():
    size = (1100, 640)
    root = window_frame("MessageWnd", {"type": "MessageWnd", "_message": "Panel/Message:Text",
                                       "_closeBtn": "Panel/Close:Button", "_okBtn": "Panel/Ok:Button"}, size, [
        obj("Message", text("", 56), transform=rect(pos=(0, 60), size=(900, 300))),
        obj("Ok", [image("Sprites/UI/button", kind=1), {"type": "Button"}, click_sound()], [
            obj("Label", text("OK", 60, WHITE, bold=True, term="ok"), transform=stretch()),
        ], rect((0.5, 0), pivot=(0.5, 0), pos=(0, 50), size=(360, 150))),
        close_x(size),
    ])
    write("Prefabs/UI/MessageWnd", template(root))


DEFAULT_GAMES = [
    ("game_cars", "Cars", "https://play.google.com/store/apps/details?id=by.tarvelo.Tamsolin"),
    ("game_animals", "Animals", "https://play.google.com/store/apps/details?id=by.tarvelo.animals"),
    ("game_balloons", "Balloons", "https://play.google.com/store/apps/details?id=by.tarvelo.balloons"),
]


def more_games_window():
    size = (1500, 860)
    slots = []
    for i, (pic, name, url) in enumerate(DEFAULT_GAMES):
        slots.append(obj(f"Slot{i}", [image(f"Sprites/MoreGames/{pic}", preserve=True), {"type": "Button"}, click_sound(),
                                      {"type": "MoreGameSlot", "_calculatorPref": "Prefabs/UI/CalcualteWnd",
                                       "_btn": f"Panel/Slot{i}:Button", "_urlAndr": url, "_urlAndrHMS": url, "_urlIOS": url,
                                       "_image": f"Panel/Slot{i}:Image", "_textApp": f"Panel/Slot{i}/Name:Text"}], [
            obj("Name", text(name, 52, bold=True), transform=rect((0.5, 0), pivot=(0.5, 1), pos=(0, -14), size=(440, 80))),
        ], rect(pos=(-460 + i * 460, 20), size=(380, 380))))
    root = window_frame("MoreGameWnd", {"type": "MoreGameWnd", "_closeBtn": "Panel/Close:Button",
                                        "_moreGameSlots": [f"Panel/Slot{i}:MoreGameSlot" for i in range(len(DEFAULT_GAMES))]},
                        size, [
        obj("Title", text(size=72, bold=True, term="moreGamesTitle"), transform=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -40), size=(1000, 110))),
    ] + slots + [close_x(size)])
    write("Prefabs/UI/MoreGameWnd", template(root))


def more_games_block():
    """The pack menu's more-games block: the tiles in a small frame; a tap opens the window. It
    hangs just below the cards in the bottom-right corner, 150 above the bottom edge at 16:9,
    where a small child rests a wrist; in a tall window it keeps to that corner."""
    pictures = [obj(f"Img{i}", [image(f"Sprites/MoreGames/{pic}", raycast=False, preserve=True)],
                    transform=rect(pos=(-176 + i * 176, 0), size=(160, 160))) for i, (pic, _, _) in enumerate(DEFAULT_GAMES)]
    return obj("MoreGames", [image("Sprites/UI/panel", kind=1), {"type": "Button"}, click_sound(),
                             {"type": "MoreGameBlock", "_button": "Canvas/MoreGames:Button",
                              "_moreGamePref": "Prefabs/UI/MoreGameWnd",
                              "images": [f"Canvas/MoreGames/Img{i}:Image" for i in range(len(DEFAULT_GAMES))]}],
               pictures, rect((1, 0.5), pivot=(1, 1), pos=(-40, -290), size=(560, 200)))


def rate_prompt():
    return obj("ILikeIt", [image("Sprites/UI/btn_rate", preserve=True), {"type": "Button"}, click_sound(),
                           {"type": "ILikeItBtn", "_btn": "Canvas/ILikeIt:Button", "_calculatePref": "Prefabs/UI/CalcualteWnd"}],
               transform=rect((1, 1), pos=(-110, -110), size=(170, 170)))


# --- menus ---------------------------------------------------------------------------------------

# The expanding canvas at 16:9, where the menus are laid out.
REF_W, REF_H = 1280 * 16 / 9, 1280


def screen_anchor(r, short=None, size=(REF_W, REF_H)):
    """What keeps a decoration or an element where it is at 16:9: the screen's corner, or else
    the edge, nearest its place there (a corner when it is within a quarter of the shorter side
    of both its edges; something wider than half the screen is tied to the top or bottom edge),
    and its offset from that point in shorter sides. `r` is the place at
    16:9 as (pivot x, pivot y, left, bottom, right, top), relative to the screen's centre."""
    cx, cy, x0, y0, x1, y1 = r
    w, h = size
    short = short or min(w, h)
    dl, dr, db, dt = x0 + w / 2, w / 2 - x1, y0 + h / 2, h / 2 - y1
    nx, dx = (0, dl) if dl < dr else (1, dr)
    ny, dy = (0, db) if db < dt else (1, dt)
    # Something wider than half the screen belongs to neither side of it.
    if x1 - x0 > w / 2:
        dx = float("inf")
    if dx < 0.25 * short and dy < 0.25 * short:
        anchor = (nx, ny)
    elif dx <= dy:
        anchor = (nx, 0.5)
    else:
        anchor = (0.5, ny)
    px, py = (anchor[0] - 0.5) * w, (anchor[1] - 0.5) * h
    return {"type": "ScreenAnchor", "anchor": list(anchor), "offset": [round((cx - px) / short, 5), round((cy - py) / short, 5)]}


def ui_anchor(r):
    """The rule above for an element of the canvas, from its authored rectangle."""
    ax, ay = r["anchorMin"]
    px, py = r["pivot"]
    w, h = r["sizeDelta"]
    x, y = r["anchoredPosition"]
    cx, cy = (ax - 0.5) * REF_W + x, (ay - 0.5) * REF_H + y
    x0, y0 = cx - px * w, cy - py * h
    return screen_anchor((cx, cy, x0, y0, x0 + w, y0 + h))


def anchored(o):
    """An element that keeps its place at the screen's nearest corner or edge."""
    o["components"].append(ui_anchor(o["transform"]))
    return o



def menu_button_template(path, size, picture_scale=1.0, stand=False):
    """A card of the carousels: the picture takes its native size, shown `picture_scale` times
    larger; the card's own rectangle, which the carousel lays out, is `size`. A standing picture
    has its bottom on the card's bottom edge (the item menus stand the row on a ground line)."""
    picture = rect((0.5, 0), pivot=(0.5, 0), size=size) if stand else rect(size=size)
    picture["scale"] = [picture_scale, picture_scale, 1]
    root = obj("Btn", [{"type": "Button", "targetGraphic": "Picture:Image"}, click_sound(),
                       {"type": "MenuItemBtn", "_image": "Picture:Image", "_btn": ".:Button"}],
               [obj("Picture", [image(None)], transform=picture)],
               transform=rect(size=size))
    write(path, template(root))


def extra_garage():
    root = obj("Garage", [image("Sprites/UI/extra_garage"), {"type": "Button"}, click_sound(),
                          {"type": "CupBtn", "_btn": ".:Button"}], transform=rect(size=(432, 432)))
    write("Prefabs/UI/ExtraGarage", template(root))


# The arrows stand in this much room at each end of a carousel (170 wide, 35 in from the edge).
CAROUSEL_INSET = 240


def carousel(name, children_refs, stay, offset, arrows):
    # fadingPover 3: a fling glides about a third of a second, and the strip settles on a card
    # in about a second.
    comp = {"type": "UnlimitedScroll", "offsetElements": offset, "defaultSpeed": 0, "fadingPover": 3,
            "stayOnIndex": stay}
    if arrows:
        comp["leftButton"] = "Canvas/Left:Button"
        comp["rightButton"] = "Canvas/Right:Button"
    # A transparent image takes the drags over the band. The band is the visible strip
    # (VisibleStrip sizes it for the window): it stops short of the arrows and of the pack's
    # props, and its mask fades the cards out at its ends rather than cutting them.
    return obj(name, [image(None, [1, 1, 1, 0]), {"type": "RectMask2D"}, comp], [],
               rect(pos=(0, -40), size=(1920 - 2 * CAROUSEL_INSET, 520)))


def visible_strip(bg=None, ground_line=None):
    comp = {"type": "VisibleStrip", "_scroll": "Canvas/Scroll:UnlimitedScroll", "_mask": "Canvas/Scroll:RectMask2D",
            "_arrows": ["Canvas/Left:RectTransform", "Canvas/Right:RectTransform"], "_arrowGap": 40}
    if bg:
        comp["_bg"] = bg
    if ground_line:
        comp["_groundLine"] = ground_line
    return obj("VisibleStrip", [comp])


# The pack menu's backdrop at 16:9 (the camera's view is 22.76 x 12.8 units there): where each
# decoration stands, which the anchoring rule keeps at every other shape. Pictures are made by
# assets/art/pictures/ui/make_pictures.py (menu_pieces); sizes are theirs at scale 1.
VIEW_W, VIEW_H = 12.8 * 16 / 9, 12.8
# Each tree's foot lies just below the lowest point of the row of hills in front of it.
FAR_TREE_FOOT, MID_TREE_FOOT = -5.25, -5.95
MENU_DECOR = [
    # name, sprite, order, (x, y) of the pivot, (width, height), pivot share from the bottom, scale, mirrored
    ("Sun", "sun", -990, (-5.6, 3.9), (3.5, 3.5), 0.5, 1, False),
    ("Rainbow", "rainbow", -985, (0, -0.8), (22, 11.2), 0.5, 1, False),
    ("Cloud0", "cloud", -980, (-10.0, 5.0), (3.0, 1.8), 0.5, 0.9, False),
    ("Cloud1", "cloud", -980, (-2.7, 4.7), (3.0, 1.8), 0.5, 0.75, False),
    ("Cloud2", "cloud", -980, (4.2, 5.0), (3.0, 1.8), 0.5, 1.0, True),
    ("Cloud3", "cloud", -980, (9.8, 4.0), (3.0, 1.8), 0.5, 1.05, True),
    ("Balloons", "balloons", -975, (6.85, 1.85), (1.9, 2.7), 0.5, 1, False),
] + [(f"FarTree{i}", "tree_far", -955, (x, FAR_TREE_FOOT), (1.1, 1.45), 0, k, False)
     for i, (x, k) in enumerate(((-10.6, 1.5), (-9.6, 1.2), (-6.9, 1.3), (6.2, 1.2), (9.9, 1.5), (10.8, 1.2)))] + \
    [(f"MidTree{i}", "tree_mid", -945, (x, MID_TREE_FOOT), (1.1, 1.45), 0, k, False)
     for i, (x, k) in enumerate(((-8.6, 1.3), (-3.6, 0.9), (4.4, 0.95), (9.4, 1.25)))]
# The rows of hills along the bottom, back to front, and their heights.
MENU_ROWS = [("HillsFar", "hills_far", -960, 3.4), ("HillsMid", "hills_mid", -950, 2.3), ("HillsNear", "hills_near", -940, 1.3)]


def menu_backdrop():
    out = [
        # The sky covers the window at every shape; the rest is placed on it.
        obj("Sky", [{"type": "SpriteRenderer", "sprite": "Sprites/Menu/sky", "sortingOrder": -1000},
                    {"type": "CoverScreen", "anchorY": 0.3}], transform=at(scale=1.05)),
    ]
    for name, sprite, order, (x, y), (w, h), pivot_y, k, flip in MENU_DECOR:
        box = (x, y, x - w * k / 2, y - h * k * pivot_y, x + w * k / 2, y + h * k * (1 - pivot_y))
        sr = {"type": "SpriteRenderer", "sprite": "Sprites/Menu/" + sprite, "sortingOrder": order}
        if flip:
            sr["flipX"] = True
        anchor = screen_anchor(box, short=VIEW_H, size=(VIEW_W, VIEW_H))
        anchor["referenceShortSide"] = VIEW_H
        comps = [sr, anchor]
        # In the last minutes of the day's play the sun sinks towards the hills (after the
        # anchor has placed it, so from wherever the window's shape puts it).
        if name == "Sun":
            comps.append({"type": "SunsetSun", "_drop": 2.4})
        out.append(obj(name, comps, transform=at(x, y, scale=k)))
    for name, sprite, order, h in MENU_ROWS:
        out.append(obj(name, [{"type": "SpriteRenderer", "sprite": "Sprites/Menu/" + sprite, "sortingOrder": order,
                               "drawMode": 2, "size": [27, h]},
                              {"type": "ScreenAnchor", "anchor": [0.5, 0], "offset": [0, 0], "referenceShortSide": VIEW_H,
                               "tileAcross": True}], transform=at(0, -VIEW_H / 2)))
    return out


def packs_scene():
    objects = [
        camera([0.55, 0.82, 0.98, 1]),
    ] + menu_backdrop() + [
        canvas("Canvas", [
            banner_area(),
            # Flowers along the bottom that drift with the carousel.
            obj("Drift", [image("Sprites/Menu/drift", raycast=False, kind=2),
                          {"type": "MoveUnlimBg", "_unlimScroll": "Canvas/Scroll:UnlimitedScroll", "_bg": "Canvas/Drift:Image"}],
                transform=rect((0.5, 0), pivot=(0, 0), pos=(-1500, 0), size=(2048, 140))),
            carousel("Scroll", [], True, 90, True),
            button("Left", "Sprites/UI/arrow_left", rect((0, 0.5), pos=(120, -40), size=(170, 170))),
            button("Right", "Sprites/UI/arrow_right", rect((1, 0.5), pos=(-120, -40), size=(170, 170))),
            anchored(button("Settings", "Sprites/UI/btn_settings", rect((0, 1), pos=(110, -110), size=(170, 170)))),
            anchored(more_games_block()),
            anchored(rate_prompt()),
        ], expand=True),
        visible_strip(),
        obj("PacksSceneController", [{"type": "PacksSceneController", "_scroll": "Canvas/Scroll:UnlimitedScroll",
                                      "_menuItemBtnPref": "Prefabs/UI/PackBtn",
                                      "_extraItemToScroll": ["Prefabs/UI/ExtraGarage"],
                                      "_settWndPref": "Prefabs/UI/SettingsWnd",
                                      "_settingBtn": "Canvas/Settings:Button"}]),
        obj("SceneSwitcher", [{"type": "SceneSwitcher"}]),
        # The ad networks' start-up work, one step at a time (only the first of the process runs it).
        obj("OrderActionController", [{"type": "OrderActionController"}]),
        music("Sounds/Music/menus"),
    ]
    write("Scenes/PacksScene", scene(objects))


def items_scene():
    objects = [
        camera([0.55, 0.82, 0.98, 1]),
        canvas("Canvas", [
            # The backdrop keeps its shape: a little taller than the canvas and as wide as the
            # widest screen we plan for (19.5:9), cut at the sides on narrower ones.
            obj("Background", [image(None, raycast=False), {"type": "CoverScreen", "anchorY": 0.2}],
                transform=rect(size=(2835, 1344))),
            banner_area(),
            carousel("Scroll", [], True, 70, False),
            button("Left", "Sprites/UI/arrow_left", rect((0, 0.5), pos=(120, -40), size=(170, 170))),
            button("Right", "Sprites/UI/arrow_right", rect((1, 0.5), pos=(-120, -40), size=(170, 170))),
            anchored(button("Back", "Sprites/UI/btn_back", rect((0, 1), pos=(110, -110), size=(170, 170)))),
            obj("Arrows", [{"type": "UnlimScrollBtn", "_left": "Canvas/Left:Button", "_right": "Canvas/Right:Button",
                            "_scroll": "Canvas/Scroll:UnlimitedScroll", "sec": 1.2}], transform=rect()),
        ], order=0, expand=True),
        obj("GroundLine", [{"type": "GroundLine", "_bg": "Canvas/Background:CoverScreen", "_row": "Canvas/Scroll:RectTransform",
                            "_followers": [], "_feet": 192}]),
        visible_strip("Canvas/Background:CoverScreen", "GroundLine:GroundLine"),
        obj("ItemsSceneController", [{"type": "ItemsSceneController", "_bg": "Canvas/Background:Image",
                                      "_scroll": "Canvas/Scroll:UnlimitedScroll", "_menuItemBtnPref": "Prefabs/UI/ItemBtn",
                                      "_backBtn": "Canvas/Back:Button"}]),
        music("Sounds/Music/menus"),
    ]
    write("Scenes/ItemsScene", scene(objects))


# --- the game scene ------------------------------------------------------------------------------

BALLOON_COLOURS = [
    [0.95, 0.3, 0.3, 1], [1, 0.6, 0.7, 1],    # red balloon: red and pink bits
    [0.3, 0.55, 0.95, 1], [0.55, 0.9, 1, 1],  # blue
    [1, 0.85, 0.25, 1], [1, 0.6, 0.2, 1],     # yellow
    [0.35, 0.8, 0.4, 1], [0.75, 0.95, 0.4, 1],  # green
]


# Drawing orders on the game scene's "Effects" layer: its canvas (buttons, prize bar) at 100, the
# balloons of a stream from BALLOON_ORDER up, their bursts above them, the banner over all of it.
BALLOON_ORDER = 200
BANNER_ORDER = 400


def balloon_template():
    root = obj("Balloon", [
        # Above the game scene's buttons and prize bar (its canvas draws at 100), below the banner.
        {"type": "SpriteRenderer", "sortingLayerName": "Effects", "sortingOrder": BALLOON_ORDER},
        {"type": "Baloon", "_spriteRender": ".:SpriteRenderer", "_particle": "Burst:ParticleSystem",
         "_minSpeed": 0.045, "_maxSpeed": 0.075, "amplitudaMin": 0.004, "amplitudaMax": 0.012,
         "_baloon": "Sounds/balloon_pop", "_radius": 0.9, "_drawnHalfHeight": 6.4},
    ], [obj("Burst", [{"type": "ParticleSystem", "playOnAwake": False, "duration": 0.7, "loop": False,
                        "bursts": [{"time": 0, "count": 26}], "startLifetime": {"min": 0.35, "max": 0.7},
                        "startSpeed": {"min": 2.5, "max": 6}, "startSize": {"min": 0.18, "max": 0.34},
                        "gravity": 5, "endAlpha": 0, "endSize": 0.5, "sprite": "Sprites/Effects/star",
                        "rotationSpeed": 240, "sortingLayerName": "Effects", "sortingOrder": BALLOON_ORDER + 100}])])
    write("Prefabs/Baloon", template(root))


def over_balloons(banner):
    """The banner draws as a group of its own, above the balloons that rise over the buttons."""
    banner["components"].append({"type": "Canvas", "overrideSorting": True, "sortingLayerName": "Effects",
                                 "sortingOrder": BANNER_ORDER})
    return banner


def game_scene():
    boxes = [obj(f"Box{i}", [image("Sprites/UI/prize_box_empty", raycast=False, preserve=True)],
                 transform=rect((0, 0.5), pos=(80 + i * 95, 0), size=(90, 90))) for i in range(5)]
    prize = obj("PrizeBtn", [image("Sprites/UI/prize_frame", kind=1), {"type": "Button"},
                             {"type": "PrizeBtn", "_canOpenPrize": True, "_colorBox": "Sprites/UI/prize_box_full",
                              "_boxs": [f"Canvas/PrizeBtn/Box{i}:Image" for i in range(5)],
                              "_clickZone": "Canvas/PrizeBtn:Button"}],
                boxes + [obj("Cup", [image("Sprites/UI/btn_cup", raycast=False, preserve=True)],
                             transform=rect((1, 0.5), pos=(-70, 0), size=(110, 110)))],
                rect((1, 1), pivot=(1, 1), pos=(-30, -30), size=(640, 130)), active=False)
    objects = [
        camera([0.62, 0.84, 0.97, 1]),
        obj("Background", [{"type": "SpriteRenderer", "sprite": "Sprites/Game/background", "sortingOrder": -1000},
                            {"type": "CoverScreen", "anchorY": 0.1}],
            transform=at(scale=1.05)),
        canvas("Canvas", [
            over_balloons(banner_area()),
            button("Close", "Sprites/UI/btn_close_game", rect((0, 1), pos=(110, -110), size=(170, 170))),
            prize,
            obj("Screenshot", [image("Sprites/UI/btn_camera", preserve=True), {"type": "Button"}, click_sound(),
                               {"type": "ButtonSaveScreenshot"}],
                transform=rect((1, 0), pos=(-110, 110), size=(170, 170)), active=False),
        ], order=100, layer="Effects", expand=True),
        obj("Hand", [{"type": "SpriteRenderer", "sprite": "Sprites/UI/hand", "sortingLayerName": "Effects",
                      "sortingOrder": 500}], transform=at(0, 0, 0)),
        obj("HelpHand", [{"type": "HelpHandController", "_wait": 4, "_hand": "Hand"}]),
        obj("Balloons", [{"type": "BalloonsControler", "count": 8, "deltaSec": 0.35,
                          "_paloonPrefab": "Prefabs/Baloon", "_colorBaloons": BALLOON_COLOURS,
                          "_baloonsSprites": [f"Sprites/Balloons/balloon{i}" for i in range(4)]}]),
        obj("GameSceneController", [{"type": "GameSceneController", "_baloons": "Balloons:BalloonsControler",
                                     "_prizeBtn": "Canvas/PrizeBtn:PrizeBtn", "_closeBtn": "Canvas/Close:Button",
                                     "_finishSound": "Sounds/finish", "_helpHandController": "HelpHand:HelpHandController",
                                     "_banner": "Canvas/Banner:BannerController",
                                     "_screenshotBtn": "Canvas/Screenshot"},
                                    {"type": "PartsInView", "_controller": "GameSceneController:GameSceneController"}]),
        music("Sounds/Music/game"),
    ]
    write("Scenes/GameScene", scene(objects))


PACKS = ["ships", "Sights", "vehicles", "animals", "space", "dinosaurs"]
# Where each pack's items stand on its item-menu backdrop, as a share of its height from the
# bottom (the backdrops are 12.8 units high): boats a little into the sea below the horizon at
# -1.9, landmarks on the river bank at -4.15, vehicles on the road below the kerb at -4.15,
# animals and dinosaurs on the near hills. The space pack floats where it was laid out.
GROUND_LINES = {"ships": (6.4 - 2.6) / 12.8, "Sights": (6.4 - 4.15) / 12.8, "vehicles": (6.4 - 4.75) / 12.8,
                "animals": (6.4 - 3.7) / 12.8, "dinosaurs": (6.4 - 3.7) / 12.8}


# The foreground props painted into each pack's item-menu backdrop, which the items never pass
# over (the row's visible strip ends where they begin): [x, y, width, height] in backdrop
# units, (x, y) the bottom-left corner. The ships' island with its palm and lighthouse, and the
# sail far out on the right.
PROPS = {"ships": [[-11.8, -2.45, 4.45, 3.3], [9.65, -2.2, 1.8, 1.85]]}


def catalogue():
    packs = []
    for p in PACKS:
        pack = {"nameID": p, "_itemsIconsAtlas": p, "_bgName": p, "_items": [{"name": str(i)} for i in range(6)]}
        if p in GROUND_LINES:
            pack["_groundLine"] = round(GROUND_LINES[p], 4)
        if p in PROPS:
            pack["_props"] = PROPS[p]
        packs.append(pack)
    doc = {"$type": "Data", "_packIcoFolder": "Sprites/PacksIcons", "_carData": "CarsData", "_packDatas": packs}
    write("Data", doc)


# --- the goodbye ---------------------------------------------------------------------------------
# When the day's play time is up: a full-screen window of its own (an overlay canvas over every
# scene and its windows) with a sunset over the meadow, a little garage whose bay a car of the
# child's garage drives into to sleep, and the grown-up button to the gate. The sky takes every
# tap. GoodbyeWnd moves the sun, the dusk, the stars and the car.

def goodbye_window():
    def art(name, sprite, transform, color=None, raycast=False):
        return obj(name, [image(sprite, color, raycast=raycast)], transform=transform)

    def choice_button(name, term, y):
        return obj(name, [image("Sprites/UI/button", kind=1), {"type": "Button"}, click_sound()], [
            obj("Label", text(size=58, color=WHITE, bold=True, term=term), transform=rect((0, 0), (1, 1), size=(-40, -10))),
        ], rect(pos=(0, y), size=(860, 150)))

    garage = obj("Garage", [], [
        art("Back", "Sprites/Goodbye/garage_back", stretch()),
        # The car's template is drawn 1200 x 635; in the bay it stands at a little over a quarter.
        obj("Bay", [], transform=dict(rect(pos=(0, -62), size=(1200, 635)), scale=[0.28, 0.28, 1])),
        art("Front", "Sprites/Goodbye/garage_front", stretch()),
        art("Sleep", "Sprites/Goodbye/sleep", rect(pos=(150, 95), size=(140, 140))),
    ], rect((0.68, 0), pivot=(0.5, 0), pos=(0, 70), size=(600, 490)))
    choice = obj("Choice", [image("Sprites/UI/tint", TINT)], [
        obj("Panel", [image("Sprites/UI/panel", kind=1), {"type": "FitInParent", "margin": 60}], [
            choice_button("More", "playTimeMore", 95),
            choice_button("End", "playTimeEnd", -125),
            close_x((1100, 600)),
        ], rect(size=(1100, 600))),
    ], stretch())
    root = obj("GoodbyeWnd", [
        # The whole reference fits any window (turned on its side in a tall one), so the garage
        # and the grown-up button are never cut.
        {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1920, 1280], "matchWidthOrHeight": 1,
         "screenMatchMode": 1, "turnForPortrait": True},
        # Over every scene and window; under the consent window, which comes first.
        {"type": "Canvas", "renderMode": 0, "sortingOrder": 800},
        {"type": "GoodbyeWnd", "_sun": "Sun", "_stars": "Stars:Image", "_dusk": "Dusk:Image", "_carBay": "Garage/Bay",
         "_sleep": "Garage/Sleep", "_grownUpBtn": "GrownUp:Button", "_choice": "Choice",
         "_moreBtn": "Choice/Panel/More:Button", "_endBtn": "Choice/Panel/End:Button",
         "_choiceClose": "Choice/Panel/Close:Button", "_calculatePref": "Prefabs/UI/CalcualteWnd",
         "_lullaby": "Sounds/Music/lullaby"},
    ], [
        art("Sky", "Sprites/Goodbye/sky", stretch(), raycast=True),
        art("Stars", "Sprites/Goodbye/stars", rect((0.5, 1), pivot=(0.5, 1), size=(3600, 620)), color=[1, 1, 1, 0]),
        art("Sun", "Sprites/Goodbye/sun", rect((0.34, 0), pos=(0, 800), size=(400, 400))),
        # Wider than any window; its lower edge a little under the window's.
        art("Meadow", "Sprites/Goodbye/meadow", rect((0.5, 0), pivot=(0.5, 0), pos=(0, -10), size=(3630, 480))),
        garage,
        obj("Dusk", [image(None, [0.14, 0.09, 0.36, 0], raycast=False)], transform=stretch()),
        button("GrownUp", "Sprites/UI/btn_settings", rect((1, 1), pos=(-110, -110), size=(170, 170))),
        choice,
    ], {"type": "RectTransform"})
    write("Prefabs/UI/GoodbyeWnd", template(root))


def main():
    catalogue()
    settings_window()
    parents_corner_window()
    fresh_start_window()
    child_stats_window()
    my_pictures_window()
    gate_window()
    message_window()
    more_games_window()
    house_interstitial()
    consent_window()
    tracking_view()
    goodbye_window()
    # Pack cards are drawn 320 pixels wide and shown larger, big enough for a small finger.
    menu_button_template("Prefabs/UI/PackBtn", (440, 440), 1.35)
    menu_button_template("Prefabs/UI/ItemBtn", (384, 384), stand=True)
    extra_garage()
    packs_scene()
    items_scene()
    balloon_template()
    game_scene()


if __name__ == "__main__":
    main()

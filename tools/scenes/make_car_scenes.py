#!/usr/bin/env python3
"""Writes the prize scene, the garage and their templates and animations into assets/Resources,
with the building blocks of make_scenes.py. Run it after changing it and commit its output:

    python3 tools/scenes/make_car_scenes.py

The interface is laid out on a 1920 x 1280 canvas that always holds the whole reference (turned
on its side on a tall window, where two cars still fit side by side on a 1280-wide page),
anchored to the screen's edges and middle; the backdrops grow to cover any window.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_scenes as ms  # noqa: E402
from make_scenes import obj, rect, stretch, image, button, canvas, camera, music, banner_area, write, template, scene  # noqa: E402

WRAPS = 4
CAR_W, CAR_H = 1200, 635  # a car template's rectangle at full size
# Where the garage backdrop (27 x 12.8 units, shown 1.05 times larger) has its shelf's top and its
# floor's edge: shares of its height from the bottom, and canvas heights at the reference shape.
SHELF_LINE, FLOOR_LINE = (0.95 + 6.4) / 12.8, (-2.2 + 6.4) / 12.8
SHELF_Y, FLOOR_Y = 0.95 * 1.05 * 100, -2.2 * 1.05 * 100
# The bunting across the top of the garage backdrop (make_prize.py): from its string at the edges
# down to the tips of the lowest flags, as shares of the backdrop's height from its top.
BUNTING_TOP, BUNTING_BOTTOM = round((6.4 - 5.05) / 12.8, 4), round((6.4 - 3.8) / 12.8, 4)
# The gift's pictures are shown at two canvas units a pixel.
G = 2


def clip(length, curves, events=()):
    return {"length": length, "curves": curves, "events": list(events)}


def curve(path, prop, keys):
    return {"path": path, "property": prop, "keys": keys}


def event(time, name):
    return {"time": time, "function": "stateAnimation", "argument": name}


def gift_animations():
    fly = clip(1.0, [curve("", "position.y", [[0, 1300], [0.62, -30], [0.8, 18], [0.92, -6], [1.0, 0]]),
                     curve("", "scale.y", [[0, 1], [0.62, 0.86], [0.8, 1.06], [1.0, 1]]),
                     curve("", "scale.x", [[0, 1], [0.62, 1.12], [0.8, 0.96], [1.0, 1]])])
    # Frozen at speed 0 while the child tears: each tap shows the next still, a little turned.
    # Still k (at k / 4) shows the paper of the pieces not yet torn; the first piece is the top
    # layer, which the first tap takes away.
    tear = clip(1.0, [curve("", "rotation", [[0, 0], [0.25, -3], [0.5, 3], [0.75, -2], [1.0, 0]]),
                      curve("", "scale.x", [[0, 1], [0.25, 1.03], [0.5, 1.0], [0.75, 1.03], [1.0, 1]])]
                + [curve(f"Paper{i}", "active", [[0, 1], [i / WRAPS, 0]]) for i in range(1, WRAPS)],
                [event(0.001, "startFrameAnim")])
    idle = clip(1.2, [curve("", "scale.y", [[0, 1], [0.6, 1.04], [1.2, 1]]),
                      curve("", "scale.x", [[0, 1], [0.6, 0.98], [1.2, 1]])])
    knock = clip(0.4, [curve("", "rotation", [[0, 0], [0.1, -8], [0.2, 8], [0.3, -5], [0.4, 0]]),
                       curve("Knock", "active", [[0, 1], [0.35, 0]])])
    opening = clip(2.0, [curve("Lid", "position.y", [[0, 130], [0.5, 760]]),
                         curve("Lid", "rotation", [[0, 0], [0.5, 28]]),
                         curve("Lid", "alpha", [[0.3, 1], [0.55, 0]]),
                         curve("Box", "scale.x", [[0.35, 1], [0.9, 0]]),
                         curve("Box", "scale.y", [[0.35, 1], [0.9, 0]]),
                         curve("CarContent", "scale.x", [[0, 0], [0.3, 0], [1.0, 1.08], [1.25, 1]]),
                         curve("CarContent", "scale.y", [[0, 0], [0.3, 0], [1.0, 1.08], [1.25, 1]]),
                         curve("CarContent", "position.y", [[0.3, -40], [1.0, -160], [1.25, -140]]),
                         curve("CarContent", "position.x", [[0.3, 0], [1.25, 0], [1.9, 60]])],
                    [event(0.3, "OpenPrize"), event(1.95, "endOpen")])
    write("Animations/Prize/Gift", {
        "$type": "AnimatorController", "defaultState": "fly",
        "states": [{"name": "fly", "clipData": fly}, {"name": "tear", "clipData": tear},
                   {"name": "idle", "clipData": idle, "loop": True}, {"name": "knock", "clipData": knock},
                   {"name": "open", "clipData": opening}],
        "transitions": [{"from": "fly", "to": "tear", "exitTime": 1}, {"from": "tear", "to": "idle", "exitTime": 1},
                        {"from": "idle", "to": "knock", "trigger": "tryOpen"}, {"from": "knock", "to": "idle", "exitTime": 1},
                        {"from": "idle", "to": "open", "trigger": "ShowCar"}, {"from": "knock", "to": "open", "trigger": "ShowCar"}]})
    # The hint hand taps the gift, over and over.
    write("Animations/Prize/Hand", {
        "$type": "AnimatorController", "defaultState": "tap",
        "states": [{"name": "tap", "loop": True, "clipData": clip(1.0, [
            curve("", "position.x", [[0, 200], [0.4, 150], [0.55, 150], [1.0, 200]]),
            curve("", "position.y", [[0, -160], [0.4, -110], [0.55, -110], [1.0, -160]]),
            curve("", "scale.x", [[0, 1], [0.4, 0.92], [0.55, 0.92], [1.0, 1]]),
            curve("", "scale.y", [[0, 1], [0.4, 0.92], [0.55, 0.92], [1.0, 1]])])}]})
    for i, (x, y) in enumerate(wrap_places()):
        dx, dy = (-1 if x < 0 else 1) * 420, (1 if y > 0 else -1) * 260 + 220
        write(f"Animations/Prize/Wrap{i}", {
            "$type": "AnimatorController", "defaultState": "tear",
            "states": [{"name": "tear", "clipData": clip(0.7, [
                curve("", "position.x", [[0, x], [0.7, x + dx]]),
                curve("", "position.y", [[0, y], [0.25, y + dy * 0.7], [0.7, y + dy - 500]]),
                curve("", "rotation", [[0, 0], [0.7, 160 if x > 0 else -160]]),
                curve("", "alpha", [[0.35, 1], [0.7, 0]]),
                curve("", "active", [[0, 1], [0.69, 0]])])}]})


def wrap_places():
    return [(-155, 155), (155, 155), (-155, -155), (155, -155)]


def prize_scene():
    gift_children = [
        obj("Box", [image("Sprites/Prize/box", raycast=False)], transform=rect(pos=(0, 0), size=(280 * G, 280 * G))),
        obj("Lid", [image("Sprites/Prize/lid", raycast=False)], transform=rect(pos=(0, 130), size=(330 * G, 160 * G))),
        # In front of the box, so the car grows out of it.
        obj("CarContent", [], transform=dict(rect(pos=(0, -40), size=(CAR_W, CAR_H)), scale=[0, 0, 1])),
    ]
    places = wrap_places()
    for i in range(1, WRAPS):
        gift_children.append(obj(f"Paper{i}", [image(f"Sprites/Prize/wrap{i}", raycast=False)],
                                 transform=rect(pos=places[i], size=(180 * G, 180 * G))))
    gift_children.append(obj("Top", [image("Sprites/Prize/wrap0", raycast=False)],
                             [obj("Bow", [image("Sprites/Prize/bow", raycast=False)],
                                  transform=rect(pos=(155, 175), size=(320 * G, 220 * G)))],
                             rect(pos=places[0], size=(180 * G, 180 * G))))
    # The torn pieces that fly away, one a tap.
    for i, (x, y) in enumerate(places):
        gift_children.append(obj(f"Wrap{i}", [image(f"Sprites/Prize/wrap{i}", raycast=False),
                                             {"type": "Animator", "controller": f"Animations/Prize/Wrap{i}"}],
                                 transform=rect(pos=(x, y), size=(180 * G, 180 * G))))
    gift_children.append(obj("Knock", [{"type": "PlaySoundEnableDisable", "_enable": "Sounds/knock"}], active=False))
    gift = obj("Gift", [{"type": "Animator", "controller": "Animations/Prize/Gift"}, {"type": "EndAnimationListerner"}],
               gift_children, rect(pos=(0, -60), size=(700, 700)))
    tap = obj("Tap", [image("Sprites/UI/tint", [1, 1, 1, 0]), {"type": "Button", "transition": 0}],
              transform=rect(pos=(0, -40), size=(900, 1000)))
    hand = obj("Hand", [image("Sprites/UI/hand", raycast=False),
                        {"type": "Animator", "controller": "Animations/Prize/Hand"}],
               transform=rect(pos=(200, -160), pivot=(0.406, 0.84), size=(300, 340)))
    block = obj("BlockPane", [image("Sprites/UI/tint", [1, 1, 1, 0])], transform=stretch(), active=False)
    objects = [
        camera([0.98, 0.86, 0.55, 1]),
        obj("Background", [{"type": "SpriteRenderer", "sprite": "Sprites/Menu/background", "sortingOrder": -1000},
                            {"type": "CoverScreen", "anchorY": 0.3}],
            transform=ms.at(scale=1.05)),
        canvas("Canvas", [
            banner_area(),
            gift, tap, hand,
            button("Close", "Sprites/UI/btn_x", rect((0, 1), pos=(110, -110), size=(170, 170))),
            block,
        ], expand=True),
        obj("PrizeSceneController", [{
            "type": "PrizeSceneController", "_main": "Canvas/Tap:Button", "_closeBtn": "Canvas/Close:Button",
            "pices": [f"Canvas/Gift/Wrap{i}:Animator" for i in range(WRAPS)],
            "_mainAnimator": "Canvas/Gift:Animator", "_topImg": "Canvas/Gift/Top:Image",
            "_blockPane": "Canvas/BlockPane:Image", "_enadFlyAnim": "Canvas/Gift:EndAnimationListerner",
            "_flyPrize": "Canvas/Gift/Box:Image", "openClick": 2, "_carContent": "Canvas/Gift/CarContent:RectTransform",
            "_prizeSound": "Sounds/prize", "_prizeSoundPlayerWin": "Sounds/win", "_paper": "Sounds/paper_tear",
            "secShowCar": 4, "_showCarSound": "Sounds/finish", "_waitHandHelp": 10, "_handHelp": "Canvas/Hand"}]),
        music("Sounds/Music/garage"),
    ]
    write("Scenes/PrizeScene", scene(objects))


def car_button_template():
    root = obj("CarBtn", [image("Sprites/UI/tint", [1, 1, 1, 0]), {"type": "Button", "transition": 0},
                          {"type": "CarBtn", "_rect": ":RectTransform", "_button": ":Button"}],
               transform=rect((0, 0.5), pos=(0, 0), size=(CAR_W, CAR_H)))
    write("Prefabs/UI/CarBtn", template(root))


def car_scene():
    # Rows across the content, standing on the backdrop's shelf and floor.
    lines = [obj("TopLine", [], transform=rect((0, 0.5), (1, 0.5), pivot=(0, 0.5), pos=(0, 230), size=(0, 400))),
             obj("BottomLine", [], transform=rect((0, 0.5), (1, 0.5), pivot=(0, 0.5), pos=(0, -250), size=(0, 400)))]
    content = obj("Content", [], lines, rect((0, 0), (0, 1), pivot=(0, 0.5), size=(1920, 0)))
    scroll = obj("Scroll", [image("Sprites/UI/tint", [1, 1, 1, 0]),
                            {"type": "ScrollRect", "content": "Canvas/Scroll/Content:RectTransform", "horizontal": True,
                             "vertical": False, "movementType": 1, "inertia": True, "decelerationRate": 0.135},
                            {"type": "ScrollCars", "_scroll": "Canvas/Scroll:ScrollRect", "_minVelocity": 100,
                             "_secMoveToPos": 1}],
                 [content], stretch())
    track = obj("Track", [image("Sprites/UI/tint", [0.17, 0.13, 0.25, 0.3], raycast=False)],
                [obj("Thumb", [image("Sprites/UI/tint", [1, 0.5, 0.15, 1], raycast=False)],
                     transform=rect((0, 0.5), pivot=(0, 0.5), size=(640, 22)))],
                rect((0.5, 0), pivot=(0, 0.5), pos=(-320, 60), size=(640, 22)))
    tint = obj("Tint", [image("Sprites/UI/tint", [0.08, 0.1, 0.2, 0]), {"type": "Button", "transition": 0}],
               transform=stretch())
    other = obj("OtherGame", [image("Sprites/UI/btn_other_eng", preserve=True), {"type": "Button"}, ms.click_sound(),
                              {"type": "PlayOtherGameBtn", "_button": "Canvas/OtherGame:Button",
                               "_imgBtn": "Canvas/OtherGame:Image", "_rusImg": "Sprites/UI/btn_other_rus",
                               "_engImg": "Sprites/UI/btn_other_eng",
                               "_androidAppUrl": "https://play.google.com/store/apps/details?id=by.tarvelo.Tamsolin",
                               "_huaweiAppUrl": "", "_iosAppUrl": ""}],
                transform=rect((0.5, 0), pos=(0, 200), size=(220, 220)))
    camera_btn = obj("Camera", [image("Sprites/UI/btn_camera", preserve=True), {"type": "Button"}, ms.click_sound(),
                                {"type": "ButtonSaveScreenshot"}],
                     transform=rect((1, 0), pos=(-110, 410), size=(170, 170)))
    fill = obj("Fill", [image("Sprites/UI/button", [0.3, 0.78, 0.4, 1], kind=1, raycast=False)],
               transform=rect((0.5, 0), pivot=(0.5, 0), pos=(0, 8), size=(84, 584)))
    # The bar fills upwards; turned a quarter, it fills from left to right under a turning wheel.
    bar = obj("Bar", [image("Sprites/UI/button", [1, 1, 1, 1], kind=1, raycast=False)], [fill],
              dict(rect(pos=(0, -140), size=(100, 600)), rotation=-90))
    cover = obj("Loading", [image("Sprites/UI/tint", [0.99, 0.91, 0.72, 1]),
                            {"type": "ProgressPane", "_mask": "Canvas/Loading/Bar/Fill:RectTransform"}],
                [bar,
                 obj("Wheel", [image("Sprites/Cars/Wheels/wheel01", raycast=False, preserve=True),
                               {"type": "WheelAnim", "sec": 1, "_from": 360, "_to": 0}],
                     transform=rect(pos=(0, 120), size=(300, 300)))],
                stretch())
    empty = obj("EmptyGarage", [image("Sprites/Prize/empty_garage", raycast=False, preserve=True)],
                transform=rect(pos=(0, 0), size=(960, 690)), active=False)
    objects = [
        camera([0.62, 0.84, 0.97, 1]),
        obj("Background", [{"type": "SpriteRenderer", "sprite": "Sprites/Garage/background", "sortingOrder": -1000},
                            {"type": "CoverScreen", "anchorY": 0.45}],
            transform=ms.at(scale=1.05)),
        canvas("Canvas", [
            banner_area(),
            empty,
            scroll,
            track,
            button("Left", "Sprites/UI/arrow_left", rect((0, 0.5), pos=(110, 0), size=(170, 170))),
            button("Right", "Sprites/UI/arrow_right", rect((1, 0.5), pos=(-110, 0), size=(170, 170))),
            # Clear of the bottom edge, where a small child rests a wrist.
            button("Play", "Sprites/UI/btn_play", rect((1, 0), pos=(-110, 200), size=(190, 190))),
            # In the top corner, or just below the bunting where the backdrop brings it that low,
            # and then beside the first car.
            button("Close", "Sprites/UI/btn_x", rect((0, 1), pos=(95, -110), size=(170, 170)),
                   extra=[{"type": "ClearOfBand", "_backdrop": "Background:SpriteRenderer", "_bandTop": BUNTING_TOP,
                           "_bandBottom": BUNTING_BOTTOM, "_margin": 16}]),
            tint,
            obj("CarPosition", [], transform=rect(pos=(0, 90), size=(10, 10))),
            other,
            camera_btn,
            cover,
        ], order=0, expand=True),
        obj("CarSceneController", [
            {"type": "CarSceneController", "_topLine": "Canvas/Scroll/Content/TopLine:RectTransform",
             "_bottomLine": "Canvas/Scroll/Content/BottomLine:RectTransform", "_progressPane": "Canvas/Loading:ProgressPane",
             "_minSecLoad": 2, "_close": "Canvas/Close:Button", "_pageController": "CarSceneController:PageController",
             "_carBtnPref": "Prefabs/UI/CarBtn", "_scrollCar": "Canvas/Scroll:ScrollCars",
             "_emptyGarage": "Canvas/EmptyGarage", "_bg": "Background:SpriteRenderer",
             # The shelf's top and the floor's edge of the backdrop (make_prize.py); at 16:9 the rows
             # stand where they were authored.
             "_shelfLine": SHELF_LINE, "_shelfOffset": round(230 - SHELF_Y, 2), "_floorLine": FLOOR_LINE, "_floorOffset": round(-250 - FLOOR_Y, 2)},
            {"type": "PageController", "_leftBtn": "Canvas/Left:Button", "_rightBtn": "Canvas/Right:Button",
             "_playBtn": "Canvas/Play:Button", "_scrollBar": "Canvas/Track/Thumb:Image",
             "_lines": ["Canvas/Scroll/Content:RectTransform"], "_progressBar": "Canvas/Track:RectTransform",
             "_scrollCars": "Canvas/Scroll:ScrollCars", "sec": 0.45},
            {"type": "MoveCarAnim", "_tint": "Canvas/Tint:Image", "_tintBtn": "Canvas/Tint:Button", "sec": 0.5,
             "alphaTint": 0.6, "_carPosition": "Canvas/CarPosition:RectTransform", "_beep": "Sounds/beep",
             "_showBtn": "Canvas/OtherGame:PlayOtherGameBtn"}]),
        music("Sounds/Music/garage"),
    ]
    write("Scenes/CarScene", scene(objects))


def main():
    gift_animations()
    prize_scene()
    car_button_template()
    car_scene()


if __name__ == "__main__":
    main()

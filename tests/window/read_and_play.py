"""Reads the running game through AT-SPI and plays it by Press actions alone.

Expects CLIENT_X and CLIENT_Y, the screen position of the window's client
area, to check that objects stand where they are drawn. Waits are generous:
the bus and the program share a slow machine with other work.
"""

import os
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Debian 12's bindings mark as deprecated the only action calls its library has.
warnings.filterwarnings("ignore", category=DeprecationWarning)

TITLE = "Frostvale : Flurrybash"
CLIENT_X = int(os.environ["CLIENT_X"])
CLIENT_Y = int(os.environ["CLIENT_Y"])
STORY_FIRST_LINE = "Frostvale has been infested with parasites: Hippies!"
ZONE_OF_HIPPIE = {
    "Hippie at the lower left": "Lower left",
    "Hippie at the upper left": "Upper left",
    "Hippie in the middle": "Middle",
}


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, probe, seconds, required=True):
    deadline = time.monotonic() + seconds
    while True:
        try:
            found = probe()
        except GLib.Error:
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            if required:
                fail(f"{what}: not within {seconds} s")
            return None
        time.sleep(0.05)


def game_window():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        for j in range(app.get_child_count()):
            window = app.get_child_at_index(j)
            if window is not None and window.get_name() == TITLE:
                # Every read below asks the program itself, never a copy.
                app.set_cache_mask(Atspi.Cache.NONE)
                return window
    return None


def children(window):
    window.clear_cache()
    return [window.get_child_at_index(i) for i in range(window.get_child_count())]


def showing(obj):
    return obj.get_state_set().contains(Atspi.StateType.SHOWING)


def enabled(obj):
    return obj.get_state_set().contains(Atspi.StateType.ENABLED)


def named(window, name, role):
    found = [c for c in children(window) if c.get_role() == role and c.get_name() == name]
    return found[0] if len(found) == 1 else None


def showing_named(window, name, role):
    obj = named(window, name, role)
    return obj if obj is not None and showing(obj) else None


def text_at(window, x, y):
    """The showing text whose box starts at client point (x, y)."""
    for c in children(window):
        if c.get_role() != Atspi.Role.LABEL or not showing(c):
            continue
        box = c.get_extents(Atspi.CoordType.SCREEN)
        if (box.x, box.y) == (CLIENT_X + x, CLIENT_Y + y):
            return c
    return None


def press(obj):
    names = [Atspi.Action.get_action_name(obj, i).lower() for i in range(Atspi.Action.get_n_actions(obj))]
    if "press" not in names:
        fail(f"{obj.get_name()} offers {names}, no Press")
    Atspi.Action.do_action(obj, names.index("press"))


def check_title_screen(window):
    for name, x, y in (("START!", 56, 456), ("EXIT", 232, 456), ("HIGHSCORES", 360, 456)):
        button = wait_for(f"push button {name}", lambda n=name: showing_named(window, n, Atspi.Role.PUSH_BUTTON), 20)
        box = button.get_extents(Atspi.CoordType.SCREEN)
        if (box.x, box.y) != (CLIENT_X + x, CLIENT_Y + y) or box.width < 20 or box.height != 40:
            fail(f"{name} is at {box.x},{box.y} {box.width}x{box.height}; drawn at "
                 f"{CLIENT_X + x},{CLIENT_Y + y} and 40 high")
    story = [c for c in children(window)
             if c.get_role() == Atspi.Role.LABEL and c.get_name().startswith(STORY_FIRST_LINE)]
    if len(story) != 1 or not showing(story[0]):
        fail("the story cannot be read")
    lines = story[0].get_name().split("\n")
    if len(lines) != 5 or lines[-1] != "save the town!":
        fail(f"the story reads {lines}")
    print("title screen: START!, EXIT and HIGHSCORES where drawn; the story in five lines")


def hit_a_hippie(window):
    """Presses the zone of the first hippie seen up; returns the score then read."""
    for _ in range(5):
        hippie = wait_for("a hippie up", lambda: next(
            (c for c in children(window) if c.get_name() in ZONE_OF_HIPPIE and showing(c)), None), 30)
        zone = named(window, ZONE_OF_HIPPIE[hippie.get_name()], Atspi.Role.PUSH_BUTTON)
        if zone is None or not enabled(zone):
            continue
        press(zone)
        score = wait_for("the score after the hit", lambda: (
            lambda s: s if s is not None and s.get_name() != "000" else None)(text_at(window, 512, 33)), 3,
            required=False)
        if score is not None:
            return zone.get_name(), score.get_name()
    fail("no press on a hit zone scored in five hippies")


def main():
    window = wait_for("the game's window on the accessibility bus", game_window, 30)
    check_title_screen(window)

    press(named(window, "START!", Atspi.Role.PUSH_BUTTON))
    wait_for("the player-select heading", lambda: showing_named(window, "SELECT YOUR PLAYER", Atspi.Role.LABEL), 10)
    card = wait_for("the cp card", lambda: showing_named(window, "cp", Atspi.Role.PUSH_BUTTON), 10)
    if showing_named(window, "START!", Atspi.Role.PUSH_BUTTON):
        fail("START! still showing on the player-select screen")
    press(card)
    print("pressed START! and the cp card")

    score = wait_for("the score text", lambda: text_at(window, 512, 33), 15)
    snowballs = wait_for("the snowball text", lambda: text_at(window, 80, 33), 15)
    if (score.get_name(), snowballs.get_name()) != ("000", "100"):
        fail(f"score {score.get_name()!r} and snowballs {snowballs.get_name()!r} at the start")
    print("during play: score 000, snowballs 100")

    zone, new_score = hit_a_hippie(window)
    if new_score != "010":
        fail(f"the score reads {new_score!r} after one hit")
    snowballs = wait_for("the snowball text", lambda: text_at(window, 80, 33), 5).get_name()
    if snowballs != "99":
        fail(f"the snowball text reads {snowballs!r} after one throw")
    print(f"pressed the hit zone {zone}: score {new_score}, snowballs {snowballs}")


main()

"""Plays the game by keys alone, listening to Orca.

Reads what Orca says from the file in SPEECH (one utterance a line, after its
time in seconds) and answers with real keys through xdotool, as a player who
hears the screen would: HIGHSCORES, START!, Tab to cp, every hippie of round
one thrown at with Return as soon as its spot is heard, the first of round two
by its number key, a name, SAVE SCORE by Return twice.
Checks every sentence of the README's "Screen readers" section on the way.
Waits are generous, for a shared slow machine; only the spot's own speed is
measured, from the focus event on the accessibility bus to the utterance,
because a hippie of round one is up for 1.8 s.
"""

import os
import re
import statistics
import subprocess
import sys
import threading
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

warnings.filterwarnings("ignore", category=DeprecationWarning)

SPEECH = os.environ["SPEECH"]
SPOTS = ("Lower left", "Upper left", "Middle")
# The first game after start shows round one's hippies at these spots.
ROUND_ONE = ("Lower left", "Lower left", "Middle", "Lower left", "Lower left",
             "Middle", "Lower left", "Lower left", "Upper left", "Upper left")
# How soon Orca says a spot, from the moment its hippie comes up: most spots
# (the median) within this, which shows how quickly the game answers Orca's
# questions; and every spot within a second, which leaves a player most of
# the 1.8 s the hippie stays up. One late spot is the shared machine's doing.
USUALLY_SPOKEN_WITHIN_S = int(os.environ.get("SPOT_SPOKEN_WITHIN_MS", "300")) / 1000
ALWAYS_SPOKEN_WITHIN_S = 1.0
# Orca 43 (Debian 12) says "push button", Orca 48 (Debian 13) "button".
BUTTON = " (?:push )?button"
SPOT_SPOKEN = "^(Lower left|Upper left|Middle)" + BUTTON
# The score file holds this line before the game; it heads the table.
TABLE_FIRST_LINE = r"Bob\s+-\s+300"


class FocusWatch:
    """When the game moved its focus to each spot, as the accessibility bus
    delivered it: the moment its hippie came up, on the clock the speech file
    uses, to measure Orca against."""

    def __init__(self):
        self.times = []
        self._lock = threading.Lock()
        self._listener = Atspi.EventListener.new(self._heard)
        self._listener.register("object:state-changed:focused")
        threading.Thread(target=Atspi.event_main, daemon=True).start()

    def _heard(self, event):
        now = time.time()
        try:
            if event.detail1 and event.source.get_name() in SPOTS:
                with self._lock:
                    self.times.append(now)
        except Exception:  # a source gone by now tells nothing
            pass

    def spot(self, index, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            with self._lock:
                if len(self.times) > index:
                    return self.times[index]
            time.sleep(0.01)
        fail(f"the bus never told of the focus on hippie {index}'s spot")


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


class Speech:
    """The utterances so far; `seen` marks how far the test has listened."""

    def __init__(self):
        self.seen = 0

    @staticmethod
    def lines():
        with open(SPEECH, encoding="utf-8", errors="replace") as f:
            raw = f.read().splitlines()
        spoken = []
        for line in raw:
            stamp, _, text = line.partition(" ")
            # Orca speaks SSML; only the words count here.
            text = re.sub(r"<[^>]*>", "", text).strip()
            try:
                stamp = float(stamp)
            except ValueError:
                continue
            # Orca 43 says "notification" and the notice's text in one
            # utterance, Orca 48 in two: they are taken as one here.
            if spoken and spoken[-1][1] == "notification":
                spoken[-1] = (spoken[-1][0], "notification " + text)
            else:
                spoken.append((stamp, text))
        return spoken

    def wait_for(self, what, pattern, seconds):
        """The first utterance after those heard so far that matches."""
        deadline = time.monotonic() + seconds
        while True:
            spoken = self.lines()
            for i in range(self.seen, len(spoken)):
                if re.search(pattern, spoken[i][1]):
                    self.seen = i + 1
                    return spoken[i]
            if time.monotonic() > deadline:
                fail(f"Orca did not say {what} within {seconds} s; it said: "
                     + " | ".join(t for _, t in spoken[self.seen:]))
            time.sleep(0.01)

    def wait_for_each(self, expected, seconds):
        """Utterances after those heard so far that match each (what, pattern)
        of `expected`, in any order: Orca 43 reads a new screen's heading
        before the focus, Orca 48 after it."""
        deadline = time.monotonic() + seconds
        while True:
            spoken = self.lines()
            found = {}
            for what, pattern in expected:
                for i in range(self.seen, len(spoken)):
                    if i not in found.values() and re.search(pattern, spoken[i][1]):
                        found[what] = i
                        break
            if len(found) == len(expected):
                self.seen = max(found.values()) + 1
                return [spoken[found[what]] for what, _ in expected]
            if time.monotonic() > deadline:
                missing = ", ".join(what for what, _ in expected if what not in found)
                fail(f"Orca did not say {missing} within {seconds} s; it said: "
                     + " | ".join(t for _, t in spoken[self.seen:]))
            time.sleep(0.01)

    def said_since(self, stamp):
        return [t for s, t in self.lines() if s >= stamp]


def key(*names):
    # A listener answers what they hear after a human's reaction time, never
    # within the moment the game takes for the second key of a double press.
    time.sleep(0.2)
    subprocess.run(["xdotool", "key", *names], check=True)


def with_control(name):
    """Presses `name` with Control held until Orca has seen the caret move, as
    a player does, so that Orca takes it for a move by words."""
    time.sleep(0.2)
    subprocess.run(["xdotool", "keydown", "ctrl", "key", name], check=True)
    time.sleep(0.5)
    subprocess.run(["xdotool", "keyup", "ctrl"], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "80", text], check=True)


def hold_return():
    """Holds Return down for 3 s, as the X server repeats a held key; returns when it went down."""
    stamp = time.time()
    subprocess.run(["xset", "r", "on"], check=True)
    subprocess.run(["xdotool", "keydown", "Return"], check=True)
    time.sleep(3)
    subprocess.run(["xdotool", "keyup", "Return"], check=True)
    return stamp


def no_game_since(speech, stamp, command):
    """Fails if a game began after `stamp`: a banner or a spot was spoken within two seconds more."""
    time.sleep(2)
    if any(re.search(r"THROW SNOWBALLS|" + SPOT_SPOKEN[1:], t) for t in speech.said_since(stamp)):
        fail(f"a held Return went on from {command} into a game")


def check_every_readme_sentence_is_here():
    """Each sentence of the README's section is quoted above the step that checks it."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "..", "README.md"), encoding="utf-8") as f:
        readme = f.read()
    section = readme.split("## Screen readers", 1)[1].split("\n## ", 1)[0]
    with open(os.path.abspath(__file__), encoding="utf-8") as f:
        source = f.read()
    for sentence in re.split(r"(?<=[.])\s+", " ".join(section.split())):
        if sentence and f'"{sentence}"' not in source:
            fail(f"the README says {sentence!r}, which this test does not check")


def main():
    # "The game can be played with the keyboard alone while a screen reader such as Orca speaks."
    check_every_readme_sentence_is_here()
    focus = FocusWatch()
    speech = Speech()
    # "When the window opens, Orca says its title and then START!, the command the focus is on."
    speech.wait_for("the window's title", r"^Frostvale : Flurrybash frame", 30)
    speech.wait_for("START!", r"^START!" + BUTTON, 10)
    print("window opened: START! spoken")

    # "Flat review reads what the window shows now, after any number of screen changes, and nothing it does not show."
    # On the title screen no hippie is up, so it reads no spot.
    before = speech.lines()[-1][0]
    key("Insert+KP_Home")
    for _ in range(12):
        key("KP_Page_Up")
    speech.wait_for("the commands at the bottom in flat review", r"START!.*EXIT.*HIGHSCORES", 10)
    reviewed = speech.said_since(before)
    if any(re.search(r"Lower left|Upper left|Middle", t) for t in reviewed):
        fail("flat review of the title screen read a spot: " + " | ".join(reviewed))
    print("flat review of the title screen: no spot")

    # "Tab and Shift+Tab move the focus, in reading order: top to bottom, then left to right."
    key("Tab")
    speech.wait_for("EXIT", r"^EXIT" + BUTTON, 10)
    # "Once a key has been used, a ring around the focused element shows where the focus is."
    deadline = time.monotonic() + 5
    while True:
        ring = subprocess.run(["bash", "-c", 'source "$0"; shot=$(screenshot_client "$1" orca-ring.png); '
                               'pixel "$shot" 240 452', os.environ["X_SESSION"], os.environ["WINDOW"]],
                              check=True, capture_output=True, text=True).stdout.strip()
        if ring == "16,24,64":
            break
        if time.monotonic() > deadline:
            fail(f"no focus ring above EXIT: the pixel there is {ring}")
        time.sleep(0.2)
    key("Tab")
    speech.wait_for("HIGHSCORES", r"^HIGHSCORES" + BUTTON, 10)
    # "Enter or Space presses the focused command or card."
    key("space")
    # "A new screen is read out by its heading, and the focus goes to its first command or card."
    speech.wait_for_each([("the high-score heading", r"notification HIGHSCORES"),
                          ("the table's first line", TABLE_FIRST_LINE)], 10)
    print("HIGHSCORES by Tab and Space: its heading and the table's first line spoken")
    # "Tab goes on from the list to the screen's commands."
    key("Tab")
    speech.wait_for("START!, by Tab from the list", r"^START!" + BUTTON, 10)

    # "Holding a key down is one press: the keyboard's repeats press nothing, and the next press needs a release."
    # Return held for 3 s on START!, as the X server repeats it, presses it
    # once: the player-select screen, and no game.
    stamp = hold_return()
    # "A new screen is read out by its heading, and the focus goes to its first command or card."
    speech.wait_for_each([("the player-select heading", r"notification SELECT YOUR PLAYER"),
                          ("the rc card", r"^rc" + BUTTON)], 10)
    no_game_since(speech, stamp, "START!")
    print("Return held on START! for 3 s: the player-select screen, and no game")
    # "Flat review reads what the window shows now, after any number of screen changes, and nothing it does not show."
    key("Insert+KP_Home")
    speech.wait_for("the heading in flat review", r"^SELECT YOUR PLAYER", 10)
    key("KP_Page_Up")
    speech.wait_for("the cards in flat review", r"\brc\b.*\bcp\b", 10)
    key("Tab")
    speech.wait_for("the cp card", r"^cp" + BUTTON, 10)
    key("shift+Tab")
    speech.wait_for("the rc card again", r"^rc" + BUTTON, 10)
    key("Tab")
    speech.wait_for("the cp card again", r"^cp" + BUTTON, 10)
    key("Return")
    # "The banners before each round are read out."
    speech.wait_for("round one's banner", r"THROW SNOWBALLS AT THEM!", 10)
    print("started a game with cp by Tab and Return")

    # "When a hippie comes up, Orca says its spot ("Lower left", "Upper left" or "Middle") and the focus is on it, so Enter throws there; a spot is there for the reader only while its hippie is up."
    delays = []
    for i, expected in enumerate(ROUND_ONE):
        stamp, text = speech.wait_for(f"hippie {i}'s spot", SPOT_SPOKEN, 10)
        key("Return")
        spot = re.match(SPOT_SPOKEN, text)[1]
        if spot != expected:
            fail(f"hippie {i} was said to be at {spot!r}; it comes up at {expected!r}")
        delays.append(stamp - focus.spot(i, 5))
    # "During play, flat review reads the counters: snowballs, hippies, score."
    time.sleep(0.5)
    key("Insert+KP_Home")
    speech.wait_for("the counters in flat review", r"\b90\b.*\b10/10\b.*\b100\b", 5)
    heard_after = ", ".join(f"{delay * 1000:.0f}" for delay in delays)
    if statistics.median(delays) > USUALLY_SPOKEN_WITHIN_S:
        fail(f"the spots were spoken {heard_after} ms after their hippies came up: "
             f"most of them later than {USUALLY_SPOKEN_WITHIN_S * 1000:.0f} ms")
    if max(delays) > ALWAYS_SPOKEN_WITHIN_S:
        fail(f"the spots were spoken {heard_after} ms after their hippies came up: "
             f"one of them later than {ALWAYS_SPOKEN_WITHIN_S * 1000:.0f} ms")
    print(f"round one: spots spoken {heard_after} ms after their hippies came up, each thrown at by Return")

    speech.wait_for("round two's banner", r"GOD DAMMIT, MORE HIPPIES!", 30)
    # "The keys 1, 2 and 3 throw at the lower left, the upper left and the middle spot at any time of play."
    _, text = speech.wait_for("round two's first spot", SPOT_SPOKEN, 10)
    key(str(SPOTS.index(re.match(SPOT_SPOKEN, text)[1]) + 1))
    print("round two: the first hippie thrown at by its number key")
    speech.wait_for("round three's banner", r"GOD DAMN HIPPIES!", 30)
    # "The result screen says the score; the focus is then on the name field, where Enter presses SAVE SCORE."
    # (Enter in the name field: below.)
    speech.wait_for_each([("the score", r"YOUR SCORE: 120!"),
                          ("the name field", r"^Player name")], 30)
    print("result: YOUR SCORE: 120! spoken, focus on the name field")

    key("ctrl+a")
    type_text("Ann")
    speech.wait_for("the last letter typed", r"^n$", 10)
    key("Tab")
    speech.wait_for("SAVE SCORE", r"^SAVE SCORE" + BUTTON, 10)
    key("shift+Tab")
    speech.wait_for("the name field again", r"^Player name", 10)
    speech.wait_for("the whole name, selected", r"^Ann selected\.", 10)
    # Word by word to the end of the name, where Orca asks for the word at
    # the caret: the window must go on answering.
    with_control("Left")
    speech.wait_for("the word at the start of the name", r"^Ann", 10)
    with_control("Right")
    time.sleep(1)
    # "SAVE SCORE saves one line, however often it is pressed."
    # "When the high-score table comes up after a key, or while a screen reader is running, the focus goes to the list, and Orca reads its first line; after a save it also says where the new score landed, for example "Your score 120 is 3rd of 12.", counted from the top of the list."
    # Return in the name field presses SAVE SCORE; Orca hands the second
    # Return on tens of milliseconds after the first, once the save has moved
    # the focus to the list; it must save nothing more. The caller reads the
    # score file.
    key("Return", "Return")
    stamp, _ = speech.wait_for_each([("the saved table's first line", TABLE_FIRST_LINE),
                                     ("the rank of the score", r"Your score 120 is 2nd of 2\.")], 10)[0]
    time.sleep(1)
    if any("SELECT YOUR PLAYER" in t for t in speech.said_since(stamp)):
        fail("the second Return pressed REPLAY!")
    print("saved by Return in the name field: the table's first line and the rank spoken")

    # Return held for 3 s on REPLAY!, as the X server repeats it, presses it
    # once: the player-select screen, and no game.
    key("Tab")
    speech.wait_for("REPLAY!, by Tab from the list", r"^REPLAY!" + BUTTON, 10)
    stamp = hold_return()
    speech.wait_for("the player-select heading", r"notification SELECT YOUR PLAYER", 10)
    no_game_since(speech, stamp, "REPLAY!")
    print("Return held on REPLAY! for 3 s: the player-select screen, and no game")


main()

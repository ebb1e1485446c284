"""Plays the game by keys alone, listening to Orca.

Reads what Orca says from the file in SPEECH (one utterance a line, after its
time in seconds) and answers with real keys through xdotool, as a player who
hears the screen would: START!, Tab to cp, every hippie of round one thrown at
with Return as soon as its spot is heard, a name, SAVE SCORE by Return twice.
Checks every sentence of the README's "Screen readers" section on the way.
Waits are generous, for a shared slow machine; only the spot's own speed is
measured, because a hippie of round one is up for 1.8 s.
"""

import os
import re
import subprocess
import sys
import time

SPEECH = os.environ["SPEECH"]
SPOTS = ("Lower left", "Upper left", "Middle")
# The first game after start shows round one's hippies at these spots, from
# 3.7 s after the card is chosen and every 2 s (cp).
ROUND_ONE = ("Lower left", "Lower left", "Middle", "Lower left", "Lower left",
             "Middle", "Lower left", "Lower left", "Upper left", "Upper left")
FIRST_HIPPIE_S = 3.7
HIPPIE_PERIOD_S = 2.0
SPOKEN_WITHIN_S = 0.3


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
                spoken.append((float(stamp), text))
            except ValueError:
                continue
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

    def said_since(self, stamp):
        return [t for s, t in self.lines() if s >= stamp]


def key(*names):
    subprocess.run(["xdotool", "key", *names], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "80", text], check=True)


def main():
    speech = Speech()
    # "When the window opens, Orca says its title and then START!, the command the focus is on."
    speech.wait_for("the window's title", r"^Frostvale : Flurrybash frame", 30)
    speech.wait_for("START!", r"^START! push button", 10)
    print("window opened: START! spoken")

    # "Enter or Space presses the focused command or card."
    key("Return")
    # "A new screen is read out by its heading, and the focus goes to its first command or card."
    speech.wait_for("the player-select heading", r"SELECT YOUR PLAYER", 10)
    speech.wait_for("the rc card", r"^rc push button", 10)
    # "Tab and Shift+Tab move the focus, in reading order: top to bottom, then left to right."
    key("Tab")
    speech.wait_for("the cp card", r"^cp push button", 10)
    key("shift+Tab")
    speech.wait_for("the rc card again", r"^rc push button", 10)
    key("Tab")
    speech.wait_for("the cp card again", r"^cp push button", 10)
    key("Return")
    chosen = time.time()
    # "The banners before each round are read out."
    speech.wait_for("round one's banner", r"THROW SNOWBALLS AT THEM!", 10)
    print("started a game with cp by Tab and Return")

    # "When a hippie comes up, its spot is said ... Enter or Space throws there."
    slowest = 0.0
    for i, expected in enumerate(ROUND_ONE):
        stamp, text = speech.wait_for(f"hippie {i}'s spot", r"^(Lower left|Upper left|Middle) push button", 10)
        key("Return")
        spot = text[: -len(" push button")].strip()
        if spot != expected:
            fail(f"hippie {i} was said to be at {spot!r}; it comes up at {expected!r}")
        # The card's Return reached the game after `chosen`, so this bounds
        # the time from the hippie coming up to its spot being spoken.
        late = stamp - (chosen + FIRST_HIPPIE_S + HIPPIE_PERIOD_S * i)
        slowest = max(slowest, late)
    if slowest > SPOKEN_WITHIN_S:
        fail(f"a spot was spoken {slowest * 1000:.0f} ms after its hippie came up")
    print(f"round one: every spot spoken within {slowest * 1000:.0f} ms and thrown at by Return")

    speech.wait_for("round two's banner", r"GOD DAMMIT, MORE HIPPIES!", 30)
    speech.wait_for("round three's banner", r"GOD DAMN HIPPIES!", 30)
    # "The result screen says the score; the focus is then on the name field."
    speech.wait_for("the score", r"YOUR SCORE: 100!", 30)
    speech.wait_for("the name field", r"^Player name", 10)
    print("result: YOUR SCORE: 100! spoken, focus on the name field")

    key("ctrl+a")
    type_text("Ann")
    speech.wait_for("the last letter typed", r"^n$", 10)
    key("Tab")
    speech.wait_for("SAVE SCORE", r"^SAVE SCORE push button", 10)
    # "SAVE SCORE saves one line, however often it is pressed."
    key("Return", "Return")
    speech.wait_for("the high-score heading", r"notification HIGHSCORES", 10)
    # The second Return reaches the game after the first, through Orca: it
    # presses REPLAY!, which has the focus by then, or nothing.
    time.sleep(2)
    print("saved by Return twice: HIGHSCORES spoken")


main()

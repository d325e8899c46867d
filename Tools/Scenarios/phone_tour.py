#!/usr/bin/env python3
"""The tour on a phone's screen: phone_tour.py TOUR PHONE_TOUR

Writes PHONE_TOUR: TOUR's lines, step for step, with the phone's screen
(750 x 1334 pixels at scale 2) in place of TOUR's and every touch at the
phone's pixels of what it touches on TOUR's square screen. A touch is given
in screen pixels, so each of TOUR's positions has its phone position in the
table below; a touch at a position the table lacks stops the script (exit
status 2, the line named) rather than land on something else.

On the phone the interface shows its 6.67 units across and 11.86 of height
(112.5 pixels a unit, the middle at 375 667); TOUR's square shows 10 by 10
(51.2 pixels a unit, the middle at 256 256). The bars, the reminder banner
and the entry list keep their distance to the top or the bottom edge, the
list's back its distance to the left edge, the rest its distance to the
middle.
"""

import sys

PHONE_SCREEN = "screen 750x1334 2 326"

# TOUR's touch position: the phone's, and what is touched.
PHONE_TOUCHES = {
    (256, 415): ((375, 1121), "the compass switch (bottom)"),
    (128, 415): ((94, 1121), "the snapshot button (bottom)"),
    (320, 415): ((516, 1121), "the reminder button (bottom)"),
    (384, 415): ((656, 1121), "the back button (bottom)"),
    (414, 415): ((722, 1121), "the late entry's back button, slid right (bottom)"),
    (123, 307): ((83, 779), "the list button (middle)"),
    (256, 264): ((375, 681), "a page's hint (middle, 0.12 below it)"),
    (381, 136): ((651, 403), "the reminder-mode button (the settings' panel, top right)"),
    (138, 481): ((116, 1266), "the settings tab (bottom, left)"),
    (374, 481): ((634, 1266), "the sky's tab (bottom, right)"),
    (256, 205): ((375, 450), "the row a unit above the list's middle (top)"),
    (33, 85): ((73, 186), "the list's back (top left, under the top bar)"),
    # The drags up the list (top): the same distance in interface units.
    (256, 370): ((375, 813), "a drag up the list"),
    (256, 290): ((375, 637), "a drag up the list"),
    (256, 210): ((375, 461), "a drag up the list"),
    (256, 130): ((375, 286), "a drag up the list"),
    (256, 50): ((375, 110), "a drag up the list"),
    (256, 49): ((375, 108), "a drag up the list"),
    # The swipe along the bottom quarter, right to left, across the phone's
    # narrower screen.
    (460, 440): ((700, 1176), "a swipe along the bottom"),
    (380, 440): ((540, 1176), "a swipe along the bottom"),
    (300, 440): ((380, 1176), "a swipe along the bottom"),
    (220, 440): ((220, 1176), "a swipe along the bottom"),
    (140, 440): ((120, 1176), "a swipe along the bottom"),
    (60, 440): ((50, 1176), "a swipe along the bottom"),
}

HEADER = (
    "# Written by phone_tour.py from {tour}: its steps on a phone's screen\n"
    "# (750 x 1334 pixels at scale 2), each touch at the phone's pixels of what\n"
    "# it touches on the tour's square screen.\n"
)


def phone_tour(tour_text, tour_name):
    """The phone tour's text, or raises ValueError naming the line it cannot move."""
    lines = [HEADER.format(tour=tour_name)]
    for number, line in enumerate(tour_text.splitlines(), 1):
        words = line.split()
        if words[:1] == ["screen"]:
            line = PHONE_SCREEN
        elif len(words) >= 7 and words[0] == "frame" and words[2] == "touch":
            try:
                position = (int(words[5]), int(words[6]))
            except ValueError:
                raise ValueError(f"{tour_name}:{number}: a touch position that is not whole pixels")
            if position not in PHONE_TOUCHES:
                raise ValueError(f"{tour_name}:{number}: no phone position for a touch at {position}")
            (x, y), _ = PHONE_TOUCHES[position]
            words[5], words[6] = str(x), str(y)
            line = " ".join(words)
        lines.append(line + "\n")
    return "".join(lines)


def main(argv):
    if len(argv) != 3:
        print("usage: phone_tour.py TOUR PHONE_TOUR", file=sys.stderr)
        return 2
    try:
        with open(argv[1], encoding="utf-8") as tour:
            text = phone_tour(tour.read(), argv[1])
    except (OSError, ValueError) as error:
        print(f"phone_tour.py: {error}", file=sys.stderr)
        return 2
    with open(argv[2], "w", encoding="utf-8") as out:
        out.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

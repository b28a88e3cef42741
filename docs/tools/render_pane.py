#!/usr/bin/python3
"""Renders a tmux pane, captured with `tmux capture-pane -e -p`, as a PNG.

Only what kelpin's screens use is understood: SGR 0, bold, and the 16
foreground colours (30-37, 90-97, 38;5;n for n < 16) on black.
"""
import re
import sys

from PIL import Image, ImageDraw, ImageFont

PALETTE = [
    (0, 0, 0), (170, 0, 0), (0, 170, 0), (170, 85, 0), (0, 0, 170), (170, 0, 170), (0, 170, 170),
    (170, 170, 170), (85, 85, 85), (255, 85, 85), (85, 255, 85), (255, 255, 85), (85, 85, 255),
    (255, 85, 255), (85, 255, 255), (255, 255, 255),
]
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
SGR = re.compile(r"\x1b\[([0-9;]*)m")


def cells(line, state):
    """The line's cells; `state` carries the pen from line to line, as tmux does."""
    colour, bold = state
    pos = 0
    for match in SGR.finditer(line):
        for ch in line[pos:match.start()]:
            yield ch, colour + (8 if bold and colour < 8 else 0)
        codes = [int(c) if c else 0 for c in match.group(1).split(";")]
        i = 0
        while i < len(codes):
            code = codes[i]
            if code == 0:
                colour, bold = 7, False
            elif code == 1:
                bold = True
            elif code == 22:
                bold = False
            elif 30 <= code <= 37:
                colour = code - 30
            elif 90 <= code <= 97:
                colour = code - 90 + 8
            elif code == 39:
                colour = 7
            elif code == 38 and i + 2 < len(codes) and codes[i + 1] == 5:
                colour = codes[i + 2] if codes[i + 2] < 16 else 7
                i += 2
            i += 1
        pos = match.end()
    for ch in line[pos:]:
        yield ch, colour + (8 if bold and colour < 8 else 0)
    state[:] = [colour, bold]


def main(source, target, rows=25, columns=80):
    font = ImageFont.truetype(FONT, 16)
    width, height = font.getbbox("M")[2], 19
    image = Image.new("RGB", (columns * width + 16, rows * height + 16), PALETTE[0])
    draw = ImageDraw.Draw(image)
    lines = open(source, encoding="utf-8").read().split("\n")[:rows]
    state = [7, False]
    for row, line in enumerate(lines):
        for column, (ch, colour) in enumerate(cells(line, state)):
            if column >= columns:
                break
            draw.text((8 + column * width, 8 + row * height), ch, font=font, fill=PALETTE[colour])
    image.save(target)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

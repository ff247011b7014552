#!/usr/bin/env python3
"""Does a frame dump show a text in one of the Control Center's text boxes?

frame_text.py FRAME.bmp FONT.bmp X Y WIDTH HEIGHT SPACING TEXT

The text is laid out as the text box lays it out (words up to and including a
blank or a line break, wrapped when the next word would cross the box's right
edge, lines of the font's height plus SPACING, only whole lines inside the box
drawn) with the picture font FONT.bmp and its metrics file (FONT.dat: a
character, its first and last column in the strip), and every glyph pixel of
every visible line must be in the frame. Exits 0 when they all are; otherwise
prints the first line that differs and exits 1."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "scripts"))
from bmp2png import read_bmp  # noqa: E402


def main():
    frame_path, font_path = sys.argv[1], sys.argv[2]
    box_x, box_y, box_w, box_h, spacing = (int(v) for v in sys.argv[3:8])
    text = sys.argv[8]
    _, _, frame, _ = read_bmp(frame_path)
    _, font_h, strip, _ = read_bmp(font_path)
    key = strip[0][0]
    metrics = {}
    lines = [l for l in open(font_path[:-4] + ".dat", encoding="latin-1").read().split("\n") if l]
    for line in lines:
        left, right = (int(v) for v in line[1:].split())
        metrics[line[0]] = (left, right)
    average = sum(r - l for l, r in metrics.values()) // len(metrics) + 1

    def advance(c):
        if c == " ":
            return average
        left, right = metrics.get(c, (0, 0))
        return right - left

    # The layout, word by word: (x, y, line number, word).
    placed = []
    pen_x, pen_y, line_no = box_x + 1, box_y, 0
    at = 0
    while at < len(text):
        end = at
        while end < len(text) and text[end] not in " \n":
            end += 1
        if end < len(text):
            end += 1
        word = text[at:end]
        at = end
        width = sum(advance(c) for c in word if c not in "\r\n")
        if pen_x + 1 + width - average > box_x + box_w:
            pen_y += font_h + spacing
            pen_x = box_x + 1
            line_no += 1
        if pen_y + font_h < box_y + box_h:
            placed.append((pen_x, pen_y, line_no, word))
        pen_x += width
        if word.endswith("\n"):
            pen_y += font_h + spacing
            pen_x = box_x + 1
            line_no += 1
    if not placed:
        sys.exit("frame_text: no line of the text fits the box")
    for x, y, line_no, word in placed:
        gx = x
        for c in word:
            if c in "\r\n":
                continue
            if c not in " _" and c in metrics:
                left, right = metrics[c]
                for row in range(font_h):
                    for col in range(left, right + 1):
                        v = strip[row][col]
                        if v != key and frame[y + row][gx + col - left] != v:
                            shown = " ".join(w for _, _, n, w in placed if n == line_no)
                            sys.exit("frame_text: line %d (%r) differs at the %r of %r" % (line_no, shown, c, word))
            gx += advance(c)
    print("frame_text: %d lines shown" % (placed[-1][2] + 1))


if __name__ == "__main__":
    main()

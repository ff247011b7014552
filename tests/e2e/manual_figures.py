#!/usr/bin/env python3
"""MANUAL.md's campaign figures held to figures.py, the figures the mission scripts fly by: each
check's lines and each table's ranges, written as the manual writes them, must stand in the
mission's section. A figure changed on one side only fails here, by the text the manual lacks.

  manual_figures.py MANUAL.md"""
import re
import sys

sys.dont_write_bytecode = True  # no compiled copies in the source tree
from figures import Hammer, Homeguard, Nightfall, Tide, Weasel, ft, mach, nm


def feet(n):
    return "{:,}".format(n)


def times(n):
    return ("once", "twice", "three times", "four times", "five times", "six times")[n - 1]


def seconds(n):
    return "%s seconds" % ("one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten")[n - 1]


def homeguard():
    F = Homeguard
    out = ["before %d knots" % F.GEAR_ADVICE, "up to %d with a slow hand" % F.GEAR_G[1], "up before %d, where it is damaged" % F.GEAR_LIMIT, "Levelled at %s ft or more" % feet(F.HIGH),
           "reads %s" % feet(F.DOWN_TO), "levels off at %s" % ft(F.LEVEL),
           "some %g to %g nm off" % F.BOXED[1], "some %g to %g nm off" % F.BOXED[2],
           "to %d seconds after the mile" % F.SLOWED[0], "to %d with the presses one by one" % F.SLOWED[1],
           "stands within some %d" % F.STOP_S, "only slower, %d to 200 knots 6 seconds" % F.GEAR_DOWN_KT[0],
           "| Under this: two short, `=` %s |" % times(F.MEND_UP), "| This or more: two over, `-` %s |" % times(F.MEND_BACK),
           "press `c` (chaff) every %s" % seconds(F.CHAFF_EVERY)]
    rows = ["under %s ft" % feet(F.BANDS[0])] + ["%s to %s ft" % (feet(a), feet(b))
                                                  for a, b in zip(F.BANDS, F.BANDS[1:])]
    rows.append("%s ft or more" % feet(F.BANDS[-1]))
    for label, slow, fast in zip(rows, F.SLOW, F.FAST):
        if slow is None:  # no slow line: two short is left alone
            out.append(re.compile(r"\| %s \| [^|]+ \| none: no mend \| under %s \| %s \|" % (
                re.escape(label), re.escape(mach(fast)), re.escape(mach(fast)))))
            continue
        out.append(re.compile(r"\| %s \| [^|]+ \| %s \| %s to %s \| %s \|" % (
            re.escape(label), re.escape(mach(slow)), re.escape(mach(slow)), re.escape(mach(fast - 1)),
            re.escape(mach(fast)))))
    for way, miscount in (("right, or mended at the gauge", 0), ("`=` two short, mended at the check", -2),
                          ("`=` two over, mended at the check", 2),
                          ("`=` two short, levelled under %s ft" % feet(F.BANDS[0]), F.ALONE)):
        past = ", or up to %g nm past the field's middle" % F.PAST[miscount] if F.PAST[miscount] else ""
        out.append("| %s | %s%s | %d to %d s | %s | %s |" % ((way, nm(F.TOUCHDOWN[miscount]), past)
                                                          + F.AFTER_GEAR[miscount]
                                                          + tuple(nm(span) for span in F.STOOD[miscount])))
    return out


def hammer():
    F = Hammer
    return ["| under %s |" % mach(F.SLOW), "| %s to %s | right |" % (mach(F.SLOW), mach(F.FAST)),
            "| over %s |" % mach(F.FAST), "under %s" % mach(F.GEAR_MACH), "passes %s ft" % feet(F.CHECK_AT),
            "holds its height, %s" % ft(F.RUN_IN), "works %s off" % nm(F.ROUND_WORKS),
            "%g nm off or more" % F.SA_6_CLEAR, "stops within some %d seconds" % F.STOP_S,
            "| `-` held, counted right or mended | %s" % nm(F.TOUCHDOWN[False]),
            "| the 25 `-` pressed one by one, counted right or mended | %s" % nm(F.TOUCHDOWN[True])]


def weasel():
    F = Weasel
    return ["at %d/QOR the Mach number %s or more" % (F.CHECK_NM, mach(F.SHORT_M)),
            "at %d/QOR the Mach number under %s, and from the level-off to 3/QOR the altimeter never %d ft under"
            % (F.CHECK_NM, mach(F.SHORT_M), F.SUNK), "once under %s" % mach(F.GEAR_M),
            "the altimeter %d ft or more under the level-off height before 3/QOR" % F.SUNK,
            "The level-off: %s on the ALT dial" % ft(F.LEVEL), "to %d nm from the\nfield" % F.LEVEL_NM,
            "| right | %s |" % nm(F.TOUCHDOWN[0]), "| the ten `-` two short, mended | %s |" % nm(F.TOUCHDOWN[-2]),
            "| the ten `-` two over, mended | %s |" % nm(F.TOUCHDOWN[2]), "within %d nm of the field's middle" % F.STOOD_NM,
            "| 500 to %s |" % feet(F.AT_1)]


def tide():
    F = Tide
    miles = sorted(F.GLIDE, reverse=True)
    right = (F.GLIDE[F.CHECK_NM] - F.OFF_FT, F.GLIDE[F.CHECK_NM] + F.OFF_FT)
    return ["| HUD | %s |" % " | ".join("%d/QOR" % m for m in miles),
            "| the table's height | %s |" % " | ".join("%s ft" % feet(F.GLIDE[m]) for m in miles),
            "| a right count reads (the later the keys, the higher) | %s |" % ft(F.AT_CHECK[0]),
            "| At %d/QOR the HUD reads |" % F.CHECK_NM, "| %s | right |" % ft(right),
            "| more than %s ft (two steps high reads %s to %s)" % (feet(right[1]), feet(F.AT_CHECK[-2][0]),
                                                                   feet(F.AT_CHECK[-2][1])),
            "| less than %s ft (two steps low reads %s to %s)" % (feet(right[0]), feet(F.AT_CHECK[2][0]),
                                                                  feet(F.AT_CHECK[2][1])),
            "above %s, four at most" % feet(F.GLIDE[F.CHECK_NM]), "at %d/QOR or nearer" % F.LATE_NM,
            "At %d: `-` ten times" % F.GLIDE_NM, "to %d seconds after the start" % F.MIG_SHOWS,
            "| right count | %s" % nm(F.TOUCHDOWN[None]), "| two steps high, mended | %s |" % nm(F.TOUCHDOWN["high"]),
            "| two steps low, mended | %s |" % nm(F.TOUCHDOWN["low"]), "mended | %s |" % nm(F.TOUCHDOWN["late"]),
            "the jet stands %g to %g nm short of\nthe field" % F.STOP]


def nightfall():
    F = Nightfall
    return ["| the P at once | %s |" % nm(F.LAUNCH[False]), "| after presses of `1` | %s" % nm(F.LAUNCH[True]),
            "| %s to %s ft (a right count falls %s to %s) | right |" % (
                feet(F.FLAT_11_9), feet(F.STEEP_11_9), feet(F.FALL_11_9[0]), feet(F.FALL_11_9[1])),
            "| less than %s ft" % feet(F.FLAT_11_9), "| more than %s ft" % feet(F.STEEP_11_9),
            "under %s ft" % feet(F.LOW_AT_9), "more than %s ft: they" % feet(F.OVER_GUNS_FT),
            "at %s ft, heading west" % feet(F.START_FT), "counts the miles to it: %d to %d/QOR" % F.TURN_MILES,
            "stops within some %d\n    seconds" % F.STOP_S,
            "| right count | %s short of the runway |" % nm(F.TOUCHDOWN[None]),
            "| right count, the gear %d to %d s late | %s short of the runway |" % (F.GEAR_LATE + (nm(
                F.TOUCHDOWN["late gear"]),)),
            "| `-` two short, mended | %s from the field |" % nm(F.TOUCHDOWN["-"]),
            "| `-` two over, mended | %s from the field |" % nm(F.TOUCHDOWN["="])]


SECTIONS = {"Homeguard": homeguard, "The Hammer": hammer, "The Weasel": weasel, "The Tide": tide,
            "The Nightfall": nightfall}


def sections(text):
    """The manual's "### " sections by title."""
    parts = re.split(r"^### (.+)$", text, flags=re.M)
    return {parts[k].strip(): parts[k + 1].split("\n## ")[0] for k in range(1, len(parts), 2)}


def main(path):
    found = sections(open(path, encoding="utf-8").read())
    missing = []
    for title, texts in SECTIONS.items():
        if title not in found:
            missing.append("no section \"### %s\"" % title)
            continue
        # The manual wraps its lines: a line break reads as a space unless the text asks for it.
        body = found[title]
        flat = re.sub(r"\s*\n\s*", " ", body)
        for text in texts():
            if isinstance(text, str):
                ok = text in body or re.sub(r"\s*\n\s*", " ", text) in flat
            else:
                ok = bool(text.search(body))
            if not ok:
                missing.append("%s: %r" % (title, text if isinstance(text, str) else text.pattern))
    for m in missing:
        print("manual_figures: MANUAL.md lacks %s" % m)
    total = sum(len(t()) for t in SECTIONS.values())
    print("manual_figures: %d of %d figures as figures.py has them" % (total - len(missing), total))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "MANUAL.md"))

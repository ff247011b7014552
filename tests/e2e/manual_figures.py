#!/usr/bin/env python3
"""MANUAL.md's campaign figures held to figures.py, the figures the mission scripts fly by: each
check's lines and each table's ranges, written as the manual writes them, must stand in the
mission's section. A figure changed on one side only fails here, by the text the manual lacks.

  manual_figures.py MANUAL.md"""
import re
import sys

sys.dont_write_bytecode = True  # no compiled copies in the source tree
from figures import (FIELD_FT, FIVE_OVER_IDLE_RPM, IDLE_RPM, LANDED_R, MIL_RPM, STEP_RPM, TEN_UNDER_MIL_RPM, Hammer,
                     Homeguard, Nightfall, Tide, Weasel, dial, ft, mach, nm)


def feet(n):
    return "{:,}".format(n)


WORDS = {1: "once", 2: "twice", 3: "three times", 4: "four times", 5: "five times", 6: "six times",
         7: "seven times", 8: "eight times", 9: "nine times", 10: "ten times", 15: "fifteen times"}


def times(n):
    """A count of presses as the manual writes it: "twice", "ten times", "25 times"."""
    return WORDS.get(n, "%d times" % n)


def seconds(n):
    return "%s seconds" % ("one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten")[n - 1]


def pairs(n):
    """Two presses a step off, as the manual names the gauge's reading: "two"."""
    return {1: "one", 2: "two", 3: "three"}[n]


def down(landed_r=LANDED_R):
    """The cue every landing's idle waits for."""
    return "the HUD's boxed \"R\" figure reads %d and stays there" % landed_r


def homeguard():
    F = Homeguard
    check = [round(F.LEVEL[0] - (F.LEVEL[0] - FIELD_FT) / 3, -1)] + [
        round(b - (b - FIELD_FT) / 3, -1) for b in F.BANDS]
    check = [feet(int(c)) for c in check]
    first = "`Enter` (an AIM-120), and `Enter` again" if F.SHOTS[1] == 2 else "`Enter` %s" % times(F.SHOTS[1])
    starts = ["under %s ft" % feet(F.START_BANDS[0])] + ["%s to %s ft" % (feet(a), feet(b)) for a, b in zip(
        F.START_BANDS, F.START_BANDS[1:])] + ["%s ft or more" % feet(F.START_BANDS[-1])]
    out = ["`\\` %s; at %d knots keypad 2 %s;" % (times(F.AB_PRESSES), F.ROTATE_KT, times(F.STICK_BACK)),
           "as the HUD's height passes %s ft `-` %s and `a`" % (feet(F.LEVEL_CUE_FT), times(F.AB_OUT)),
           "before %d knots" % F.GEAR_ADVICE, "and %d to %d as `g` goes in" % F.GEAR_G, "up to %d with a slow hand" % F.GEAR_G[1],
           "up before %d, where it is damaged" % F.GEAR_LIMIT, "Levelled at %s ft or more (the HUD's height scale at its %d or past it, the ALT dial's figure %d or more)" % (
               feet(F.HIGH), F.HIGH // 1000, F.HIGH),
           "as the HUD's height reads %s, keypad 5 and `a`" % feet(F.DOWN_TO), "the HUD reads %s some 30" % feet(F.DOWN_TO),
           "levels off at %s" % ft(F.LEVEL),
           "fire as soon as the range reads %.1f or less" % F.FIRE_NM,
           "the speed climbs past %d knots, `t`" % F.LEVELLED_KT,
           "box more than %d nm up the page (an eighth of its height: the page spans %d nm)" % (F.BOX_UP_NM, F.PAGE_NM)
           if F.PAGE_NM == 8 * F.BOX_UP_NM else "BOX_UP_NM %d of %d" % (F.BOX_UP_NM, F.PAGE_NM),
           "From under %s ft the two runs read too close" % feet(F.BANDS[0]),
           "from %s ft, at %s, the ALT dial's figure turning to %d" % (
               feet(2400), feet(int(round(2400 - (2400 - FIELD_FT) / 3, -1))), dial(2400 - (2400 - FIELD_FT) / 3)),
           "(from %s ft, at %s)" % (feet(3400), feet(int(round(3400 - (3400 - FIELD_FT) / 3, -1)))),
           "some %g to %g nm off" % F.BOXED[1], "some %g to %g nm off" % F.BOXED[2],
           "When the range reads %.1f nm (up to a minute after the lock" % F.FIRE_NM
           if F.LOCK_TO_12 == 60 else "LOCK_TO_12 %d" % F.LOCK_TO_12,
           "the lock, the sooner): %s" % first,
           "| %g nm, or a few seconds later" % F.FIRE_NM,
           "Once the range reads %.1f nm (up to some 15 seconds after the lock; at once if it is nearer): `Enter` %s"
           % (F.FIRE_NM, times(F.SHOTS[2])),
           "the AIM-120s left at it inside %g nm" % F.FIRE_NM,
           "the RPM gauge falls to %d) or `-` pressed %s one by one" % (IDLE_RPM, times(F.IDLE_PRESSES)),
           "| Begin, `-` pressed %s |" % times(F.IDLE_PRESSES),
           "step 10's table begins its way down at %d/QOR (%d with idle's presses one by one)" % (
               F.START_NM[-1], F.START_NM[-1] + F.RUNS_SOONER),
           "When the HUD's speed reads %d knots (%d to %d seconds after the mile began the way down, %d to %d with "
           "the presses one by one" % ((F.GEAR_CUE_KT,) + F.SLOWED[False] + F.SLOWED[True]),
           "only slower, %d to 200 knots 6 seconds" % F.GEAR_DOWN_KT,
           "`=` %s (%s steps of throttle)" % (times(F.GLIDE_STEPS), WORDS[F.GLIDE_STEPS].split()[0]),
           "reads %d for five steps, but a step moves its\n    needle too little to tell %d from %d" % (
               FIVE_OVER_IDLE_RPM, FIVE_OVER_IDLE_RPM + STEP_RPM, FIVE_OVER_IDLE_RPM + 2 * STEP_RPM),
           "the field's %d ft (two thirds of the height held, plus %d ft" % (FIELD_FT, round(FIELD_FT / 3, -1)),
           "%s; the ALT dial reads %d already in the air): `-` %s" % (down(), FIELD_FT, times(F.TO_IDLE)),
           "stands within some %d" % F.STOP_S,
           "The jet slows from some %d to %d knots." % F.MILE_KT,
           "the HUD reads %d to %d knots as the wheels leave the ground" % F.LIFTOFF_KT,
           "some %d to %d nm behind you as you touch down, some %g to %g minutes after" % (
               F.ESCORT_NM + (F.DOWN_AFTER_START[0] / 60, F.DOWN_AFTER_START[1] / 60)),
           "the sink building to some %d to %d ft a\n    second" % F.SINK_FPS[0],
           "the speed easing toward 135 knots (%d to %d at the" % F.TOUCH_KT[0],
           "sinking at most some %d to %d ft a second (a\nright run %d to %d)" % (F.SINK_FPS[F.ALONE] + F.SINK_FPS[0]),
           "| Under this: two short, `=` %s |" % times(F.MEND_UP), "| This or more: two over, `-` %s |" % times(F.MEND_BACK),
           "`=` %s for two short, `-` %s for two over" % (times(F.MEND_UP), times(F.MEND_BACK)),
           "press `c` (chaff) every %s" % seconds(F.CHAFF_EVERY)]
    for label, mile in zip(starts, F.START_NM):
        out.append("| %s | %d/QOR | %d/QOR |" % (label, mile, mile + F.RUNS_SOONER))
    # The FF figure's table: each column from its line to the next line's reading less 10 (it
    # reads in tens), by the way down's rows.
    out.append("| Height held | FF: two short or more, `=` %s | one short, `=` %s | right, no mend | one over, `-` %s | "
               "two over or more, `-` %s |" % (times(2), times(1), times(1), times(2)))
    for label, (one_short, right, one_over, two_over) in zip(starts, F.FF_LINES):
        out.append("| %s | under %s | %s to %s | %s to %s | %s to %s | %s or more |" % (
            label, feet(one_short), feet(one_short), feet(right - 10), feet(right), feet(one_over - 10),
            feet(one_over), feet(two_over - 10), feet(two_over)))
    rows = ["under %s ft" % feet(F.BANDS[0])] + ["%s to %s ft" % (feet(a), feet(b))
                                                  for a, b in zip(F.BANDS, F.BANDS[1:])]
    rows.append("%s ft or more" % feet(F.BANDS[-1]))
    spans = ["%s to %s ft" % (check[0], check[1]), "%s to %s ft" % (check[1], check[2]),
             "%s to %s ft" % (check[2], check[3]), "%s ft or higher" % check[3]]
    for label, at, slow, fast in zip(rows, spans, F.SLOW, F.FAST):
        if slow is None:  # no slow line: two short is left alone
            out.append(re.compile(r"\| %s \| %s \| none: no mend \| under %s \| %s \|" % (
                re.escape(label), re.escape(at), re.escape(mach(fast)), re.escape(mach(fast)))))
            continue
        out.append(re.compile(r"\| %s \| %s[^|]* \| %s \| %s to %s \| %s \|" % (
            re.escape(label), re.escape(at), re.escape(mach(slow)), re.escape(mach(slow)), re.escape(mach(fast - 1)),
            re.escape(mach(fast)))))
    for way, miscount in (("right, or mended at the FF figure", 0), ("`=` two short, mended at the check", -2),
                          ("`=` two over, mended at the check", 2),
                          ("`=` two short, levelled under %s ft" % feet(F.BANDS[0]), F.ALONE)):
        past = ", or up to %g nm past the field's middle" % F.PAST[miscount] if F.PAST[miscount] else ""
        out.append("| %s | %s%s | %d to %d s | %s | %s |" % ((way, nm(F.TOUCHDOWN[miscount]), past)
                                                          + F.AFTER_GEAR[miscount]
                                                          + tuple(nm(span) for span in F.STOOD[miscount])))
    return out


def hammer():
    F = Hammer
    R, T = F.READINGS, F.TIMES
    return ["| under %s |" % mach(F.SLOW), "| %s to %s | right |" % (mach(F.SLOW), mach(F.FAST)),
            "| over %s |" % mach(F.FAST),
            "reads under %s (some %d to %d knots" % ((mach(F.GEAR_MACH),) + R["the KTS dial at Mach under .490, knots"][2]),
            "as its height passes %s ft (the \"%.1f\" on its height scale, the ALT dial's figure turning to %d)" % (
                feet(F.CHECK_AT), F.CHECK_AT / 1000, dial(F.CHECK_AT - 1)),
            "| The HUD's Mach number as its height passes %s ft |" % feet(F.CHECK_AT),
            re.compile(r"\| under %s \| the `=` came short[^|]*\| `=` %s \|" % (re.escape(mach(F.SLOW)), times(F.MEND))),
            re.compile(r"\| over %s \| the `=` ran over[^|]*\| `-` %s \|" % (re.escape(mach(F.FAST)), times(F.MEND))),
            "At \"%d/QOR\": hold `-` (idle; or press it %s)" % (F.IDLE_NM, times(F.IDLE_PRESSES)),
            "the RPM gauge falls to %d" % IDLE_RPM, "with the %d presses made one by one): `g`" % F.IDLE_PRESSES,
            "`=` %s (%s steps of throttle: the RPM gauge reads %d, its needle just short of 6 o'clock; %s presses "
            "leave it at %d, %s take it to %d)" % (
                times(F.GLIDE_STEPS), WORDS[F.GLIDE_STEPS].split()[0], FIVE_OVER_IDLE_RPM,
                WORDS[F.GLIDE_STEPS - 2].split()[0], FIVE_OVER_IDLE_RPM - 2 * STEP_RPM, WORDS[F.GLIDE_STEPS + 2].split()[0],
                FIVE_OVER_IDLE_RPM + 2 * STEP_RPM),
            "%s, and the autopilot's A lamp goes out; the ALT dial reads %d already in the air): `-` %s (idle; %s "
            "after the check's `=` %s" % (down(), FIELD_FT, times(F.TO_IDLE), WORDS[F.TO_IDLE + 1].split()[0], times(F.MEND)),
            "the RPM gauge %s steps up or down" % WORDS[F.MEND].split()[0],
            "holds its height, %s" % ft(F.RUN_IN),
            "works %s off" % nm(F.ROUND_WORKS), "%g nm off or more" % F.SA_6_CLEAR, "stops within some %d seconds" % F.STOP_S,
            "| `-` held, counted right or mended | %s" % nm(F.TOUCHDOWN[False]),
            "| the %d `-` pressed one by one, counted right or mended | %s" % (F.IDLE_PRESSES, nm(F.TOUCHDOWN[True])),
            "to some %d to %d at the first \"IN RNG\" and %d to %d at the second" % (
                R["the HUD's speed at the first IN RNG, knots"][2] + R["the HUD's speed at the second IN RNG, knots"][2]),
            "the nearer some %d to %d nm off, filled" % F.HALLS_SHOW,
            "(%d to %d seconds after `4`), some %d nm out" % (T["IN RNG on the nearer hall, s after 4"][2]
                                                            + (F.IN_RNG_AT["nearer"],)),
            "some %d to %d seconds later the map is drawn again" % T["the halls on the map again, s after @"][2],
            "%d to %d seconds after the first \"IN RNG\", about %d nm past the nearer hall and some %d nm from the farther"
            % (T["IN RNG on the farther hall, s after the first"][2] + (F.PAST_NEARER, F.IN_RNG_AT["farther"])),
            "Some %g to %g minutes to the descent" % tuple(s / 60 for s in T["14/QOR, s after y and l"][2]),
            "then some %d to %d, the KTS dial %d to %d, the height %s" % (
                R["the HUD's speed at 14/QOR, knots"][2] + R["the KTS dial at 14/QOR, knots"][2]
                + (ft(R["the height at 14/QOR, ft"][2]),)),
            "(some %d to %d knots on the KTS dial, %d to %d on the HUD; some %d to %d seconds after the first `-` with the "
            "key held; %d to %d seconds with the %d presses made one by one)" % (
                R["the KTS dial at Mach under .490, knots"][2] + R["the HUD's speed at Mach under .490, knots"][2]
                + F.GEAR_KEYED[False] + F.GEAR_KEYED[True] + (F.IDLE_PRESSES,)),
            "some %d to %d seconds after the gear" % T["the check's 9,000 ft, s after the gear"][2],
            "%g to %g minutes after the gear went down (%g to %g after a mend), at some %d to %d knots on the HUD" % (
                tuple(s / 60 for s in T["the touchdown, s after the gear"][2][0] + T["the touchdown, s after the gear"][2][2])
                + R["the HUD's speed at the touchdown, knots"][2]),
            "The whole flight takes some %g to %g minutes." % F.FLIGHT_MIN]


def weasel():
    F = Weasel
    R, T = F.READINGS, F.TIMES
    return ["`\\` and `-`, and `q` %s" % times(F.COMPRESSED),
            "reads %d nm: `Q` %s (the time back to 1)" % (F.BACK_AT_NM, times(F.COMPRESSED)),
            "straight ahead, %d nm off (at once, if you came back at %d)" % (F.SHOWS_NM, F.SHOWS_NM),
            "`-` %s (the throttle at six tenths), `b` (the speed brake), `a` (the autopilot off) and keypad 8 %s" % (
                times(F.SIX_TENTHS), times(F.NOSE_DOWN)),
            "When the nose is %d degrees down (the pitch ladder's %d rung" % (F.NOSE_AT, F.NOSE_AT),
            "At %s ft on the altimeter: `a`" % feet(F.LEVEL_CUE_FT),
            "reads under %s (some 270 knots" % mach(F.GEAR_M),
            "The check, from the level-off to %d/QOR (table below): at %d/QOR the HUD's Mach number" % (
                F.GLIDE_NM, F.CHECK_NM),
            "at %d/QOR the Mach number %s or more" % (F.CHECK_NM, mach(F.SHORT_M)),
            "at %d/QOR the Mach number under %s, and from the level-off to %d/QOR the altimeter never %d ft under"
            % (F.CHECK_NM, mach(F.SHORT_M), F.GLIDE_NM, F.SUNK),
            "| `-` %s; it falls under %s" % (times(F.MEND), mach(F.GEAR_M)), "(`g` once under %s" % mach(F.GEAR_M),
            "the altimeter %d ft or more under the level-off height before %d/QOR" % (F.SUNK, F.GLIDE_NM),
            "| the ten `-` came two over | `=` %s:" % times(F.MEND),
            "a right count is mostly under %s" % mach(F.GEAR_M),
            "(the RPM gauge back at %d) the Mach number falls under %s" % (TEN_UNDER_MIL_RPM, mach(F.GEAR_M)),
            "When the HUD's distance to the runway reads %d (it counts whole miles): `a` (off) and `-` %s" % (
                F.GLIDE_NM, times(F.GLIDE_STEPS)),
            "%s; the ALT dial reads %d already in the air): `-` %s (idle)" % (down(), FIELD_FT, times(F.TO_IDLE)),
            "The level-off: %s on the ALT dial" % ft(F.LEVEL), "The level-off: %s on the ALT dial, %d to %d nm from the field" % ((ft(F.LEVEL),) + F.LEVEL_NM),
            "| right | %s |" % nm(F.TOUCHDOWN[0]), "| the ten `-` two short, mended | %s |" % nm(F.TOUCHDOWN[-2]),
            "| the ten `-` two over, mended | %s |" % nm(F.TOUCHDOWN[2]), "within %d nm of the field's middle" % F.STOOD_NM,
            "| height, ft | %s |" % " | ".join("%s to %s" % (feet(F.GLIDE_FT[n][0]), feet(F.GLIDE_FT[n][1])) for n in (3, 2, 1)),
            "the jet stops some 20 to %d s after the touchdown" % F.STOP_S,
            "Some %d to %d seconds later (the later you came back, the sooner)" % F.TIMES[
                "the first battery, s after Q"][2],
            "the heading steady, some %d to %d s after `l`" % F.TIMES["flying straight home, s after l"][2],
            "some %s to %s ft a minute at %s ft" % (feet(F.READINGS["the dive at {:,} ft, ft a minute".format(
                F.LEVEL_CUE_FT)][2][0]), feet(F.READINGS["the dive at {:,} ft, ft a minute".format(
                    F.LEVEL_CUE_FT)][2][1]), feet(F.LEVEL_CUE_FT)),
            "falls under %s some %d to %d s after `a` (two over, some %d to %d s)" % (
                (mach(F.GEAR_M),) + F.TIMES["Mach under %s, s after the level-off's a" % mach(F.GEAR_M)][2][0]
                + F.TIMES["Mach under %s, s after the level-off's a" % mach(F.GEAR_M)][2][2]),
            "near %s to %s ft" % (feet(R["the height held at 5x, ft"][2][0]), feet(R["the height held at 5x, ft"][2][1])),
            "some %d to %d nm to the waypoint, the battery shows" % R["nm to waypoint 1 as the southern battery shows"][2],
            "Some %d to %d s after `w` that battery shows the same way, straight ahead, %d nm off (about %d to %d nm to the "
            "waypoint)" % (T["the western battery, s after w"][2] + (F.SHOWS_NM,)
                           + R["nm to waypoint 2 as the western battery shows"][2]),
            "heading some %d to %d, the runway some %d to %d nm off; the turn costs it up to some %s ft" % (
                R["the heading flying straight home"][2] + R["nm to QOR flying straight home"][2] + (feet(F.TURN_FT),)),
            "some %d to %d s after keypad 8): keypad 5" % F.NOSE_AT_S,
            "The jet comes down at first at some %s to %s ft a minute (the HUD's speed some %d to %d knots)" % (
                (feet(R["the dive's first sink, ft a minute"][2][0]), feet(R["the dive's first sink, ft a minute"][2][1]))
                + R["the HUD's speed in the dive, knots"][2]),
            "level for some %g to %g minutes" % tuple(s / 60 for s in T["the level flight, s from the gear to 3/QOR"][2][0]),
            "the level flight from the gear to 3/QOR takes some %g to %g minutes" % tuple(
                s / 60 for s in T["the level flight, s from the gear to 3/QOR"][2][0]),
            "at some 285 knots (%s to %s)" % tuple(mach(m) for m in F.MACH_AT_CHECK[-2]),
            "Two short stands at some %s to %s at 8/QOR" % tuple(mach(m) for m in F.MACH_AT_CHECK[-2]),
            "a slow hand's up to some %s; two over reads lower still, some %s to %s" % (
                (mach(F.MACH_AT_CHECK[0][1]),) + tuple(mach(m) for m in F.MACH_AT_CHECK[2])),
            "it falls under %s some %d to %d s later: `g`" % (
                (mach(F.GEAR_M),) + T["Mach under %s, s after the mend's -" % mach(F.GEAR_M)][2][-2]),
            "the Mach number falls under %s within some %d s after `-`" % (
                mach(F.GEAR_M), T["Mach under %s, s after the mend's -" % mach(F.GEAR_M)][2][-2][1]),
            "comes down at some %s to %s ft a minute onto the level ground" % tuple(
                feet(v) for v in F.GLIDE_SINK),
            "The whole flight takes some %g to %g minutes." % F.FLIGHT_MIN]


def tide():
    F = Tide
    miles = sorted(F.GLIDE, reverse=True)
    right = (F.GLIDE[F.CHECK_NM] - F.OFF_FT, F.GLIDE[F.CHECK_NM] + F.OFF_FT)
    three = F.GLIDE[F.CHECK_NM] + 3 * F.PER_FT
    return ["| HUD | %s |" % " | ".join("%d/QOR" % m for m in miles),
            "| the table's height | %s |" % " | ".join("%s ft" % feet(F.GLIDE[m]) for m in miles),
            "| a right count reads (the later the keys, the higher) | %s |" % ft(F.AT_CHECK[0]),
            "| At %d/QOR the HUD reads |" % F.CHECK_NM, "| %s | right |" % ft(right),
            "| more than %s ft (two steps high reads %s to %s)" % (feet(right[1]), feet(F.AT_CHECK[-2][0]),
                                                                   feet(F.AT_CHECK[-2][1])),
            "| less than %s ft (two steps low reads %s to %s)" % (feet(right[0]), feet(F.AT_CHECK[2][0]),
                                                                  feet(F.AT_CHECK[2][1])),
            "`-` once for each full %d ft above %s, %s at most (three presses from %s to %s ft, four from %s up)" % (
                F.PER_FT, feet(F.GLIDE[F.CHECK_NM]), WORDS[F.MOST_BACK].split()[0], feet(three),
                feet(three + F.PER_FT - 1), feet(three + F.PER_FT)),
            "at %d/QOR or nearer: `-` once, twice from %s ft, three times from %s ft" % (
                F.LATE_NM, feet(F.LATE_FT[0]), feet(F.LATE_FT[1])),
            "and `=` %s (the speed to hold it)" % times(F.LOW_UP),
            "`a` again (the autopilot off) and `-` %s" % times(F.LOW_BACK),
            "after `a` and `=` %s, the A lamp lit and %s higher" % (times(F.LOW_UP), pairs_word(STEP_RPM * F.LOW_UP)),
            "At %d: `-` %s" % (F.GLIDE_NM, times(F.GLIDE_STEPS)),
            "the RPM gauge reads %d (needle at 8 o'clock); %d when two went missing, %d with two too many" % (
                TEN_UNDER_MIL_RPM, TEN_UNDER_MIL_RPM + 2 * STEP_RPM, TEN_UNDER_MIL_RPM - 2 * STEP_RPM),
            "the check at %d/QOR mends it" % F.CHECK_NM,
            "(the HUD reads %d/QOR down to %d/QOR" % tuple(reversed(F.READINGS["the touchdown, NN/QOR"][2])),
            "reads under %s (some 290" % mach(F.GEAR_MACH), "or at %d/QOR should it still read more: `g`" % F.CHECK_NM,
            "The check, once, at %d/QOR" % F.CHECK_NM,
            "When the range reads %.1f (up to some %d seconds after the lock: the later the lock, the sooner): "
            "`Enter`, and `Enter` again about every five seconds, %s in all" % (
                F.FIRE_NM, F.TIMES["the 12.0, s after the lock"][2][1], WORDS[F.AIM_120S].split()[0]),
            "Some %d to %d seconds later the ground map shows the ships" % F.TIMES[
                "the ships, s after the ground map's keys"][2],
            "once the ships show there again (some %d to %d seconds)" % F.TIMES["the ships again, s after @"][2],
            "its range, some %g to %g nm, in the HUD's lower right" % F.SECOND_LOCK_NM,
            "the time comes back as the HUD reads %d to %d" % tuple(reversed(F.ONE_X_NM)),
            "The jet slows from some %d to %d knots" % F.READINGS["the HUD's speed at 26/QOR, knots"][2],
            "some %d to %d s after the keys, at some %s to %s ft and %d to %d nm out" % (
                F.GEAR_CUE_S + (feet(F.GEAR_CUE_FT[0]), feet(F.GEAR_CUE_FT[1])) + F.GEAR_CUE_NM),
            "The whole flight takes some %d to %d minutes." % F.FLIGHT_MIN,
            "The touchdown comes some %g to %g minutes after the throttle came back, at some %d to %d knots" % (
                tuple(x / 60 for x in F.DOWN_AFTER_GLIDE) + F.TOUCH_KT),
            "some %d to %d seconds after the\n   start" % F.MIG_SHOWS,
            "the ships straight ahead, %d to\n   %d nm off" % F.SHIPS_NM,
            "The Mavericks fly some %d to %d seconds by themselves" % F.MAV_FLIES,
            "the jet slows to some %d to %d knots on the HUD" % F.GEAR_DOWN_KT,
            "\"IN RNG\" shows on the video some %d nm out" % F.IN_RANGE_NM,
            "`q` %s to hurry" % times(F.COMPRESSED), "at %d, `Q` %s" % (F.BACK_AT_NM, times(F.COMPRESSED)),
            "it must be back before %d" % F.GLIDE_NM,
            "%s): `-` %s more" % (down(), WORDS[F.TO_IDLE].replace(" times", " times")),
            "above %s, four at most" % feet(F.GLIDE[F.CHECK_NM]), "at %d/QOR or nearer" % F.LATE_NM,
            "sinks at some 1,000 to %s ft a minute" % feet(F.SINKS_FPM),
            "the jet stops within some %d seconds of the first press" % F.STOP_S,
            "| right count | %s" % nm(F.TOUCHDOWN[None]), "| two steps high, mended | %s |" % nm(F.TOUCHDOWN["high"]),
            "| two steps low, mended | %s |" % nm(F.TOUCHDOWN["low"]), "mended | %s |" % nm(F.TOUCHDOWN["late"]),
            "the jet stands from %g nm short of the field to %g nm past its middle" % (F.STOP[1], -F.STOP[0])]


NUMBERS = {1: "one", 2: "two", 3: "three", 4: "four", 5: "five", 6: "six", 7: "seven", 8: "eight", 9: "nine",
           10: "ten", 11: "eleven", 12: "twelve", 13: "thirteen", 14: "fourteen", 15: "fifteen"}


def pairs_word(n):
    return {4: "four", 6: "six", 8: "eight"}.get(n, str(n))


def nightfall():
    F = Nightfall
    return ["`\\` and `-` once (military power: the RPM gauge reads %d)" % MIL_RPM,
            "When the HUD's lower right reads %d/QOR (%d nm to Qor's runway): `l`" % (F.TURN_BACK_NM, F.TURN_BACK_NM),
            "The %d/QOR reading lasts" % F.TURN_BACK_NM,
            "At %d/QOR: `l`, `@` and `-` %s (the RPM gauge reads %d)" % (
                F.TURN_BACK_NM, times(F.LAST_PASS_STEPS), TEN_UNDER_MIL_RPM),
            "After the third pass's Mavericks: `l` and `-` %s" % times(F.HOME_STEPS),
            "The RPM gauge reads %d (its needle a little past 6 o'clock); two presses short leave it at %d, two over "
            "take it to %d" % (F.HOME_RPM, F.HOME_RPM + 2 * STEP_RPM, F.HOME_RPM - 2 * STEP_RPM),
            "the HUD's height as its miles turn to %d and to %d (table)" % F.CHECK_MILES,
            "| HUD | %d/QOR | %d/QOR | %d/QOR |" % (F.CHECK_MILES + (F.GEAR_NM,)),
            "| From %d/QOR to %d/QOR the jet falls |" % F.CHECK_MILES,
            "At %d/QOR: `g`" % F.GEAR_NM, "Lower it at %d/QOR" % F.GEAR_NM,
            "| `-` %s |" % times(F.MEND_BACK),
            "`=` %s; %s if the altimeter then reads under %s ft" % (
                times(F.MEND_UP), WORDS[F.MEND_UP_LOW].split()[0], feet(F.LOW_AT_9)),
            "%s; the ALT dial reads %d already in the air): `-` %s (idle)" % (down(), FIELD_FT, times(F.TO_IDLE)),
            "for each `=` of the mend beyond %s" % pairs(F.MEND_BACK),
            "| the P at once | %s |" % nm(F.LAUNCH[False]), "| after presses of `1` | %s" % nm(F.LAUNCH[True]),
            "| %s to %s ft (a right count falls %s to %s) | right |" % (
                feet(F.FLAT_11_9), feet(F.STEEP_11_9), feet(F.FALL_11_9[0]), feet(F.FALL_11_9[1])),
            "| less than %s ft" % feet(F.FLAT_11_9), "| more than %s ft" % feet(F.STEEP_11_9),
            "more than %s ft: they" % feet(F.OVER_GUNS_FT),
            "at %s ft, heading west" % feet(F.START_FT), "the height, %s ft)" % feet(F.START_FT),
            "counts the miles to it: %d to %d/QOR" % F.TURN_MILES,
            "shows some %d to %d seconds after the start" % F.READINGS["the first filled symbol, s after the start"][2],
            "it takes %s to %s presses" % (NUMBERS[F.PRESSES[0]], NUMBERS[F.PRESSES[1]]),
            "the second at some %s to %s, the third at %s to %s" % tuple(feet(h) for h in F.READINGS[
                "the second pass's height, ft"][2] + F.READINGS["the third pass's height, ft"][2]),
            "the jet slows to some %d to %d knots and then sinks at some %s to %s ft a minute" % (
                F.READINGS["the HUD's speed at 11/QOR, knots"][2][0] + tuple(
                    feet(x) for x in F.READINGS["the sink at 11/QOR, ft a minute"][2][0])),
            "the jet slows to some %d to %d knots by the touchdown" % F.READINGS[
                "the HUD's speed as the wheels are down, knots"][2],
            "some %g to %g minutes later (%g to %g after a mend)" % tuple(
                x / 60 for x in F.DOWN_AFTER_GEAR[None] + F.DOWN_AFTER_GEAR["mended"]),
            "The whole flight takes some %g to %g minutes." % F.FLIGHT_MIN,
            "They fly some %d to %d\n   seconds on the first two passes (the nearer, the shorter), %d to %d on the" % (
                F.MAV_FLIES[False] + F.MAV_FLIES[True]),
            "| height, ft (the higher the passes, the higher here) | %s |" % " | ".join(
                "%s to %s" % tuple(feet(x) for x in F.READINGS["the height at %d/QOR, ft" % m][2][0])
                for m in F.CHECK_MILES + (F.GEAR_NM,)),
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


def lacks(text):
    """What the manual's TEXT lacks of figures.py's figures, as lines."""
    found = sections(text)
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
                ok = bool(text.search(body) or text.search(flat))
            if not ok:
                missing.append("%s: %r" % (title, text if isinstance(text, str) else text.pattern))
    return missing


def main(path):
    missing = lacks(open(path, encoding="utf-8").read())
    for m in missing:
        print("manual_figures: MANUAL.md lacks %s" % m)
    total = sum(len(t()) for t in SECTIONS.values())
    print("manual_figures: %d of %d figures as figures.py has them" % (total - len(missing), total))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "MANUAL.md"))

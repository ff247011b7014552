"""The campaign's figures, in one place: the mission scripts hold the flights to them,
mutants.py names them, manual_figures.py holds MANUAL.md's campaign tables to them and
measure.py prints what flights at fresh paces read against them.

Two kinds:
 - A decision (DECISION in a name's comment): a check's line between a right run and a wrong one,
   a cue the player acts on. Exact: the scripts hold it to the unit the screen shows, and a
   miscounted run must read on its side of the line (the runs +few and +many).
 - A description: where the jet lands or stands, a height held, a time, a range. Said as a person
   reads it on the screen and rounded outward: whole miles (the HUD's NN/QOR and its range),
   hundreds of feet (the ALT dial shows the hundred below: dial()), times to 5 s; each range
   covers every pace a person flies (0 to 6 s late at each step, runs pressed by hand, each
   miscount the manual mends), as measure.py measured it over fresh seeds, with room beyond.
   A flight that is won fails on one only when it reads outside what a person would call it.
   Rounded outward: the low end to the whole mile (the hundred feet) at least a tenth (a hundred)
   under the lowest flown, the high end likewise over the highest.

Miles are nautical miles from the field's middle (QOR_FIELD) unless a name says otherwise;
heights are feet as the ALT dial reads them; Mach numbers are the HUD's figure in thousandths."""


def dial(height):
    """The ALT dial's reading: the hundred at or below the height."""
    return int(height // 100) * 100


def within(value, span):
    """VALUE inside SPAN (low, high), both ends counted."""
    return span[0] <= value <= span[1]


def nm(span):
    """A span of miles as the manual writes it: "2 to 4 nm"."""
    return "%g to %g nm" % span


def ft(span):
    """A span of heights as the manual writes it: "1,700 to 2,900 ft"."""
    return "%s to %s ft" % ("{:,}".format(span[0]), "{:,}".format(span[1]))


def mach(m):
    """A Mach number as the HUD shows it: ".237"."""
    return ".%03d" % m


# The RPM gauge (percent) as every mission reads it: each step of throttle moves it STEP_RPM.
STEP_RPM = 2
IDLE_RPM = 50  # at idle, once the needle has stopped in the air
MIL_RPM = 100  # military power
IDLE_STOOD_RPM = 75  # at idle, at most, once the jet stands (the engine winds down slowly)
FIVE_OVER_IDLE_RPM = 59  # five steps over idle: the gauge cuts the fraction of 60
TEN_UNDER_MIL_RPM = 80  # ten steps under military power
FIFTEEN_UNDER_MIL_RPM = 70  # fifteen steps under military power
LANDED_R = 5  # the HUD's boxed R once the wheels are on the ground, and stays
FIELD_FT = 400  # Qor's height: the altimeter on the ground there


class Homeguard:
    # The take-off's cues: full afterburner (\\ AB_PRESSES times); at ROTATE_KT on the HUD keypad 2
    # STICK_BACK times; as the HUD's height passes LEVEL_CUE_FT, - AB_OUT times and a.
    AB_PRESSES, ROTATE_KT, STICK_BACK, LEVEL_CUE_FT, AB_OUT = 3, 160, 5, 1000, 3
    LEVELLED_KT = 250  # the level-off read once the speed is past this (turned back south: t from there)
    # DECISION: a bomber's cue, a box more than BOX_UP_NM up the radar page that spans PAGE_NM.
    BOX_UP_NM, PAGE_NM = 5, 40
    FIRE_NM = 12.0  # DECISION: the AIM-120's cue, the HUD's range at 12.0 or less
    SHOTS = {1: 2, 2: 3}  # AIM-120s at each bomber
    # DECISION: the way down begins at the mile START_NM[band] for the height held, the bands split at
    # START_BANDS; a mile sooner (RUNS_SOONER) with idle's IDLE_PRESSES presses one by one.
    START_BANDS, START_NM, RUNS_SOONER = (2000, 3000, 4000), (8, 9, 10, 11), 1
    IDLE_PRESSES = 25
    GEAR_CUE_KT = 250  # DECISION: the gear's cue, the HUD's speed at 250 or under
    GLIDE_STEPS = 5  # = after the gear
    TO_IDLE = 10  # - after the touchdown
    # The gear up before 300 knots on the HUD, the manual's advice (6 s late and slow of hand it comes at
    # some 280 to 310); DECISION: up (its lamp out) below 350 on the KTS dial, where it is damaged.
    GEAR_ADVICE, GEAR_LIMIT = 300, 350
    GEAR_G = (200, 320)  # knots on the HUD as g goes in, any pace (flown: 228 to 306)
    HIGH, DOWN_TO = 5000, 4500  # DECISION: a level-off at HIGH ft or more is taken down, levelled from DOWN_TO
    # DECISION, the count of the gear's =: the FF figure (fuel flow, pounds an hour, shown in tens)
    # once its hundreds stand, by the height held in START_BANDS' rows. FF_LINES[row]: the lowest
    # reading of one short, right, one over, two over (under the first, two short or more). A step
    # is some 390 near the ground, 340 at 4,500 ft, and the speed at the gear moves a reading by up
    # to 4%: each line lies midway between the two counts it parts at its row's heights and the
    # gear's speeds (flown: held 1,315 to 1,840 ft, two short 1,150 to 1,180, one short 1,530 to
    # 1,570, right 1,920 to 1,970, one over 2,300 to 2,360, two over 2,690 to 2,760; held 2,406 to
    # 2,472 ft, one short 1,480, right 1,850, one over 2,230, two over 2,600; held 3,528 to 4,353 ft,
    # one short 1,370 to 1,430, right 1,720 to 1,780, one over 2,060 to 2,140).
    FF_LINES = ((1350, 1750, 2130, 2520), (1300, 1670, 2050, 2420), (1250, 1600, 1960, 2330),
                (1200, 1540, 1890, 2230))
    # ft: the level-off after the take-off, any key 0 to 6 s late, runs by hand (flown: 1,200 to
    # some 5,900; from 5,000 the manual takes it down).
    LEVEL = (1000, 7000)
    # nm on the HUD's range where each bomber first shows in the box (flown: 22.9 to 26.5, 14.1 to 16.1).
    BOXED = {1: (22, 27), 2: (14, 17)}
    LOCK_TO_12 = 60  # s from the first bomber's lock to the 12.0, at the latest (the later the lock, the sooner)
    # s from the way down's mile to 250 knots on the HUD: idle held, pressed one by one (flown: 19.9
    # to 27 and 30 to 37.3, this person's delay included).
    SLOWED = {False: (15, 30), True: (25, 40)}
    # Knots on the HUD as the gear comes down, a few seconds after its cue: 6 s late it comes at the
    # low end (flown: 179 to 241).
    GEAR_DOWN_KT = 170
    # DECISION, the way down's check (for a run of = the gauge did not mend): the HUD's Mach number
    # as the height passes a third of the way down from the level-off to the field, read then or a
    # person's delay later. Under SLOW[band] the run of = came short, at FAST or more it ran over.
    # The bands: level-offs under 1,500 ft, 2,000, 3,000, higher. Each line lies between what the
    # two runs it parts read over some 600 flights at fresh paces (0 to 6 s, uneven, runs by hand):
    # right from .222, .219, .214, .211; two short up to .221, .212, .212, .202; two over from .243,
    # .242, .240, .239. Under the first band the two runs touch: there is no slow line, and two
    # short left alone comes down as ALONE.
    BANDS = (1500, 2000, 3000)
    SLOW = (None, 217, 213, 207)
    ALONE = "short alone"
    FAST = (240, 237, 233, 228)
    # DECISION, the check's mends: found this late, they go past the count (the jet has flown a
    # third of the way down on it): = four times for two short, - three times for two over.
    MEND_UP, MEND_BACK = 4, 3
    # DECISION: two over and mended at the check touches down late, with the MiG-29 escort close
    # behind: from the mend to the touchdown, chaff every so many seconds (a bundle keeps a
    # fighter's radar from locking for some 15 s; a hand up to 6 s late still drops one within 11).
    CHAFF_EVERY = 5
    # The touchdown, whole miles from the field: a way down set right or mended at the gauge, two
    # short and mended at the check, two over and mended at the check, two short left alone (flown:
    # 1.24 to 4.42, 2.1 to 4.52, 0.66 past to 3.63, 3.24 to 3.76).
    TOUCHDOWN = {0: (1, 5), -2: (1, 5), 2: (0, 4), ALONE: (2, 5)}
    # s from the gear to the touchdown, by the way flown, to 5 s (flown: 35 to 116, 43 to 107, 57 to
    # 140, 42 to 45).
    AFTER_GEAR = {0: (30, 120), -2: (40, 110), 2: (50, 150), ALONE: (35, 55)}
    # nm from the field the jet stands, by the way flown: idle and the wheel brakes at once, and 40 s
    # late (flown: 0.79 to 4.08 and 0.12 to 3.24; 1.64 to 3.54 and 0.46 to 2.34; 0.13 to 2.59 and
    # 0.12 to 1.94; 3.28 to 3.5 and 2.7 to 2.9).
    STOOD = {0: ((0, 5), (0, 4)), -2: ((1, 4), (0, 3)), 2: ((0, 3), (0, 3)), ALONE: ((2, 5), (1, 4))}
    # Two over and mended may come down past the field's middle, on the runway: so many nm at most
    # (flown: 0.43).
    PAST = {0: 0, -2: 0, 2: 1, ALONE: 0}
    STOP_S = 25  # s from the wheel brakes to standing, at most (with idle: some 15 to 20)
    LIFTOFF_KT = (200, 290)  # the HUD's speed as the wheels leave the ground, any pace (flown: 209 to 281)
    DOWN_AFTER_START = (390, 510)  # s from the start to the touchdown, every way (flown: 415 to 502)
    # nm the MiG-29 escort is off as the wheels touch, every way, whole miles (flown: 2.7 to 10.7).
    ESCORT_NM = (2, 11)
    MILE_KT = (620, 640)  # the HUD's speed at the way down's mile (flown: 626 to 631)
    # The HUD's speed at the touchdown, a right count (flown: 129 to 139).
    TOUCH_KT = {0: (125, 140)}
    # ft a second, the steepest sink from the gear to the touchdown: a right count, two short left
    # alone from under the first band (flown: 39 to 55, 56).
    SINK_FPS = {0: (35, 60), ALONE: (55, 75)}


class Hammer:
    GM, FTT = 7, 8
    IDLE_NM = 14  # DECISION: idle and the speed brake at 14/QOR
    IDLE_PRESSES = 25  # or - held
    GLIDE_STEPS = 5  # = after the gear
    MEND = 3  # DECISION: the check's mend, = or - so many times
    TO_IDLE = 5  # - after the touchdown (one more after the mend's =)
    CHECK_AT = 9000  # DECISION: the check's cue, the ALT dial passing 9,000 ft
    # DECISION: the check's lines on the HUD's Mach number: under SLOW the = came short, over FAST they
    # ran over. Flown at every pace a right count read .228 to .231, two short .216 to .219, two over
    # .243 to .245.
    SLOW, FAST = 224, 237
    GEAR_MACH = 490  # DECISION: the gear's cue, the HUD's Mach number under .490 (some 265 knots on the KTS dial)
    HALLS_SHOW = (11, 12)  # nm to the nearer hall as the halls show on the ground map (flown: 11.2 to 11.7)
    RUN_IN = (11400, 12100)  # ft on the ALT dial held at military power at the first IN RNG (flown: 11,550 to 12,000)
    # nm from the hall at its IN RNG, at most: it lights as the bomb can glide there, no sooner
    # (DECISION for the release: a release before it falls short).
    IN_RNG_NM = {"nearer": 5.6, "farther": 6.6}
    IN_RNG_AT = {"nearer": 5, "farther": 6}  # whole nm from each hall at its IN RNG (flown: 4.9 to 5.04, 6.05 to 6.17)
    PAST_NEARER = 2  # whole nm past the nearer hall at the farther's IN RNG (flown: 1.85 to 1.95)
    ROUND_WORKS = (2, 5)  # nm: the turn for home passes the works so far off at its nearest (flown: 2.1 to 4.6)
    SA_6_CLEAR = 14.0  # DECISION: nm the SA-6 battery stays off, at least (its reach)
    HOLDS, HELD_TO = 12, 200  # s after the gear's keys the height still held, to so many feet
    GEAR_AFTER = (25, 30)  # s from the first - to Mach under .490, at the latest (idle held, runs one by one)
    # The touchdown, whole miles from the field: with idle's - held, and pressed 25 times by hand,
    # counted right or mended (flown: 1.95 to 4.05, and 0.7 to 2.5).
    TOUCHDOWN = {False: (1, 5), True: (0, 3)}
    STOP_S = 20
    # s from the first - at 14/QOR to Mach under .490: idle's - held, and pressed 25 times by hand
    # (flown: 15.8 to 16.4, 25.1 to 28.5).
    GEAR_KEYED = {False: (15, 20), True: (20, 40)}
    FLIGHT_MIN = (8, 9)  # minutes from the start to standing at Qor (flown: 8.13 to 8.76)
    # Descriptions held where they show: a time (s) from an action's keys or a cue (a name's start)
    # to another's, and a reading at a cue, each within its span (a dict: by the miscount). Flown:
    # IN RNG 63.8 to 69.1 s after 4; the map again 5.2 to 5.5 s after @; the second IN RNG 47.1 to
    # 48.2 s after the first; 14/QOR 129.8 to 139.7 s after y; the check 57.5 to 101 s after the gear;
    # the touchdown 192.8 to 209.2 s after it (mended 197.9 to 219.6). The HUD's speed 393 to 395 and
    # 477 to 480 at the IN RNGs, 594 to 595 at 14/QOR (the KTS dial 514 to 517, 11,574 to 11,923 ft),
    # 304 to 309 at the gear's cue (the KTS dial 263 to 268), 125 to 138 at the touchdown.
    TIMES = {"IN RNG on the nearer hall, s after 4": ("the GBU-10, GM, the route, military power",
                                                      "IN RNG on the nearer hall", (60, 70)),
             "the halls on the map again, s after @": ("the radar back to GM", "both halls on the ground map again",
                                                       (5, 10)),
             "IN RNG on the farther hall, s after the first": ("IN RNG on the nearer hall", "IN RNG on the farther hall",
                                                               (45, 50)),
             "14/QOR, s after y and l": ("home", "14/QOR", (120, 150)),
             "the check's 9,000 ft, s after the gear": ("the gear down, the speed brake in", "the HUD's height reads",
                                                        (50, 105)),
             "the touchdown, s after the gear": ("the gear down, the speed brake in", "the A lamp out",
                                                 {0: (186, 216), -2: (174, 240), 2: (174, 240)})}
    READINGS = {"the HUD's speed at the first IN RNG, knots": ("IN RNG on the nearer hall", lambda s: s.speed, (390, 400)),
                "the HUD's speed at the second IN RNG, knots": ("IN RNG on the farther hall", lambda s: s.speed,
                                                                (475, 485)),
                "the HUD's speed at 14/QOR, knots": ("14/QOR", lambda s: s.speed, (590, 600)),
                "the KTS dial at 14/QOR, knots": ("14/QOR", lambda s: s.panel.panel_ias, (510, 520)),
                "the height at 14/QOR, ft": ("14/QOR", lambda s: s.height, (11500, 12000)),
                "the HUD's speed at Mach under .490, knots": ("Mach under .490", lambda s: s.speed, (300, 315)),
                "the KTS dial at Mach under .490, knots": ("Mach under .490", lambda s: s.panel.panel_ias, (260, 270)),
                "the HUD's speed at the touchdown, knots": ("the A lamp out", lambda s: s.speed, (120, 140))}


class Weasel:
    COMPRESSED = 4  # q, then Q, so many times: the time 5x, then back to 1x
    BACK_AT_NM = 31  # DECISION: Q at 31 nm on the HUD
    SHOWS_NM, CLOSING = 20, 0.15  # a battery shows on the ground map 20 nm off; the range falls 0.15 nm a second
    SIX_TENTHS = 10  # - once flying straight home (the gauge at TEN_UNDER_MIL_RPM)
    NOSE_DOWN, NOSE_AT = 2, 15  # DECISION: keypad 8 twice; keypad 5 at 15 degrees down on the pitch ladder
    LEVEL_CUE_FT = 3000  # DECISION: a at 3,000 ft on the altimeter
    MEND = 2  # the check's mends: - twice for two short, = twice for two over
    GLIDE_NM, GLIDE_STEPS = 3, 5  # DECISION: at 3/QOR a (off) and - five times (the gauge at FIFTEEN_UNDER_MIL_RPM)
    TO_IDLE = 10  # - after the touchdown
    NOSE_STOPS = (14, 23)  # degrees down on the pitch ladder the nose stops at after keypad 5 (flown: 15.8 to 21.7)
    # The autopilot's level-off on the ALT dial, and its miles from the field at the farthest, at any
    # pace 0 to 6 s (flown: 1,786 to 2,850 ft, up to 17.5 nm).
    LEVEL = (1600, 3000)
    LEVEL_NM = (10, 18)  # (flown: 10.94 to 17.21)
    SLOWING = 3  # the HUD's speed after 270 falls about a knot a second, in the first seconds up to three
    # DECISION, the level flight's check on the HUD's Mach number: under GEAR_M the gear's cue (270
    # knots); SHORT_M or more at CHECK_NM/QOR, the ten steps back came short; the altimeter SUNK ft
    # under the level-off's, two over (a right run holds it to 3/QOR). At 8/QOR over 350 fresh flights
    # two short read .433 to .451, a right count .307 to .414, two over .276 to .330.
    GEAR_M, SHORT_M, CHECK_NM, SUNK = 412, 425, 8, 200
    # The touchdown, whole miles from the field's middle: as written, the ten two short and mended,
    # two over and mended (flown: 1.2 to 1.8, 1.05 to 1.45, 1.75 to 3.2).
    TOUCHDOWN = {0: (1, 2), -2: (0, 2), 2: (1, 4)}
    STOOD_NM = 3  # the most from the field's middle the jet stands, the brakes even 40 s late (flown: up to 2.03)
    STOP_S = 30
    # Descriptions held where they show: a time (s) from an action's keys or a cue (a name's start)
    # to another's, and a reading at a cue, each within its span (a dict: by the miscount). Flown:
    # the battery 18.9 to 56.8 s after Q; straight 20.5 to 26.7 s after l; Mach under .412 34.8 to
    # 45.5 s after a (two over 10 to 19.5), 15.3 to 19.6 after the mend's -; the dive at 3,000 ft 3,870
    # to 9,544 ft a minute; the western battery 40.1 to 40.8 s after w; the level flight 80.9 to 170.4 s
    # (two short, the gear after the mend, 46 to 59; two over 125 to 196). Read: 27,193 to 27,765 ft at
    # 31 nm; 24 or 25 nm to the waypoint as each battery shows; flying straight home the heading 245.2
    # to 249.9, 30 to 32 nm to QOR; at 15 degrees down 12,450 to 13,990 ft a minute, 399 to 442 knots.
    TIMES = {"the first battery, s after Q": ("back to 1x", "the southern battery on the ground map", (15, 60)),
             "flying straight home, s after l": ("home", "turned for Qor, flying straight", (20, 30)),
             "Mach under %s, s after the level-off's a" % mach(GEAR_M): (
                 "the autopilot levels off", "Mach under %s" % mach(GEAR_M), {0: (30, 55), 2: (5, 25)}),
             "the western battery, s after w": ("GM, waypoint 2", "the western battery on the ground map", (40, 45)),
             "the level flight, s from the gear to 3/QOR": ("the gear down", "the glide", {0: (60, 180)}),
             "Mach under %s, s after the mend's -" % mach(GEAR_M): ("the mend: two steps back", "Mach under %s"
                                                                    % mach(GEAR_M), {-2: (10, 25)})}
    READINGS = {"the dive at {:,} ft, ft a minute".format(LEVEL_CUE_FT): (
        "{:,} ft on the altimeter".format(LEVEL_CUE_FT), lambda s: -s.hud.vertical_speed_fpm, (3500, 10000)),
                "the height held at 5x, ft": ("the HUD reads", lambda s: s.height, (27100, 27900)),
                "nm to waypoint 1 as the southern battery shows": ("the southern battery", lambda s: s.steer, (23, 26)),
                "nm to waypoint 2 as the western battery shows": ("the western battery", lambda s: s.steer, (23, 26)),
                "the heading flying straight home": ("turned for Qor", lambda s: s.hud.hud_heading_deg, (240, 255)),
                "nm to QOR flying straight home": ("turned for Qor", lambda s: s.steer, (29, 33)),
                "the dive's first sink, ft a minute": ("the pitch ladder's", lambda s: -s.hud.vertical_speed_fpm,
                                                       (12000, 15000)),
                "the HUD's speed in the dive, knots": ("the pitch ladder's", lambda s: s.speed, (390, 450))}
    # ft a minute on the vertical-speed scale, the glide's steepest sink, every way (flown: 3,991 to
    # 4,308; some 3,700 as the wheels touch).
    GLIDE_SINK = (3500, 4500)
    FLIGHT_MIN = (8.5, 10.5)  # minutes from the start to standing at Qor (flown: 9.0 to 10.2)
    TURN_FT = 1000  # ft the turn for home costs, at most (flown: 274 to 594)
    NOSE_AT_S = (15, 25)  # s from keypad 8 to the pitch ladder's 15 below (flown: 19.2 to 21.5)
    # The HUD's Mach number as it first reads CHECK_NM/QOR, by the miscount (a right count at most;
    # flown: .433 to .451, up to .417, .276 to .330).
    MACH_AT_CHECK = {-2: (430, 455), 0: (0, 420), 2: (270, 335)}
    # ft on the ALT dial at 3, 2 and 1/QOR on the glide, a right count (flown: 1,918 to 2,846, 1,616
    # to 2,538, 414 to 1,126).
    GLIDE_FT = {3: (1500, 2900), 2: (1100, 2600), 1: (400, 1400)}


class Tide:
    FIRE_NM, AIM_120S = 12.0, 4  # DECISION: the AIM-120s from the HUD's 12.0, four in all
    COMPRESSED, BACK_AT_NM = 4, 35  # q four times after the Mavericks; DECISION: Q four times at 35/QOR
    GLIDE_STEPS = 10  # - at GLIDE_NM (the gauge at TEN_UNDER_MIL_RPM)
    GEAR_MACH = 453  # DECISION: the gear's cue, the HUD's Mach number under .453 (or at CHECK_NM/QOR)
    # DECISION, the mends: high, - once for each full PER_FT above the table's height, MOST_BACK at
    # most; begun late, once, and once more from each of LATE_FT; low, a and = LOW_UP times, then
    # a and - LOW_BACK times.
    PER_FT, MOST_BACK, LATE_FT, LOW_UP, LOW_BACK = 500, 4, (8000, 9000), 4, 2
    TO_IDLE = 15  # - after the touchdown
    # DECISION, the way down's check: the ALT dial at each even mile to QOR, the throttle taken ten
    # steps back at 26/QOR; off it by more than OFF_FT at 12/QOR, the mend.
    GLIDE = {12: 5400, 10: 4300, 8: 3300, 6: 2400, 4: 1600}
    GLIDE_NM = 26  # DECISION: where the way down begins
    LATE_NM = 24  # DECISION: the way down begun here or nearer is a late one: its own mend
    CHECK_NM = 12
    OFF_FT = 1000
    SINKS_FPM = 3000  # the most the jet sinks, ft a minute, with the gear down (the manual's 1,000 to 3,000)
    # The ALT dial at 12/QOR by the ten steps' miscount (flown: 4,930 to 6,070; 7,090 to 7,501;
    # 2,600 to 4,000): each miscount's on its side of the table's 5,400 and the 1,000 ft.
    AT_CHECK = {0: (4800, 6200), -2: (6900, 7700), 2: (2400, 4100)}
    # The nearest NN/QOR at which the HUD's speed reads under 290, by the ten steps' miscount.
    GEAR_NM = {0: 19, -2: 15, 2: 19}
    # Where the jet comes down, whole miles short of the field: as flown, mended from high, from low,
    # and begun late (flown: 0 to 3.2 (runs by hand the nearest), 1.9 to 5.0, 1.9 to 4.0, 1.2 to 4.0).
    TOUCHDOWN = {None: (0, 4), "high": (1, 5), "low": (1, 5), "late": (1, 5)}
    # Whole miles short of the field the jet stands, the brakes at the touchdown; less than 0: past it
    # (flown: 0.16 past to 2.5 short).
    STOP = (-1, 3)
    CLOSING_AIR, CLOSING_SEA = 0.3, 0.17  # how fast the HUD's range falls, nm a second: the MiG, the ships
    IN_RANGE_NM = 10.0  # IN RNG on the leading freighter: some 10 nm out (at once where locked nearer)
    MIG_SHOWS = (15, 25)  # s from the start the MiG shows in the radar's box (flown: 17.4 to 20)
    SECOND_LOCK_NM = (6.5, 9)  # the other freighter's lock, nm on the HUD (flown: 6.9 to 8.7)
    ONE_X_NM = (28, 35)  # the HUD's NN/QOR as 1x shows, the hand some seconds late (flown: 29 to 35)
    # The way down begun at 26/QOR, a right count: s from the glide's keys to the gear's cue, the
    # HUD's height (ft) and NN/QOR there (flown: 63.2 to 68.7 s, 8,781 to 8,837 ft, 18 to 20).
    GEAR_CUE_S, GEAR_CUE_FT, GEAR_CUE_NM = (60, 70), (8700, 8900), (17, 21)
    # s from the glide's keys to the touchdown, begun at 26/QOR, every way (flown: 298 to 374).
    DOWN_AFTER_GLIDE = (270, 390)
    TOUCH_KT = (200, 235)  # the HUD's speed at the touchdown, every way (flown: 211 to 228)
    FLIGHT_MIN = (13, 15)  # minutes from the start to the jet standing (flown: 13.48 to 14.56)
    SHIPS_NM = (10, 13)  # nm to the leading freighter as the ships show on the ground map (flown: 11 to 11.9)
    MAV_FLIES = (25, 85)  # s each Maverick flies, the log's (flown: 27.6 to 77.9)
    GEAR_DOWN_KT = (225, 240)  # the HUD's speed at 12/QOR, the gear down, a right count begun at 26 (flown: 232, 233)
    STOP_S = 35  # s from the wheel brakes to standing, at most (flown: 23.5 to 31.4: the engine winds down from 80)
    # The HUD's NN/QOR as the wheels are down (flown: 0 to 3); the HUD's speed at 26/QOR, as the
    # glide's keys go (flown: 569).
    READINGS = {"the touchdown, NN/QOR": ("the wheels on the ground", lambda s: s.steer, (0, 3)),
                "the HUD's speed at 26/QOR, knots": ("26/QOR", lambda s: s.speed, (560, 580))}
    # s from the MiG's lock to the HUD's 12.0 (at the latest: the later the lock, the sooner), from
    # the 4s to the ships on the ground map, from @ to them again (flown: 46 to 54.5, the lock 20 s
    # late 32.5; 5 to 5.6; 5.2 to 5.7).
    TIMES = {"the 12.0, s after the lock": ("SAM, STT", "the HUD's range reads 12.0", (0, 60)),
             "the ships, s after the ground map's keys": ("the ground map, the AGM-65, the weapon video",
                                                          "the ships on the ground map", (5, 10)),
             "the ships again, s after @": ("back to the ground map", "the ships on the ground map again", (5, 10))}


class Nightfall:
    START_FT = 9800  # the height the autopilot holds from the start, the ALT dial read to the hundred
    OVER_GUNS_FT = 8600  # DECISION: the altimeter while within the guns' reach along the ground, at least
    # DECISION: after a pass, at TURN_BACK_NM/QOR l and @ (the turn back for the column)
    TURN_BACK_NM = 10
    GEAR_NM = 8  # DECISION: the gear at 8/QOR
    TO_IDLE = 7  # - after the touchdown
    CHECK_MILES = (11, 9)  # DECISION: the check's two readings, at these miles to QOR
    # DECISION, the way down's check: the altimeter's fall from 11/QOR to 9/QOR under FLAT, two steps
    # less; over STEEP, three steps more (four under LOW_AT_9 at 9).
    FLAT_11_9, STEEP_11_9, LOW_AT_9 = 600, 1300, 4000
    MEND_BACK, MEND_UP, MEND_UP_LOW = 2, 3, 4  # - twice (flat); = three times (steep), four under LOW_AT_9
    LAST_PASS_STEPS = 10  # the gauge at TEN_UNDER_MIL_RPM
    HOME_STEPS, HOME_RPM = 8, 64
    TURN_MILES = (11, 16)  # the HUD's NN/QOR as the jet turns for it after a pass (flown: 12 to 15)
    FALL_11_9 = (700, 1100)  # ft the jet falls from 11/QOR to 9/QOR with the eight steps as written (flown: 890 to 950)
    # The HUD's range as the Mavericks go, whole miles: the P at once, or after presses of 1
    # (flown: 3.2 to 5.0, 2.4 to 4.1).
    LAUNCH = {False: (3, 6), True: (2, 5)}
    # Where the jet comes down, whole miles: short of the runway as flown (with the gear 20 to 30 s
    # late), from the field mended (flown: 3.3 to 4.1, 2.2 to 3.2; 2.1 to 3.1, 2.0 to 4.4).
    TOUCHDOWN = {None: (3, 5), "late gear": (2, 4), "-": (2, 4), "=": (1, 5)}
    GEAR_LATE = (20, 30)  # s after 8/QOR (and the pace): the manual's gear "20 to 30 s late"; later, no figure
    STOP_S = 25  # s from the wheel brakes to standing, at most (flown: 14.2 to 19.9)
    PRESSES = (1, 15)  # presses of 1 until the P shows, where it shows without it (flown: 2 to 12)
    # s from the gear at 8/QOR to the touchdown: as flown, mended (flown: 112.8 to 127.4, 99.2 to 152.8).
    DOWN_AFTER_GEAR = {None: (105, 135), "mended": (90, 165)}
    FLIGHT_MIN = (7, 10.5)  # minutes from the start to the jet standing (flown: 7.49 to 9.99)
    # s each Maverick flies, the log's: the first two passes, the third (flown: 14.3 to 28.2, 12.3 to
    # 21.6; the turns for Qor 20 s late, 21.8).
    MAV_FLIES = {False: (12, 29), True: (11, 23)}
    # Descriptions held where they show: the first pass's filled symbol, s after the start; the
    # altimeter at the second and third passes' IN RNG; a right count's height as the miles turn to
    # 11, 9, 8, its speed and sink at 11, and the HUD's speed as the wheels are down (flown: 25.2 to
    # 30.7 s; 8,956 to 9,494 and 8,877 to 9,266 ft; 6,096 to 7,095, 5,205 to 6,148, 4,775 to 5,696
    # ft, and the turns for Qor 20 s late 7,256, 6,315, 5,866; 214 to 217 knots, 1,607 to 1,723 ft a
    # minute; 139 to 167 knots).
    READINGS = {"the first filled symbol, s after the start": ("pass 1: the filled symbol", lambda s: s.time, (20, 35)),
                "the second pass's height, ft": ("pass 2: LOCK, IN RNG", lambda s: s.height, (8900, 9600)),
                "the third pass's height, ft": ("pass 3: LOCK, IN RNG", lambda s: s.height, (8700, 9400)),
                "the height at 11/QOR, ft": ("11/QOR", lambda s: s.height, {0: (6000, 7400)}),
                "the height at 9/QOR, ft": ("9/QOR", lambda s: s.height, {0: (5100, 6500)}),
                "the height at 8/QOR, ft": ("8/QOR", lambda s: s.height, {0: (4600, 6000)}),
                "the HUD's speed at 11/QOR, knots": ("11/QOR", lambda s: s.speed, {0: (210, 220)}),
                "the sink at 11/QOR, ft a minute": ("11/QOR", lambda s: -s.hud.vertical_speed_fpm, {0: (1500, 1800)}),
                "the HUD's speed as the wheels are down, knots": ("the wheels on the ground", lambda s: s.speed,
                                                                  (130, 175))}


MISSIONS = {"homeguard": Homeguard, "hammer": Hammer, "weasel": Weasel, "tide": Tide, "nightfall": Nightfall}


# ---- The Tide's way down, the row "right count, the gear some 20 s late": the ALT dial at 12/QOR
# that puts a flight in it (a right count reading there may be either row), and where its jet
# comes down and stands, nm short of the field (past it: less than 0; flown: a right count at
# 6,029 ft stood 0.25 past, the gear 20 s late at 5,700 ft touched down 0.32 short and stood 0.59
# past).
Tide.LATE_GEAR_READS = (5700, 6300)
Tide.LATE_GEAR_NM = (-0.7, 0.3)

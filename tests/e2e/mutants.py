#!/usr/bin/env python3
"""The mission scripts' mutation: each step of the manual's way left out
(E2E_DROP), or sent 20 s late (E2E_LATE) where it is timed from a cue, must
fail its mission's run within a minute of mission time after the step's cue,
naming the step or its effect; in CTest's sample a step's keys pressed the
other way round too (E2E_SWAP: a shot before its lock).

  mutants.py run [--late] [-j N] MISSION... GAME DATA BMP2PNG
      flies each MISSION once to list its actions, then every action left out
      (and with --late, sent late), N at once; prints the table.
  mutants.py case NAME GAME DATA BMP2PNG
      one case of CASES (CTest's sample): passes when its mutant fails so.
  mutants.py list
      the names of CASES, one a line (CMake reads them)."""
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.dont_write_bytecode = True  # no compiled copies in the source tree
from figures import Hammer, Homeguard, Nightfall, Tide, Weasel, nm

HERE = os.path.dirname(os.path.abspath(__file__))
MINUTE = 60.0  # mission seconds within which a mutant must fail after its step's cue

# CTest's sample, spread over the missions and both kinds: name: (mission, action, kind, pace).
CASES = {
    "homeguard_gear_up": ("homeguard", "the stick centred, the gear up/g", "drop", "0"),
    "homeguard_afterburner": ("homeguard", "the afterburner out, the autopilot/-", "drop", "0"),
    "homeguard_iff": ("homeguard", "bomber 1: who is it?", "drop", "0"),
    "homeguard_iff2": ("homeguard", "bomber 2: who is it?", "drop", "0"),
    "homeguard_autopilot_late": ("homeguard", "the afterburner out, the autopilot", "late", "0"),
    "homeguard_brakes": ("homeguard", "idle, the wheel brakes/b", "drop", "0"),
    "homeguard_throttle_late": ("homeguard", "the gear down, the speed brake in, five steps of throttle", "late", "0"),
    "homeguard_flow_many": ("homeguard", "the FF figure: over, two steps back", "drop", "wide2+runs+many"),
    "homeguard_mend_many": ("homeguard", "the check: fast, three steps back", "drop", "6+runs+many+check"),
    "homeguard_mend_few": ("homeguard", "the check: slow, four steps of throttle", "drop", "wide1+runs+few+check"),
    "hammer_afterburner": ("hammer", "the GBU-10, GM, the route, military power/-", "drop", "0"),
    "hammer_video": ("hammer", "FTT on the nearer, the weapon video/6", "drop", "0"),
    "hammer_second_lock": ("hammer", "FTT on it", "drop", "0"),
    "hammer_idle_late": ("hammer", "idle, the speed brake out", "late", "0"),
    "hammer_release_late": ("hammer", "a GBU-10 on the farther", "late", "0"),
    "hammer_mend_few": ("hammer", "the check: slow, three steps of throttle", "drop", "0+few"),
    "hammer_mend_many": ("hammer", "the check: fast, three steps back", "drop", "0+many"),
    "tide_brakes": ("tide", "idle, the wheel brakes/b", "drop", "0"),
    "tide_mend_many": ("tide", "the mend: the height held", "drop", "0+many"),
    "weasel_mend_few": ("weasel", "the mend: two steps back", "drop", "0+few"),
    "weasel_fired_unlocked": ("weasel", "FTT, a HARM at the southern battery", "swap", "0"),
    "nightfall_idle": ("nightfall", "idle, the wheel brakes/-", "drop", "0"),
    "nightfall_mend_many": ("nightfall", "the jet sinks too fast: three or four steps more", "drop", "0+many"),
}


# Steps a person may take 20 s late by the manual: the mission needs nothing they change. A mutant
# here that passes is listed as harmless, with the reason, and not counted as escaped.
HARMLESS = {
    ("homeguard", "the engine", "late"): "the take-off 20 s later: the first bomber shows in the box at some 23 nm, "
                                         "not 25, and is still locked and downed far short of the shelters",
    ("homeguard", "full afterburner", "late"): "as the engine late: the bombers are met some 2 nm nearer the field, "
                                               "still downed well short of it",
    ("homeguard", "the radar, the AIM-120", "late"): "20 s late the first bomber shows at once, some 22 nm off, "
                                                      "inside the manual's %g to %g, and is locked and downed as "
                                                      "ever" % Homeguard.BOXED[1],
    ("homeguard", "bomber 1: who is it?", "late"): "the answer is needed before the first AIM-120, at the 12.0 "
                                                  "some 43 to 58 s after the lock",
    ("homeguard", "idle, the wheel brakes", "late"): "the manual: idle and the brakes 40 s late still stop the jet "
                                                    "well inside the 5 nm (the script's second flight)",
    ("homeguard", "the FF figure: over, two steps back", "late"): "the FF figure read 20 s later still reads the "
                                                                  "run of = in its column, and its mend comes before "
                                                                  "the check, 25 to 80 s after the gear",
    ("homeguard", "Esc", "late"): "the jet stands at idle on its brakes: later changes nothing",
    ("homeguard", "END MISSION", "late"): "the flight paused: later changes nothing",
    ("hammer", "FTT on the nearer, the weapon video", "late"): "the lock is needed at the IN RNG, 63 to 68 s after "
                                                               "the 4; 20 s late it still comes some 40 s before",
    ("hammer", "the radar back to GM", "late"): "needed before the first pair strikes, 33 to 42 s after them",
    ("hammer", "the farther the target", "late"): "the farther hall is locked still some 15 s before its IN RNG, "
                                                  "45 to 50 s after the first",
    ("hammer", "FTT on it", "late"): "the farther hall is locked still some 15 s before its IN RNG",
    ("hammer", "idle, the wheel brakes", "late"): "the manual: as much as 40 s late the jet still stops some 2 nm "
                                                 "short of the field",
    ("hammer", "Esc", "late"): "the jet stands at idle on its brakes: later changes nothing",
    ("hammer", "END MISSION", "late"): "the flight paused: later changes nothing",
    ("tide", "SAM, STT", "late"): "the lock is needed by the 12.0 cue, some 50 s after it: 20 s late it still comes "
                                  "first",
    ("tide", "the gear", "late"): "the gear is needed under 300 knots before the touchdown: 20 s after its cue the "
                                  "jet is slower still and the way down the same",
    ("tide", "idle, the wheel brakes", "late"): "the manual: idle and the brakes even 40 s after the touchdown stop "
                                                "the jet inside the 5 nm",
    ("tide", "the mend: the throttle back", "late"): "the manual reads a missed check at the next even mile: 20 s "
                                                     "late (0+few) the jet touched down 2.05 nm short, inside its "
                                                     "%s for two steps high, mended" % nm(Tide.TOUCHDOWN["high"]),
    ("tide", "Esc", "late"): "the jet stands at idle on its brakes: later changes nothing",
    ("tide", "END MISSION", "late"): "the flight paused: later changes nothing",
    ("nightfall", "pass 2: round for it", "late"): "the manual: caught later, the autopilot still turns back, from "
                                                   "as near as 3/QOR, and the pass is flown from a longer run-in",
    ("nightfall", "pass 3: round for it, ten steps back", "late"): "as the second pass's: a longer run-in, the "
                                                                   "third pass flown as well",
    ("nightfall", "the gear", "late"): "the manual: up to some 30 s late does no harm and brings the touchdown nearer; "
                                       "20 s late it came down 3.2 nm short of the runway, in the manual's %s for the "
                                       "gear %d to %d s late" % ((nm(Nightfall.TOUCHDOWN["late gear"]),)
                                                                 + Nightfall.GEAR_LATE),
    ("nightfall", "away for Qor", "late"): "20 s late the turn for Qor begins at 15/QOR, as a person 6 s late at "
                                          "each key turns, inside the manual's %d to %d; each next pass is flown "
                                          "from 10/QOR as ever" % Nightfall.TURN_MILES,
    ("nightfall", "idle, the wheel brakes", "late"): "the manual: with the brakes 40 s late the jet still stops "
                                                     "inside the 5 nm",
    ("nightfall", "Esc", "late"): "the jet stands at idle on its brakes: later changes nothing",
    ("nightfall", "END MISSION", "late"): "the flight paused: later changes nothing",
    ("weasel", "the AGM-88, GM, the route, military power, 5x", "late"): "29,000 ft up, heading at the battery: "
                                                                         "later only brings the 31 nm cue later",
    ("weasel", "GM, waypoint 2", "late"): "the western battery shows some 40 s after w, however late, 20 nm off",
    ("weasel", "home", "late"): "20 s farther on for waypoint 2 the turn for Qor comes out as on time (flying "
                                "straight at 31/QOR, heading 243), and so does the way down (levelled at 2,830 ft "
                                "12.2 nm out, touched down 1.36 nm from the field)",
    ("weasel", "idle, the wheel brakes", "late"): "the manual: idle and the brakes 40 s late still stop the jet within "
                                                  "%d nm of the field's middle (the script's second flight)"
                                                  % Weasel.STOOD_NM,
    ("weasel", "the mend: two steps up", "late"): "the jet sinks slowly there: 20 s late (0+many) it touched down "
                                                  "1.80 nm from the field's middle (1.82 on time), inside the "
                                                  "manual's %s for two over, mended" % nm(Weasel.TOUCHDOWN[2]),
    ("weasel", "Esc", "late"): "the jet stands at idle on its brakes: later changes nothing",
    ("weasel", "END MISSION", "late"): "the flight paused: later changes nothing",
}


def fly(mission, tools, pace, **env):
    """One run of MISSION's script; returns (its exit status, its listing's lines as fields)."""
    with tempfile.NamedTemporaryFile("r", suffix=".actions") as listing:
        run = subprocess.run([sys.executable, "-B", os.path.join(HERE, mission + ".py"), *tools, pace],
                             env=dict(os.environ, E2E_QUIET="1", E2E_ACTIONS=listing.name, **env),
                             capture_output=True, text=True)
        return run.returncode, [line.rstrip("\n").split("\t") for line in listing]


def mutant(mission, action, kind, tools, pace="0"):
    """MISSION flown with ACTION left out, late or its keys swapped (KIND drop, late, swap): (failed,
    message, mission minutes from the step's cue to the failure, or None)."""
    variable = {"drop": "E2E_DROP", "late": "E2E_LATE", "swap": "E2E_SWAP"}[kind]
    code, lines = fly(mission, tools, pace, **{variable: action})
    # ACTION is an action's name, or WHAT/KEY (a key of one); a name may hold a "/" itself ("8/QOR").
    step = next((l[2] for l in lines if l[0] == "action" and (action == l[2] or action.startswith(l[2] + "/"))),
                action)
    failed = [l for l in lines if l[0] == "failed"]
    if code == 0 or not failed:
        return False, "passed" if code == 0 else "ended %d without a failure" % code, None
    flight, when, message = failed[-1][1], float(failed[-1][2]), failed[-1][3]
    cues = [float(l[3]) for l in lines if l[0] == "action" and l[1] == flight and l[2] == step]
    return True, message, (when - cues[0]) / 60 if cues else None


def judged(failed, message, minutes, action, mission=None, kind=None):
    """Why a mutant does not count as caught: the run passed, failed late, or said nothing of it
    (empty: caught, or a harmless step's mutant that passed)."""
    if not failed:
        return "" if (mission, action, kind) in HARMLESS else "survived"
    if minutes is None:
        return "failed before the step"
    # Failed by the step's own name, at its own check: caught, however long the time compressed made
    # the wait in mission time (20 s late at five times is 100 s of it).
    if minutes * 60 > MINUTE and not message.startswith(action.split("/")[0] + ":"):
        return "failed %.1f min after the cue" % minutes
    return ""


def run(argv):
    late = "--late" in argv
    argv = [a for a in argv if a != "--late"]
    jobs = 3
    if "-j" in argv:
        k = argv.index("-j")
        jobs = int(argv[k + 1])
        del argv[k:k + 2]
    missions, tools = argv[:-3], argv[-3:]
    todo = []
    for mission in missions:
        code, lines = fly(mission, tools, "0")
        if code != 0:
            sys.exit("mutants: %s fails unmutated (%d)" % (mission, code))
        seen = []
        for l in lines:
            if l[0] == "action" and l[2] not in [s[0] for s in seen]:
                seen.append((l[2], l[4] == "timed"))
        for action, timed in seen:
            todo.append((mission, action, "drop"))
            if late and timed:
                todo.append((mission, action, "late"))
    with ThreadPoolExecutor(jobs) as pool:
        results = list(pool.map(lambda c: c + mutant(*c, tools), todo))
    print("| mission | action | kind | failed | minutes after the cue | the failing check |")
    print("|---|---|---|---|---|---|")
    escaped = 0
    for mission, action, kind, failed, message, minutes in results:
        why = judged(failed, message, minutes, action, mission, kind)
        escaped += bool(why)
        if not failed and not why:
            message = "harmless: " + HARMLESS[(mission, action, kind)]
        print("| %s | %s | %s | %s | %s | %s |" % (mission, action, kind, "yes" if failed and not why else
                                                  "NO: " + why if why else "-",
                                                  "%.1f" % minutes if minutes is not None else "-", message[:160]))
    harmless = sum(1 for m, a, k, failed, *_ in results if not failed and (m, a, k) in HARMLESS)
    print("mutants: %d of %d caught, %d harmless" % (len(results) - escaped - harmless, len(results), harmless))
    return 1 if escaped else 0


def case(name, tools):
    mission, action, kind, pace = CASES[name]
    failed, message, minutes = mutant(mission, action, kind, tools, pace)
    why = judged(failed, message, minutes, action)
    print("mutants: %s with '%s' %s: %s (%s min after its cue)" % (
        mission, action, {"drop": "left out", "late": "late", "swap": "its keys swapped"}[kind], message,
        "-" if minutes is None else "%.1f" % minutes))
    return 1 if why else 0


if __name__ == "__main__":
    what, rest = sys.argv[1], sys.argv[2:]
    if what == "list":
        print("\n".join(CASES))
    elif what == "case":
        sys.exit(case(rest[0], rest[1:]))
    elif what == "run":
        sys.exit(run(rest))
    else:
        sys.exit(__doc__)

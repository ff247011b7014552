# What RECORD's A tab shows after each campaign mission flown as MANUAL.md's way ("How a mission
# ends", its table of what RECORD reads after each mission): the RESULT box word for word, and the
# page's AIRCRAFT, GOALS, AIR KILLS, GROUND KILLS, FRIENDLY and MEDALS. Every mission's script
# holds its debriefing to these through e2e_drive.mission_end, so a wrong word in the RESULT box,
# a kill not counted or a medal not given fails it.
# The RESULT box of a mission won and landed at Qor, the jet kept (the first row of the manual's
# table of ends): these words and no others.
RESULT = "CONGRATULATIONS, YOUR MISSION WAS A SUCCESS!"

# By mission file: (AIR KILLS, GROUND KILLS, MEDALS). The kills are the targets the way destroys
# (a second weapon on a target already down is no kill); a medal comes only with every priority
# target destroyed, so only Homeguard's two bombers give one (the DFC, at the default level).
EXPECTED = {
    b"guard.msn": (2, 0, "DFC"),
    b"hammer.msn": (0, 2, "None"),
    b"weasel.msn": (0, 2, "None"),
    b"tide.msn": (1, 2, "None"),
    b"night.msn": (0, 3, "None"),
}

# The manual's table's rows, by mission file.
MANUAL_ROWS = {b"guard.msn": "Homeguard", b"hammer.msn": "The Hammer", b"weasel.msn": "The Weasel",
               b"tide.msn": "The Tide", b"night.msn": "The Nightfall"}

AIRCRAFT = ("Undamaged", "Damaged", "Destroyed")
MEDAL_WORDS = ("PH", "BS", "DFC", "SS", "MH")  # medals 1 to 5, as the page names them


def shown(result):
    """What the mission summary page shows of a mission result record, by its labels."""
    medals = " ".join(w for w, n in zip(MEDAL_WORDS, result.medals[1:]) if n) or "None"
    return {
        "RESULT": result.text.split(b"\0")[0].decode(errors="replace").strip(),
        "AIRCRAFT": AIRCRAFT[result.result] if result.result < len(AIRCRAFT) else "",
        "GOALS": "Complete" if result.goals_met == 1 else "Incomplete",
        "AIR KILLS": result.enemy_aircraft,
        "GROUND KILLS": result.enemy_surface,
        "FRIENDLY": result.friendly_units,
        "MEDALS": medals,
    }


def expected(mission):
    """What RECORD must show after MISSION (b"guard.msn") flown as the manual's way."""
    air, ground, medals = EXPECTED[mission]
    return {"RESULT": RESULT, "AIRCRAFT": "Undamaged", "GOALS": "Complete", "AIR KILLS": air, "GROUND KILLS": ground,
            "FRIENDLY": 0, "MEDALS": medals}


def debrief_problems(entry, mission):
    """Each reading of the debriefing of ENTRY (the pilot file's entry) that differs from what the
    manual gives for MISSION, as texts."""
    got, want = shown(entry.result), expected(mission)
    return ["the debriefing's %s reads %r, not the manual's %r" % (k, got[k], want[k]) for k in want
            if got[k] != want[k]]



def manual_differs(manual):
    """Where the table of RECORD's readings in the text MANUAL (MANUAL.md's) differs from EXPECTED,
    and whether its RESULT words are RESULT's, as texts: the two say the same or a test fails."""
    rows = {}
    for line in manual.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) == 4 and cells[0] in MANUAL_ROWS.values():
            rows[cells[0]] = (int(cells[1].split()[0]), int(cells[2].split()[0]), cells[3])
    found = ["MANUAL.md's row for %s reads %s, debrief.py %s" % (name, rows.get(name), EXPECTED[m])
             for m, name in MANUAL_ROWS.items() if rows.get(name) != EXPECTED[m]]
    if 'the RESULT box reads "%s"\nand nothing more' % RESULT not in manual:
        found.append("MANUAL.md does not give the RESULT box's words as %r" % RESULT)
    return found

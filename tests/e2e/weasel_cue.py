"""The tick at which a person sees a cue in a look-flight of the Weasel: the
saves of ROOT from the N-th on (taken at 1x or a steady compression), the
first whose state meets WHAT; printed as the tick of the flight without the
look-flight's extra saves (the saves' mission time from the first one,
taken at tick FIRST)."""
import os, struct, sys
from e2e_files import radar_tracks, saved, section, ENTITY_TABLE, OS_PUBLIC

root, first, skip, what = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
folder = os.path.join(root, "theater/qor/saved")
rows = []
for name in sorted(os.listdir(folder))[skip:]:
    data = open(os.path.join(folder, name), 'rb').read()
    entities = saved(data, b"BOOKKEEPER_SAVE", ENTITY_TABLE, "weasel", "entities")
    raw = section(data, b"\nOWNSHIP_SAVE", OS_PUBLIC.size, "weasel", "ownship")
    hud = 448
    row = dict(t=entities.mission_time, battery=entities.entity_state[31], first=entities.entity_state[30],
               kias=struct.unpack_from("<i", raw, hud + 9)[0], ktas=struct.unpack_from("<i", raw, hud + 5)[0],
               gs=round(sum(v * v for v in entities.entity_velocity[0]) ** 0.5 / 1.6878), alt=struct.unpack_from("<i", raw, hud + 20)[0], ralt=struct.unpack_from("<i", raw, hud + 25)[0],
               vs=struct.unpack_from("<i", raw, hud + 35)[0], x=struct.unpack_from("<i", raw, hud + 76)[0],
               nm=struct.unpack_from("<i", raw, hud + 116)[0], v=entities.entity_velocity[0])
    radar = saved(data, b"\nOWNSHIP_SAVE", OS_PUBLIC, "weasel", "ownship").radar
    row["toi"] = radar.radar_mode == 7 and any(
        t.track_symbol == 6 and t.track_entity == (30 if what == "show1" else 31)
        for t in radar_tracks(radar))
    rows.append(row)
if not rows:
    sys.exit("no saves")
t0, x = rows[0]["t"], max(1, rows[0]["x"])
tests = {
    "nm31": lambda r: 0 < r["nm"] <= 31,
    "show1": lambda r: r["toi"],
    "show2": lambda r: r["toi"],
    "dead": lambda r: r["battery"] != 1 and r["first"] != 1,
    "nm6": lambda r: 0 < r["nm"] <= 6,
    "alt2500": lambda r: r["alt"] <= 2500,
    "slow": lambda r: r["gs"] <= 265 and r["alt"] < 4000,
    "nm3": lambda r: 0 < r["nm"] <= 3,
    "down": lambda r: r["ralt"] <= 10,
}
if os.environ.get("WEASEL_DEBUG"):
    for r in rows:
        print(what, first + round((r["t"] - t0) * 100 / x), {k: (round(v) if isinstance(v, float) else v) for k, v in r.items() if k != "v"}, file=sys.stderr)
for r in rows:
    if tests[what](r):
        print(first + round((r["t"] - t0) * 100 / x))
        sys.exit(0)
sys.exit("weasel: no save shows %s: last %s" % (what, rows[-1]))

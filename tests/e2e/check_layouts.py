"""Holds the layouts of e2e_files.py to the game's: every record the scripts
name (and every record inside one) must have the size the game's has, and each
of its fields the game's offset and size. The game's come from the program
e2e_layouts, the one argument.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_files  # noqa: E402


def game_layouts(program):
    records, fields = {}, {}
    for line in subprocess.run([program], check=True, capture_output=True, text=True).stdout.splitlines():
        kind, name, *numbers = line.split()
        if kind == "record":
            records[name] = int(numbers[0])
        else:
            fields[name] = tuple(int(n) for n in numbers)
    return records, fields


def named_records():
    """Every Record of e2e_files.py, the ones inside others too, by name."""
    found, todo = {}, list(e2e_files.RECORDS)
    while todo:
        r = todo.pop()
        if r.name in found:
            assert found[r.name] is r, f"two records called {r.name}"
            continue
        found[r.name] = r
        todo += [kind for _, kind, _ in r.fields.values() if isinstance(kind, e2e_files.Record)]
    return found


def main():
    records, fields = game_layouts(sys.argv[1])
    problems = []
    checked = 0
    for name, r in sorted(named_records().items()):
        if name not in records:
            problems.append(f"{name}: not a record of the game's")
            continue
        if r.size != records[name]:
            problems.append(f"{name}: {r.size} bytes, the game's {records[name]}")
        for field, (offset, _, count) in r.fields.items():
            size = r.item_size(field) * (count or 1)
            game = fields.get(f"{name}.{field}")
            if game is None:
                problems.append(f"{name}.{field}: not a field of the game's")
            elif (offset, size) != game:
                problems.append(f"{name}.{field}: at {offset}, {size} bytes; the game's at {game[0]}, {game[1]} bytes")
            checked += 1
    for p in problems:
        print(p)
    if not problems:
        print(f"e2e_files.py: {checked} fields of {len(named_records())} records as the game's")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

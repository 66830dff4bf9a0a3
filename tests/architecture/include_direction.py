#!/usr/bin/env python3
"""The core's folders depend one way: each may include only folders listed
below it here. A cycle (the store reaching into contacts for plumbing while
contacts reads the store) fails this check with the offending line."""
import pathlib
import re
import sys

# Lowest first. A folder may include itself and any folder before it.
LAYERS = [
    "threads", "text", "files", "errors", "demo", "sqlite", "backup", "contacts", "store", "stats",
    "activity", "gateway", "personality", "life_analysis", "storypack",
]

core = pathlib.Path(sys.argv[1])
include = re.compile(r'#include "([a-z_]+)/')
problems = []
for path in sorted(core.rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    folder = path.relative_to(core).parts[0]
    if folder not in LAYERS:
        problems.append(f"{path}: folder '{folder}' has no place in the layer order")
        continue
    for number, line in enumerate(path.read_text().splitlines(), 1):
        match = include.match(line)
        if not match or match.group(1) not in LAYERS:
            continue
        if LAYERS.index(match.group(1)) > LAYERS.index(folder):
            problems.append(f"{path}:{number}: {folder}/ includes {match.group(1)}/")

print("\n".join(problems))
print(f"{0 if problems else 1} passed, {1 if problems else 0} failed")
sys.exit(1 if problems else 0)

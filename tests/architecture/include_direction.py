#!/usr/bin/env python3
"""The core's folders depend one way: each may include only folders listed
below it here. A cycle (the store reaching into contacts for plumbing while
contacts reads the store) fails this check with the offending line.

Each folder is also a namespace: a file in core/stats/ declares its names in
vibeloom::stats (or a namespace inside it). A folder whose names the app and
the CLI use unqualified makes it inline, in every file alike. The operation
namespaces that span folders (PersonalityStatsRepository, AnthropicClient)
sit directly in vibeloom, in the folders listed for them.

docs/ARCHITECTURE.md draws the same order and says, folder by folder, which
folders each one uses: its diagram and its "may use" column must say what
the includes do."""
import pathlib
import re
import sys

# Lowest first. A folder may include itself and any folder before it.
LAYERS = [
    "threads", "text", "files", "errors", "demo", "sqlite", "backup", "contacts", "store", "stats",
    "activity", "year", "gateway", "personality", "life_analysis", "storypack",
]

# Operation namespaces shared by several folders, and those folders.
SHARED_NAMESPACES = {
    "PersonalityStatsRepository": {"personality", "life_analysis"},
    "AnthropicClient": {"gateway", "personality", "life_analysis"},
}

core = pathlib.Path(sys.argv[1])
architecture = core.parent / "docs" / "ARCHITECTURE.md"
include = re.compile(r'#include "([a-z_]+)/')
# A namespace opened at the start of a line: the file's own (nested ones are indented
# or named without the vibeloom prefix).
opening = re.compile(r"namespace (vibeloom(?:::(?:inline )?\w+)*)\s*\{")
problems = []
inline_by_folder = {}
uses = {folder: set() for folder in LAYERS}


def check_namespace(path, number, folder, name):
    parts = name.split("::")[1:]
    if not parts:
        problems.append(f"{path}:{number}: namespace vibeloom, expected vibeloom::{folder}")
        return
    first = parts[0]
    is_inline = first.startswith("inline ")
    first = first.removeprefix("inline ")
    if first in SHARED_NAMESPACES and folder in SHARED_NAMESPACES[first] and not is_inline:
        return
    if first != folder:
        problems.append(f"{path}:{number}: namespace {name.replace('inline ', '')} in folder {folder}/")
        return
    seen = inline_by_folder.setdefault(folder, (is_inline, f"{path}:{number}"))
    if seen[0] != is_inline:
        problems.append(f"{path}:{number}: vibeloom::{folder} is {'' if is_inline else 'not '}inline here "
                        f"but {'' if seen[0] else 'not '}inline at {seen[1]}")


for path in sorted(core.rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    folder = path.relative_to(core).parts[0]
    if folder not in LAYERS:
        problems.append(f"{path}: folder '{folder}' has no place in the layer order")
        continue
    for number, line in enumerate(path.read_text().splitlines(), 1):
        match = include.match(line)
        if match and match.group(1) in LAYERS and match.group(1) != folder:
            uses[folder].add(match.group(1))
            if LAYERS.index(match.group(1)) > LAYERS.index(folder):
                problems.append(f"{path}:{number}: {folder}/ includes {match.group(1)}/")
        match = opening.match(line)
        if match:
            check_namespace(path, number, folder, match.group(1))



def check_diagram(text):
    """The diagram's core list, lowest first, is LAYERS."""
    block = text.split("## Layers", 1)[-1].split("```")[1]
    listed = re.findall(r"\b([a-z_]+)/(?=\s|$)", block.split("lowest first:", 1)[-1])
    if listed != LAYERS:
        problems.append(f"{architecture}: the diagram lists {' '.join(listed)}, "
                        f"the layer order is {' '.join(LAYERS)}")


def check_may_use(text):
    """Each folder's row names exactly the folders it includes; "X and below"
    allows X and everything under it, and X must be one of them."""
    rows = {}
    for line in text.splitlines():
        row = re.match(r"\| `core/([a-z_]+)/` \|.*\| ([^|]+) \|$", line)
        if row:
            rows[row.group(1)] = row.group(2).strip()
    if list(rows) != LAYERS:
        problems.append(f"{architecture}: the table's folders are {' '.join(rows)}, "
                        f"the layer order is {' '.join(LAYERS)}")
    for folder, cell in rows.items():
        if folder not in uses:
            continue
        named, allowed = set(), set()
        for word in (w.strip() for w in cell.split(",")):
            below = word.removesuffix(" and below")
            if word in ("—", "ICU only"):
                continue
            if below not in LAYERS:
                problems.append(f"{architecture}: core/{folder}/ may use '{word}', which is no folder")
            elif below != word:
                named.add(below)
                allowed.update(LAYERS[:LAYERS.index(below) + 1])
            else:
                named.add(word)
                allowed.add(word)
        for missing in sorted(uses[folder] - allowed, key=LAYERS.index):
            problems.append(f"{architecture}: core/{folder}/ uses {missing}/, which its row leaves out")
        for unused in sorted(named - uses[folder], key=LAYERS.index):
            problems.append(f"{architecture}: core/{folder}/ is said to use {unused}/, which it never includes")


text = architecture.read_text()
check_diagram(text)
check_may_use(text)

print("\n".join(problems))
print(f"{0 if problems else 1} passed, {1 if problems else 0} failed")
sys.exit(1 if problems else 0)

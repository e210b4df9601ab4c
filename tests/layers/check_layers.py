#!/usr/bin/env python3
"""Fails when a source file includes a layer above its own.

The layers, lowest first: engine/ (its folders in the order of the table in
engine/README.md), game/ (its folders in the order of the table in game/README.md),
then hosts/ (hosts/common under every other host). A file may include its own folder
and any layer below it; folders that share a row are side by side and may not include
each other. Hosts stand on the game's roof and floor only (game/app, game/common): the
scenes are theirs to start through the routes, not to include. Includes are the quoted
ones from the source root ("engine/scene/Node.h").

Usage: check_layers.py SOURCE_DIR
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCES = (".h", ".hpp", ".cpp", ".cc")
GAME_FOR_HOSTS = ("game/app", "game/common")


def layer_table(readme):
    """Rows of the first table whose header starts with "layer": [(rank, [folders])], lowest
    rank first. The table lists the highest layer first."""
    rows = []
    in_table = False
    for line in readme.read_text(encoding="utf-8").splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if not line.lstrip().startswith("|"):
            if in_table:
                break
            continue
        if not in_table:
            in_table = cells[0].lower() == "layer"
            continue
        if set(cells[0]) <= set("-: "):
            continue
        folders = [f.strip().strip("`").rstrip("/") for f in cells[1].split(",") if f.strip()]
        rows.append(folders)
    if not rows:
        sys.exit(f"{readme}: no layer table (a table whose first column is 'layer')")
    rows.reverse()
    return rows


class Layers:
    def __init__(self, root):
        self.root = root
        self.rank = {}     # "engine/scene" -> (order, row)
        order = 0
        for part, readme in (("engine", root / "engine/README.md"), ("game", root / "game/README.md")):
            for row, folders in enumerate(layer_table(readme)):
                for folder in folders:
                    self.rank[f"{part}/{folder}"] = (order, f"{part}:{row}")
                order += 1
        self.rank["hosts/common"] = (order, "hosts:0")
        self.hosts_rank = order + 1

    def of(self, relative):
        """The layer of a path below the source root: (order, row, name), or None when the
        path lies outside the layered code (tests, bench, assets)."""
        parts = pathlib.PurePosixPath(relative).parts
        if len(parts) < 2 or parts[0] not in ("engine", "game", "hosts"):
            return None
        if len(parts) == 2:   # a file at the top of engine/, game/ or hosts/
            return (-1, parts[0], parts[0]) if parts[0] != "engine" else None
        name = f"{parts[0]}/{parts[1]}"
        if name in self.rank:
            order, row = self.rank[name]
            return order, row, name
        if parts[0] == "hosts":
            return self.hosts_rank, f"hosts:{parts[1]}", name
        return "unlisted", None, name


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = pathlib.Path(sys.argv[1]).resolve()
    layers = Layers(root)
    problems = []
    for top in ("engine", "game", "hosts"):
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in SOURCES or not path.is_file():
                continue
            relative = path.relative_to(root).as_posix()
            own = layers.of(relative)
            if own is None:
                continue
            if own[0] == "unlisted":
                problems.append(f"{relative}: folder {own[2]}/ is in no layer table")
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                included = match.group(1)
                line = text.count("\n", 0, match.start()) + 1
                target = layers.of(included)
                if target is None:
                    continue
                if target[0] == "unlisted":
                    problems.append(f"{relative}:{line}: includes {included}, whose folder is in no layer table")
                    continue
                if target[2] == own[2]:
                    continue
                if own[2].startswith("hosts/") and target[2].startswith("game/") and target[2] not in GAME_FOR_HOSTS:
                    problems.append(f"{relative}:{line}: includes {included}: hosts use the game's roof and floor only")
                    continue
                if target[0] == -1:   # engine/Engine.h and the like: the whole part
                    target = (max(v[0] for k, v in layers.rank.items() if k.startswith(target[1] + "/")), "", target[1])
                if own[0] == -1:
                    continue
                if target[0] > own[0] or (target[0] == own[0] and target[2] != own[2]):
                    why = "beside" if target[0] == own[0] else "above"
                    problems.append(f"{relative}:{line}: includes {included}, {target[2]}/ lies {why} {own[2]}/")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the layers (engine/README.md, game/README.md)")
        return 1
    print("every include points down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())

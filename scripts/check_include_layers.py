#!/usr/bin/env python3
"""Checks that no code under src/ includes a layer above its own.

    check_include_layers.py [--root DIR] [--map FILE]

The layers and the edges allowed between them are the table between the
"layers:begin" and "layers:end" marks of ARCHITECTURE.md: one row per layer,
bottom first, with the layers it may include directly and its directories
(relative to src/; a pattern with '*' names files, e.g. "x/*.proto"). A layer
may include its own directories and everything reachable through its "may
include" column. A file belongs to the row whose entry matches it most
closely (a file pattern before a directory, a longer directory before a
shorter one).

Every '#include "..."' of a .h/.cc file and every 'import "..."' of a .proto
file that names a file under src/ (a generated "x.pb.h" counts as "x.proto")
is checked. Includes of other libraries are not. Tests and test helpers
(*_test.*, *_for_test.*, *test_util.*, testing/ directories) may include any
layer: nothing in a library includes them. A file in a directory that no row
names is reported as a note and not checked, so new directories never fail
the check before they are added to the map.

Exit status: 0 when every include is allowed, 1 when one is not, 2 when the
map cannot be read.
"""

import argparse
import fnmatch
import os
import re
import sys

INCLUDE_RE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
IMPORT_RE = re.compile(r'^\s*import\s+(?:public\s+|weak\s+)?"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".cc", ".proto")


def is_test_file(path):
    name = os.path.basename(path)
    stem = name.rsplit(".", 1)[0]
    return (stem.endswith("_test") or stem.endswith("_for_test") or
            stem.endswith("test_util") or "/testing/" in "/" + path)


class LayerMap:
    def __init__(self):
        self.order = []  # layer names, bottom first
        self.uses = {}  # layer -> layers it includes directly
        self.dirs = []  # (directory, layer)
        self.patterns = []  # (file pattern, layer)

    def layer_of(self, path):
        """The layer of a file path relative to src/, or None."""
        for pattern, layer in self.patterns:
            if fnmatch.fnmatchcase(path, pattern):
                return layer
        best = None
        for directory, layer in self.dirs:
            if path.startswith(directory + "/"):
                if best is None or len(directory) > len(best[0]):
                    best = (directory, layer)
        return best[1] if best else None

    def reachable(self, layer):
        seen, todo = {layer}, [layer]
        while todo:
            for lower in self.uses[todo.pop()]:
                if lower not in seen:
                    seen.add(lower)
                    todo.append(lower)
        return seen


def read_map(path):
    """Reads the layer table; returns (LayerMap, None) or (None, error)."""
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        return None, "cannot read %s: %s" % (path, e)
    match = re.search(r"layers:begin(.*?)layers:end", text, re.S)
    if not match:
        return None, "%s has no layers:begin ... layers:end table" % path
    layers = LayerMap()
    for line in match.group(1).splitlines():
        line = line.strip()
        if not line.startswith("|"):
            continue
        cells = [c.strip().strip("`").strip() for c in line.strip("|").split("|")]
        if len(cells) != 3 or set(cells[0]) <= set("-: ") or cells[0] == "layer":
            continue
        name = cells[0]
        if name in layers.uses:
            return None, "layer %s is listed twice" % name
        uses = [u.strip("` ,") for u in cells[1].split()]
        uses = [u for u in uses if u and u != "-"]
        for lower in uses:
            if lower not in layers.uses:
                return None, ("layer %s may include %s, which is not a row "
                              "above it" % (name, lower))
        layers.order.append(name)
        layers.uses[name] = uses
        for entry in cells[2].split():
            entry = entry.strip("` ,").rstrip("/")
            if not entry:
                continue
            if "*" in entry:
                layers.patterns.append((entry, name))
            else:
                layers.dirs.append((entry, name))
    if not layers.order:
        return None, "%s: the layer table has no rows" % path
    # Rows may only include rows above them, so the layers cannot form a cycle.
    return layers, None


def target_of(src_root, name):
    """The path under src/ that an included name stands for, or None."""
    if os.path.isfile(os.path.join(src_root, name)):
        return name
    if name.endswith(".pb.h"):
        proto = name[: -len(".pb.h")] + ".proto"
        if os.path.isfile(os.path.join(src_root, proto)):
            return proto
    return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    top = os.path.dirname(here)
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(top, "src"),
                        help="the source root (default: src/)")
    parser.add_argument("--map", default=os.path.join(top, "ARCHITECTURE.md"),
                        help="the file with the layer table")
    args = parser.parse_args()

    layers, error = read_map(args.map)
    if error:
        print("check_include_layers: " + error, file=sys.stderr)
        return 2

    violations, unmapped, checked = [], set(), 0
    for directory, _, files in sorted(os.walk(args.root)):
        for file in sorted(files):
            if not file.endswith(SOURCE_SUFFIXES):
                continue
            full = os.path.join(directory, file)
            path = os.path.relpath(full, args.root)
            if is_test_file(path):
                continue
            layer = layers.layer_of(path)
            if layer is None:
                unmapped.add(os.path.dirname(path))
                continue
            allowed = layers.reachable(layer)
            regex = IMPORT_RE if file.endswith(".proto") else INCLUDE_RE
            with open(full, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = regex.match(line)
                    if not match:
                        continue
                    target = target_of(args.root, match.group(1))
                    if target is None:
                        continue
                    checked += 1
                    target_layer = layers.layer_of(target)
                    if target_layer is None or target_layer in allowed:
                        continue
                    violations.append(
                        "%s:%d: layer %s includes %s (layer %s); %s may "
                        "include only %s" %
                        (path, number, layer, match.group(1),
                         target_layer, layer, ", ".join(
                             l for l in layers.order if l in allowed)))

    for directory in sorted(unmapped):
        print("note: src/%s is in no layer of %s; it is not checked until a "
              "row names it" % (directory, os.path.basename(args.map)))
    for line in violations:
        print(line)
    if violations:
        print("check_include_layers: %d include(s) reach a layer above their "
              "own; see the layer table in %s" %
              (len(violations), os.path.basename(args.map)))
        return 1
    print("check_include_layers: %d includes, all within their layers" %
          checked)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Checks that the source folders include one another one way only.

Every C++ source, header and resource script under the programs' folders is read for
`#include "folder/.../file"` lines; each include must name its own folder or one the table
below lets it use. A folder that the table does not know is an error too, so that a new folder
gets its place before it is used. Exit status 0 when every include runs downwards, 1 with one
line per offending include otherwise.

    include_order.py [ROOT]     (ROOT: the repository, by default two folders up)
"""
import pathlib
import re
import sys

# Each folder and the folders below it that it may include. Scrivel:
# app -> actions -> grab -> base -> rules -> imaging. Treevox: app and cli -> ftp and
# report (side by side) -> tree -> net -> base.
MAY_INCLUDE = {
    "imaging": set(),
    "common/win": set(),
    "capture/cursorlib": set(),
    "capture/rules": {"imaging"},
    "capture/base": {"capture/rules", "imaging"},
    "capture/grab": {"capture/base", "capture/rules", "capture/cursorlib", "imaging"},
    "capture/actions": {"capture/grab", "capture/base", "capture/rules", "imaging"},
    "capture/app": {"capture/actions", "capture/grab", "capture/base", "capture/rules",
                    "capture/cursorlib", "imaging", "common/win"},
    "lister/base": set(),
    "lister/net": {"lister/base"},
    "lister/tree": {"lister/net", "lister/base"},
    "lister/report": {"lister/tree", "lister/base"},
    "lister/ftp": {"lister/net", "lister/tree", "lister/base"},
    "lister/cli": {"lister/ftp", "lister/report", "lister/tree", "lister/net", "lister/base"},
    "lister/app": {"lister/ftp", "lister/report", "lister/tree", "lister/net", "lister/base",
                   "common/win"},
}
TOP_FOLDERS = ("imaging", "common", "capture", "lister")
SOURCE_SUFFIXES = {".h", ".cpp", ".c", ".rc"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    """The table's folder that holds `path` (a path from the root), or None."""
    best = None
    for folder in MAY_INCLUDE:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def faults(root):
    found = []
    for top in TOP_FOLDERS:
        for source in sorted((root / top).rglob("*")):
            if source.suffix not in SOURCE_SUFFIXES or not source.is_file():
                continue
            name = source.relative_to(root).as_posix()
            own = folder_of(name)
            if own is None:
                found.append(f"{name}: its folder has no place in the layer table")
                continue
            lines = source.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1):
                    continue  # a file beside the source
                target = folder_of(match.group(1))
                if target is None:
                    if match.group(1).split("/")[0] in TOP_FOLDERS:
                        found.append(f"{name}:{number}: includes {match.group(1)}, "
                                     "whose folder has no place in the layer table")
                    continue
                if target != own and target not in MAY_INCLUDE[own]:
                    found.append(f"{name}:{number}: {own} includes {match.group(1)} "
                                 f"of {target}, which is not below it")
    return found


def main(argv):
    root = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
    found = faults(root)
    for fault in found:
        print(fault)
    if found:
        print(f"{len(found)} include(s) against the folders' order")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

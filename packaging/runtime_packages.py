#!/usr/bin/env python3
"""Prints the Debian packages that lumo-debug loads at run time but does not link: the QML modules its
QML files import (followed through each module's qmldir) and the web engine's helper process. The
linked libraries are found by dpkg-shlibdeps; these are not, so they are computed here the same way,
from the files on this machine, instead of listed by hand.

usage: runtime_packages.py QML_IMPORT_DIR SOURCE_DIR [FILE...]"""
import pathlib
import re
import subprocess
import sys

IMPORT = re.compile(r"^\s*import\s+([A-Za-z][\w.]*)", re.MULTILINE)
QMLDIR_IMPORT = re.compile(r"^\s*(?:optional\s+)?(?:import|depends)\s+([A-Za-z][\w.]*)", re.MULTILINE)


def qml_imports(source_dir):
    names = set()
    for path in pathlib.Path(source_dir).rglob("*.qml"):
        if not any(part.startswith("build") for part in path.relative_to(source_dir).parts):
            names.update(IMPORT.findall(path.read_text(encoding="utf-8")))
    return names


def module_qmldirs(import_dir, names):
    found, pending = {}, list(names)
    while pending:
        name = pending.pop()
        module = pathlib.Path(import_dir, *name.split("."))
        qmldir = module / "qmldir"
        if name in found:
            continue
        if not qmldir.is_file():
            # A module whose own qmldir is built into its library (QtQml): its installed parts.
            pending.extend(f"{name}.{part.parent.name}" for part in module.glob("*/qmldir"))
            continue
        found[name] = qmldir
        pending.extend(QMLDIR_IMPORT.findall(qmldir.read_text(encoding="utf-8")))
    return found.values()


def owning_packages(paths):
    result = subprocess.run(["dpkg", "-S", *map(str, paths)], capture_output=True, text=True, check=True)
    return {line.split(":")[0] for line in result.stdout.splitlines()}


def main():
    import_dir, source_dir, *files = sys.argv[1:]
    paths = [*module_qmldirs(import_dir, qml_imports(source_dir)), *files]
    print(", ".join(sorted(owning_packages(paths))))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Fails when a source file includes from a folder that the layering forbids.

Dependencies point one way: platform <- core <- plugins <- app. Inside platform, storage and device
are the ground (modules beside them, on nothing), views and http stand on them, camera on views. A plugin group reaches another group
only through core. Tests and benchmarks may include anything.
"""
import pathlib
import re
import sys

# folder of the including file -> folders it may include from (a prefix of the included path)
ALLOWED = {
    "platform/storage": ["platform/storage"],
    "platform/modules": ["platform/modules"],
    "platform/device": ["platform/device", "platform/storage"],
    "platform/http": ["platform/http", "platform/device", "platform/storage"],
    "platform/views": ["platform/views", "platform/device", "platform/storage"],
    "platform/camera": ["platform/camera", "platform/views", "platform/device", "platform/storage",
                        "platform/modules"],
    "platform/chromium": ["platform/chromium", "platform/device", "platform/storage"],
    "core": ["core", "platform"],
    "app": ["app", "plugins", "core", "platform"],
}
PLUGIN_GROUP = re.compile(r"^plugins/[^/]+")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
OURS = ("platform/", "core/", "plugins/", "app/", "tests/", "bench/")


def allowed_for(folder: str):
    group = PLUGIN_GROUP.match(folder)
    if group:
        return [group.group(0), "core", "platform"]
    for prefix, allowed in ALLOWED.items():
        if folder == prefix or folder.startswith(prefix + "/"):
            return allowed
    return None


def faults(root: pathlib.Path):
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(root).as_posix()
        if relative.startswith(("build", "tests/", "bench/", ".")):
            continue
        folder = relative.rsplit("/", 1)[0]
        allowed = allowed_for(folder)
        if allowed is None:
            yield f"{relative}: the folder {folder}/ has no place in the layering"
            continue
        for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if included.endswith(".moc") or included.startswith("moc_") or "/" not in included:
                continue
            if not included.startswith(OURS):
                yield f"{relative}: includes \"{included}\" by a relative path"
            elif not any(included == a or included.startswith(a + "/") for a in allowed):
                yield f"{relative}: includes \"{included}\", but {folder}/ may include only from " + ", ".join(
                    a + "/" for a in allowed)


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = list(faults(root))
    for fault in found:
        print(fault)
    if found:
        sys.exit(1)
    print("Every include follows the layering.")


if __name__ == "__main__":
    main()

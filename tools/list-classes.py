#!/usr/bin/env python3
"""Lists the classes and structs the production headers define, one "file<TAB>name" a line (a nested one as
"Owner::Name"), skipping tests, fuzz targets, benchmarks and private detail/ headers. With --check GLOSSARY it prints
the classes the glossary lacks and the entries it has that no header defines, and fails when there are any.
Run from the repository's top folder."""

import re
import subprocess
import sys

SKIPPED = ("tests/", "fuzz/", "bench/", "build/")
# "class Name", "struct Name final : Base {", ... at the start of a line, indented when nested; declarations
# ("class Name;") are not definitions. Specialisations ("struct LuaType<bool> {", "struct engine::X<T>")
# define no new name: neither they nor the types nested in them are listed.
DEFINITION = re.compile(r"^( *)(?:class|struct)\s+([A-Za-z_][\w:]*(?:<.*)?)\s*(?:final\b\s*)?(?::(?!:)[^;]*|\{.*)?$")
PLAIN = re.compile(r"^[A-Za-z_]\w*$")


def classes():
    files = subprocess.run(["git", "ls-files", "*.h"], capture_output=True, text=True, check=True).stdout.split()
    found = []
    for path in sorted(files):
        if path.startswith(SKIPPED) or "/detail/" in path:
            continue
        # The enclosing definitions, by indentation: a nested class is indented past its owner's line.
        owners = []
        with open(path, encoding="utf-8") as f:
            for line in f:
                m = DEFINITION.match(line.rstrip("\n"))
                if not m:
                    continue
                indent = len(m.group(1))
                while owners and owners[-1][0] >= indent:
                    owners.pop()
                owners.append((indent, m.group(2)))
                if not all(PLAIN.match(o[1]) for o in owners):
                    continue
                name = "::".join(o[1] for o in owners)
                if (path, name) not in found:
                    found.append((path, name))
    return found


def main():
    found = classes()
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2], encoding="utf-8") as f:
            listed = set(re.findall(r"^- `([A-Za-z_][\w:]*)` \(`([^`]+)`\)", f.read(), re.M))
        listed = {(path, name) for name, path in listed}
        missing = [c for c in found if c not in listed]
        extra = sorted(listed - set(found))
        for path, name in missing:
            print(f"not in the glossary: {name} ({path})")
        for path, name in extra:
            print(f"in the glossary, defined nowhere: {name} ({path})")
        return 1 if missing or extra else 0
    for path, name in found:
        print(f"{path}\t{name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

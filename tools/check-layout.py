#!/usr/bin/env python3
"""Checks that the README's Layout names exactly the folders of the tree.

Every folder the section names in backticks exists, and it names every top folder and every sub-folder of
the libraries' folders. A folder is named with a slash: `ui/`, `config/`, `fight/pose`. One without a slash inside is a top folder, else a sub-folder of the top folder named
last before it; a name with a slash inside is taken from the top. `detail/` names the private-helper
folders of every library. The engine's sub-folders (one library each), the tests' (a mirror of the tree)
and those of the folders that hold no library go unnamed. Exit 1, listing what differs.

    tools/check-layout.py [SOURCE_FOLDER]
"""
import os
import re
import sys

LIBRARY_FOLDERS = ["foundation", "core", "resources", "network", "ui", "skill", "fight", "view", "baking",
                   "startup"]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    os.chdir(root)
    text = open("README.md", encoding="utf-8").read()
    match = re.search(r"^## Layout\n(.*?)(?=^## )", text, re.S | re.M)
    if not match:
        print("check-layout: README.md has no Layout section", file=sys.stderr)
        return 1

    def folder(path):
        return os.path.isdir(path) and not os.path.islink(path)

    tops = sorted(f for f in os.listdir(".") if folder(f) and not f.startswith(".") and f != "build"
                  and not f.startswith("build-"))
    named, problems, top = set(), [], None
    for name in re.findall(r"`([^`\s]+)`", match.group(1)):
        path = name.rstrip("/")
        if "/" not in name or "." in os.path.basename(path) or not path:
            continue  # a file, a program or an option
        if path == "detail":
            named.update(f"{lib}/detail" for lib in LIBRARY_FOLDERS)
            continue
        if "/" not in path and path in tops:
            top = path
        elif "/" not in path and top and folder(os.path.join(top, path)):
            path = f"{top}/{path}"
        if not folder(path):
            problems.append(f"names `{name}`, which is no folder" + (f" (nor {top}/{name})" if top else ""))
            continue
        named.add(path)

    expected = set(tops)
    for lib in LIBRARY_FOLDERS:
        if folder(lib):
            expected.update(f"{lib}/{sub}" for sub in os.listdir(lib) if folder(os.path.join(lib, sub)))
    problems += [f"does not name {path}/" for path in sorted(expected - named)]
    if problems:
        print("check-layout: the README's Layout " + "\ncheck-layout: the README's Layout ".join(problems),
              file=sys.stderr)
        return 1
    print(f"check-layout: the Layout names the {len(expected)} folders")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Checks that every file of the product includes only headers of its own layer
and of the layers below it; a file that reaches upwards (or into a folder the
table does not know) is named with its line and the offending include.

Usage: check_includes.py SOURCE_ROOT     check the tree, exit 1 on a violation
       check_includes.py --self-test     prove on a small temporary tree that a
                                         bad include is found
"""
import os
import re
import sys
import tempfile

# Each layer and the layers it may include besides itself; bottom to top.
# sdk is the plugin interface and may be included from anywhere.
ALLOWED = {
    "sdk": [],
    "base": ["sdk"],
    "db": ["base", "sdk"],
    "config": ["db", "base", "sdk"],
    "documents": ["config", "db", "base", "sdk"],
    "delivery": ["documents", "config", "db", "base", "sdk"],
    "generators": ["delivery", "documents", "config", "db", "base", "sdk"],
    # Delivery records: the records table and the kept copies, below the job engine.
    "engine/records": ["config", "db", "base", "sdk"],
    "engine": ["engine/records", "generators", "delivery", "documents", "config", "db", "base",
               "sdk"],
    "gui/settings": ["engine", "engine/records", "generators", "delivery", "documents", "config", "db", "base",
                     "sdk"],
    "gui/mainwindow": ["gui/settings", "engine", "engine/records", "generators", "delivery", "documents",
                       "config", "db", "base", "sdk"],
    # The HTTP surface is a front end beside the windows, never above them.
    "web": ["engine", "engine/records", "generators", "delivery", "documents", "config", "db",
            "base", "sdk"],
    "programs": ["web", "gui/mainwindow", "gui/settings", "engine", "engine/records", "generators", "delivery",
                 "documents", "config", "db", "base", "sdk"],
}
# Product folders scanned; a file below a folder not in ALLOWED is an error too.
PRODUCT_FOLDERS = ["sdk", "base", "db", "config", "documents", "delivery", "generators",
                   "engine", "web", "gui", "programs"]
SOURCE_SUFFIXES = (".h", ".c", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """The layer a root-relative path belongs to: the longest table entry that
    is a folder prefix of it, or None."""
    best = None
    for layer in ALLOWED:
        if path == layer or path.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def violations(root):
    found = []
    for folder in PRODUCT_FOLDERS:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root)
                own = layer_of(rel)
                if own is None:
                    found.append(f"{rel}: the folder is in no layer of the table")
                    continue
                with open(full, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = match.group(1)
                        if "/" not in target:
                            # A header beside the file: the same layer.
                            target = os.path.relpath(
                                os.path.normpath(os.path.join(os.path.dirname(rel), target)))
                        layer = layer_of(target)
                        if layer is None:
                            found.append(f'{rel}:{number}: #include "{match.group(1)}" '
                                         f"is in no layer of the table")
                        elif layer != own and layer not in ALLOWED[own]:
                            found.append(f'{rel}:{number}: #include "{match.group(1)}" '
                                         f"reaches up from {own} to {layer}")
    return found


def check(root):
    found = violations(root)
    for entry in found:
        print(entry)
    if found:
        print(f"{len(found)} include(s) against the layer order")
        return 1
    print("All includes follow the layer order.")
    return 0


def self_test():
    """A tiny tree with one good and two bad includes; the check must name
    exactly the bad ones."""
    files = {
        "base/Low.h": '#include "sdk/zavuzada_plugin.h"\n#include "Other.h"\n',
        "engine/Job.h": '#include "base/Low.h"\n',
        "db/Bad.cpp": '// bad\n#include "engine/Job.h"\n',
        "gui/settings/Page.cpp": '#include "gui/mainwindow/FMain.h"\n',
        "programs/x/main.cpp": '#include "gui/mainwindow/FMain.h"\n#include "tools/T.h"\n',
    }
    expected = [
        'db/Bad.cpp:2: #include "engine/Job.h" reaches up from db to engine',
        'gui/settings/Page.cpp:1: #include "gui/mainwindow/FMain.h" reaches up from '
        "gui/settings to gui/mainwindow",
        'programs/x/main.cpp:2: #include "tools/T.h" is in no layer of the table',
    ]
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as out:
                out.write(text)
        found = sorted(violations(root))
        status = check(root)
    if found != expected or status == 0:
        print("self-test FAILED; expected:", *expected, sep="\n  ")
        return 1
    print("self-test passed: the bad includes were found")
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] == "--self-test":
        sys.exit(self_test())
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(check(sys.argv[1]))

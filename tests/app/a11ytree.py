#!/usr/bin/env python3
# Prints the push buttons of a program's accessibility tree as the screen reader
# meets them, one "name<TAB>description" a line; nothing when the program is not
# on the accessibility bus (yet).
import sys

import pyatspi


def walk(node, depth=0):
    if depth > 40:
        return
    for child in node:
        if child is None:
            continue
        yield child
        yield from walk(child, depth + 1)


def main():
    wanted = sys.argv[1]
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or (app.name or "").casefold() != wanted.casefold():
            continue
        for node in walk(app):
            if node.getRoleName() == "push button":
                print(f"{node.name}\t{node.description}")
        return 0
    return 0


if __name__ == "__main__":
    sys.exit(main())

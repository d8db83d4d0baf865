#!/usr/bin/env python3
# Prints the push buttons of a program's accessibility tree as the screen reader
# meets them, one "name<TAB>description" a line; nothing when the program is not
# on the accessibility bus (yet).
# With --focusable: every control shown that takes the focus, one
# "window<TAB>role<TAB>name<TAB>value<TAB>choices" a line, the value being what the
# control holds (its text or number) and the choices the items of a drop-down list.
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


ITEM_ROLES = {"list item", "table cell", "tree item", "column header", "row header", "table row header",
              "table column header"}


def held(node):
    try:
        text = node.queryText()
        return text.getText(0, -1).replace("\n", " ").replace("\t", " ")
    except NotImplementedError:
        pass
    try:
        value = node.queryValue().currentValue
        return str(int(value)) if value == int(value) else str(value)
    except NotImplementedError:
        return ""


def focusable(app):
    for window in app:
        if window is None:
            continue
        for node in walk(window):
            states = node.getState()
            if not (states.contains(pyatspi.STATE_FOCUSABLE) and states.contains(pyatspi.STATE_SHOWING)):
                continue
            role = node.getRoleName()
            if role in ITEM_ROLES:
                continue
            choices = ""
            if role == "combo box":
                choices = "|".join(item.name or "" for item in walk(node) if item.getRoleName() in ITEM_ROLES)
            print(f"{window.name}\t{role}\t{node.name}\t{held(node)}\t{choices}")


def main():
    wanted = sys.argv[-1]
    only_focusable = "--focusable" in sys.argv
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or (app.name or "").casefold() != wanted.casefold():
            continue
        if only_focusable:
            focusable(app)
            return 0
        for node in walk(app):
            if node.getRoleName() == "push button":
                print(f"{node.name}\t{node.description}")
        return 0
    return 0


if __name__ == "__main__":
    sys.exit(main())

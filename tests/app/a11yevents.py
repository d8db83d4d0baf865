#!/usr/bin/env python3
# Listens to a program on the accessibility bus as a screen reader does and
# prints, one a line with tab-separated fields:
#   "ready" once it listens;
#   "alert", name: an alert of the program that appeared or was renamed (what a
#     screen reader speaks at once);
#   "progress", name, description, value: a progress bar of the program, each
#     time what it says changes;
#   "button", name: a push button whose name has the given word, when it changes.
# It ends when an alert's name holds the stop word, or after the time limit.
import sys

import pyatspi
from gi.repository import GLib

from a11ytree import walk


def main():
    wanted, stop_word, button_word, limit = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    seen = set()

    def say(*fields):
        line = "\t".join(str(f) for f in fields)
        if line not in seen:
            seen.add(line)
            print(line, flush=True)

    def ours(source):
        try:
            app = source.getApplication()
            return app is not None and (app.name or "").casefold() == wanted.casefold()
        except Exception:
            return False

    def on_event(event):
        try:
            source = event.source
            if source is None or not ours(source) or source.getRoleName() != "alert":
                return
            if event.type.startswith("object:state-changed:showing") and not event.detail1:
                return
            say("alert", source.name)
            if stop_word in (source.name or ""):
                pyatspi.Registry.stop()
        except Exception:
            pass

    def poll():
        try:
            for app in pyatspi.Registry.getDesktop(0):
                if app is None or (app.name or "").casefold() != wanted.casefold():
                    continue
                for node in walk(app):
                    role = node.getRoleName()
                    if role == "progress bar":
                        try:
                            value = node.queryValue().currentValue
                        except Exception:
                            value = ""
                        say("progress", node.name, node.description, value)
                    elif role == "push button" and button_word in (node.name or ""):
                        say("button", node.name)
        except Exception:
            pass
        return True

    # Heard as a screen reader hears them; the progress bar's new texts come as
    # description changes, which also keep the reader's copy of it up to date.
    for kind in ("object:state-changed:showing", "object:property-change:accessible-name",
                 "object:property-change:accessible-description", "object:announcement"):
        try:
            pyatspi.Registry.registerEventListener(on_event, kind)
        except Exception:
            pass
    GLib.timeout_add(250, poll)
    GLib.timeout_add(int(limit * 1000), lambda: pyatspi.Registry.stop())
    poll()
    print("ready", flush=True)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())

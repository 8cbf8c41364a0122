#!/usr/bin/env python3
"""WINKRVN under openbox: the toolbox asks the window manager for no close, minimise
or maximise button and no sizing border, and whatever the window manager still does
to it (a close, an iconify) leaves it to come back with F1, with the next dialog, or
with its owner."""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
from desktop import wait_for  # noqa: E402

MWM_FUNCTIONS, MWM_FUNC_ALL, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 1, 1, 8, 16, 32


class ToolboxKept(cases.OneSide):
    name = "toolbox"

    def setUp(self):
        super().setUp()
        self.toolbox = self.screen.wait_window("^ToolBox$")

    def shown(self):
        return self.toolbox in self.screen.windows("^ToolBox$")

    def wait_shown(self, why):
        wait_for("the toolbox back (%s)" % why, self.shown)
        self.assertEqual(self.screen.geometry(self.toolbox), self.place, "in its place (%s)" % why)

    def wait_hidden(self, why):
        wait_for("the toolbox off the screen (%s)" % why, lambda: not self.shown())
        self.assertTrue(self.program.alive())

    def window_manager_close(self):
        """The window manager's own close (openbox's Alt+F4: WM_DELETE_WINDOW)."""
        self.screen.activate(self.toolbox)
        self.screen.xdotool("key", "alt+F4")
        self.wait_hidden("closed by the window manager")

    def test_what_the_toolbox_asks_of_the_window_manager(self):
        props = self.screen.run("xprop", "-id", str(self.toolbox), "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS",
                                "WM_NORMAL_HINTS")
        flags, functions = (int(v, 16) for v in re.search(r"_MOTIF_WM_HINTS\) = (\w+), (\w+)", props).groups())
        self.assertTrue(flags & MWM_FUNCTIONS, props)
        self.assertFalse(functions & (MWM_FUNC_ALL | MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE | MWM_FUNC_CLOSE),
                         "asks for no close, minimise or maximise: %s" % props)
        sizes = re.search(r"minimum size: (\d+) by (\d+).*maximum size: (\d+) by (\d+)", props, re.S)
        self.assertIsNotNone(sizes, props)
        self.assertEqual(sizes.group(1, 2), sizes.group(3, 4), "no sizing border: one size only")
        # What openbox makes of it: neither resizing nor maximising is offered.
        for action in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"):
            self.assertNotIn(action, props)

    def test_the_toolbox_comes_back_whatever_the_window_manager_does(self):
        window = self.program.window
        self.place = self.screen.geometry(self.toolbox)

        # Closed by the window manager: F1 brings it back, and F1 toggles it as before.
        self.window_manager_close()
        self.screen.keys(window, "F1")
        self.wait_shown("F1 after a close")
        self.screen.keys(window, "F1")
        self.wait_hidden("F1 again")
        self.screen.keys(window, "F1")
        self.wait_shown("F1 a third time")

        # Closed again: the next dialog of the main window shows it again when it ends.
        self.window_manager_close()
        self.screen.keys(window, "alt+g", "a")
        about = self.screen.wait_window("^About PC Corvane$")
        self.screen.keys(about, "Return")
        self.screen.wait_gone("^About PC Corvane$")
        self.wait_shown("after the About box")

        # Iconified: openbox iconifies its owner with it, and brings both back together.
        self.screen.xdotool("windowminimize", self.toolbox)
        self.wait_hidden("iconified")
        wait_for("the main window iconified along", lambda: "iconic" in self.screen.states(window))
        self.screen.activate(window)
        self.wait_shown("with its owner")
        self.screen.keys(window, "F1")
        self.wait_hidden("F1 after the iconify")
        self.screen.keys(window, "F1")
        self.wait_shown("F1 twice after the iconify")


if __name__ == "__main__":
    unittest.main(verbosity=2)

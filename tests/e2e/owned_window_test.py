#!/usr/bin/env python3
"""WINKRVN under openbox: the toolbox the main window owns stays above it, when the
main window is maximised from its normal state and when it is clicked."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
from desktop import wait_for  # noqa: E402


def shows_red(image):
    """Whether the picture holds the toolbox's red arrows (the main window is grey)."""
    return any(r > 180 and g < 60 and b < 60 for r, g, b in image.getdata())


class OwnedWindow(cases.OneSide):
    name = "owned"

    def setUp(self):
        super().setUp()
        self.toolbox = self.screen.wait_window("^ToolBox$")

    def toolbox_on_top(self):
        """The toolbox above the main window, as the window manager stacks them and as
        the screen shows them."""
        order = self.screen.stacking()
        if order.index(self.toolbox) < order.index(self.program.window):
            return False
        x, y, w, h = self.screen.geometry(self.toolbox)
        return shows_red(self.screen.shot().crop((x, y, x + w, y + h)))

    def test_the_toolbox_stays_above_the_main_window(self):
        window = self.program.window
        wait_for("the toolbox above the main window at start", self.toolbox_on_top)
        x, y, w, h = self.screen.geometry(window)
        self.screen.double_click(x + w // 2, y - 10)
        wait_for("the main window maximised", lambda: "maximized_horz" in self.screen.states(window))
        wait_for("the toolbox above the maximised main window", self.toolbox_on_top, timeout=5)

        # A click into the main window brings it to the front: the toolbox stays above it.
        tx, ty, tw, th = self.screen.geometry(self.toolbox)
        self.screen.click(tx + tw + 200, ty - 150)
        wait_for("the main window active", lambda: self.screen.xdotool("getactivewindow").strip() == str(window))
        wait_for("the toolbox above the clicked main window", self.toolbox_on_top, timeout=5)


if __name__ == "__main__":
    unittest.main(verbosity=2)

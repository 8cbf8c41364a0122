#!/usr/bin/env python3
"""Two WINKRVN on two screens of their own, joined by a socat null-modem cable, as
two people would hold a presentation: one calls, the other answers, then slides,
scrolling, the window's place and state follow on both sides, and a hang-up ends it."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import sides  # noqa: E402
from desktop import wait_for  # noqa: E402


class TwoSides(unittest.TestCase):
    def setUp(self):
        self.root = sides.scratch("two")
        deck = sides.make_deck(os.path.join(self.root, "deck"))
        self.cable = desktop.PseudoTerminalPair(self.root)
        self.screen_a = desktop.Display()
        self.screen_b = desktop.Display()
        folder_a = sides.make_side(os.path.join(self.root, "A"), self.cable.a, deck)
        folder_b = sides.make_side(os.path.join(self.root, "B"), self.cable.b, deck, x=200, y=120)
        self.a = desktop.Program(self.screen_a, folder_a, sides.WINKRVN, os.path.join(self.root, "a.log"))
        self.b = desktop.Program(self.screen_b, folder_b, sides.WINKRVN, os.path.join(self.root, "b.log"))

    def tearDown(self):
        sides.end_two_sides(self)

    # ---- helpers ----

    def both_titles(self, text):
        return wait_for("both titles to show %r" % text,
                        lambda: text in self.a.title() and text in self.b.title(), timeout=10)

    def client(self, program):
        """The picture inside the main window below its menu bar."""
        image = program.display.shot(program.window)
        return image.crop((0, 30, image.width - 20, image.height - 20))

    def same_picture(self):
        a, b = self.client(self.a), self.client(self.b)
        return a.size == b.size and a.tobytes() == b.tobytes()

    def test_a_presentation_held_together(self):
        sa, sb = self.screen_a, self.screen_b
        # Calling: the called side's incoming-call dialog shows the connect report.
        incoming, connect = sb.watch_dialog("Incoming Call"), sa.watch_dialog("Connect Message")
        sa.keys(self.a.window, "alt+c", "d")
        incoming.expect("CONNECT")
        connect.expect("CONNECT")
        sa.wait_gone("^Connect Message$")
        sb.wait_gone("^Incoming Call$")

        # The caller's placement went across: the called window sits where the caller's does.
        wait_for("the called window to take the caller's place",
                 lambda: sa.geometry(self.a.window) == sb.geometry(self.b.window))

        # Loading on one side opens the same presentation, found by its bare name, on the other.
        sa.keys(self.a.window, "alt+f", "l")
        dialog = sa.wait_window("^Load A Presentation")
        sa.activate(dialog)
        sa.type("DECK.PRS")
        sa.xdotool("key", "Return")
        self.both_titles("Slide 1 of 4")
        wait_for("the same slide on both screens", self.same_picture)

        # F4 and F3 on either side move both.
        for program, key, slide in ((self.a, "F4", 2), (self.b, "F4", 3), (self.b, "F3", 2), (self.a, "F4", 3),
                                    (self.a, "F4", 4), (self.b, "F4", 1)):
            program.display.keys(program.window, key)
            self.both_titles("Slide %d of 4" % slide)
        wait_for("the same slide on both screens", self.same_picture)

        # Drawing: the toolbox's tool button (second row, third cell) gives the pen; a line
        # dragged on one side is drawn on both.
        toolbox = sa.wait_window("^ToolBox$")
        tx, ty, tw, th = sa.geometry(toolbox)
        sa.click(tx + tw * 5 // 16, ty + th * 3 // 4)
        before = self.client(self.a)
        x, y, w, h = sa.geometry(self.a.window)
        sa.drag([(x + 60 + 15 * i, y + 150 + (40 if i % 2 else 0)) for i in range(12)])
        wait_for("the line on the drawing side", lambda: self.client(self.a).tobytes() != before.tobytes())
        wait_for("the same line on both screens", self.same_picture)
        # The main window brought to the front by its title bar: the toolbox it owns stays above it.
        sa.activate(toolbox)
        sa.click(x + w // 2, y - 10)
        wait_for("the toolbox above the main window",
                 lambda: sa.stacking().index(int(toolbox)) > sa.stacking().index(int(self.a.window)))

        # Scrolling is mirrored: a click on the vertical bar's lower arrow.
        before = self.client(self.b)
        x, y, w, h = sa.geometry(self.a.window)
        for _ in range(3):
            sa.click(x + w - 9, y + h - 24)
        wait_for("the peer to scroll", lambda: self.client(self.b).tobytes() != before.tobytes())
        wait_for("both views scrolled alike", self.same_picture)

        # Moving the window moves the peer's.
        sa.xdotool("windowmove", self.a.window, 120, 90)
        wait_for("the peer's window to follow the move",
                 lambda: sb.geometry(self.b.window)[:2] == sa.geometry(self.a.window)[:2]
                 and sa.geometry(self.a.window)[:2] != (x, y))

        # Minimise, restore and maximise are mirrored.
        sa.xdotool("windowminimize", self.a.window)
        wait_for("the peer minimised", lambda: "iconic" in sb.states(self.b.window))
        sa.activate(self.a.window)
        wait_for("the peer restored", lambda: "iconic" not in sb.states(self.b.window))
        x, y, w, h = sa.geometry(self.a.window)
        sa.double_click(x + w // 2, y - 10)
        wait_for("the peer maximised", lambda: "maximized_horz" in sb.states(self.b.window))
        x, y, w, h = sa.geometry(self.a.window)
        sa.double_click(x + w // 2, y - 10)
        wait_for("the peer restored again", lambda: "maximized_horz" not in sb.states(self.b.window))

        # Hanging up: a notice on each side, and from then on neither sends.
        local, remote = sa.watch_dialog("Hang Up Call"), sb.watch_dialog("Hang Up Call")
        sa.keys(self.a.window, "alt+c", "h")
        local.expect("Hanging Up Call To Remote")
        remote.expect("Remote Hanging Up Call")
        sa.wait_gone("^Hang Up Call$")
        sb.wait_gone("^Hang Up Call$")
        traffic = self.cable.traffic()
        title_b = self.b.title()
        sa.keys(self.a.window, "F4")
        wait_for("the slide to change here", lambda: "Slide 2 of 4" in self.a.title())
        time.sleep(1.0)
        self.assertEqual(self.b.title(), title_b, "the peer stays where it was")
        self.assertEqual(self.cable.traffic(), traffic, "nothing went on the line")
        self.assertTrue(self.a.alive() and self.b.alive())


if __name__ == "__main__":
    unittest.main(verbosity=2)

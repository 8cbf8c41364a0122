#!/usr/bin/env python3
"""A picture that fails to load, on two WINKRVN joined by a socat null-modem cable:
the error is shown, and the slide both sides were presenting stays on the screen of
the side that tried, with its title, as the peer (told nothing) still shows it."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import sides  # noqa: E402
from desktop import wait_for  # noqa: E402


class FailedPicture(unittest.TestCase):
    def setUp(self):
        self.root = sides.scratch("failed-picture")
        deck = sides.make_deck(os.path.join(self.root, "deck"))
        self.cable = desktop.PseudoTerminalPair(self.root)
        self.screen_a = desktop.Display()
        self.screen_b = desktop.Display()
        self.folder_a = sides.make_side(os.path.join(self.root, "A"), self.cable.a, deck)
        folder_b = sides.make_side(os.path.join(self.root, "B"), self.cable.b, deck, x=200, y=120)
        # A file that says it is a bitmap and is not one.
        with open(os.path.join(self.folder_a, "BROKEN.BMP"), "wb") as f:
            f.write(b"BM" + bytes(range(40)))
        self.a = desktop.Program(self.screen_a, self.folder_a, sides.WINKRVN, os.path.join(self.root, "a.log"))
        self.b = desktop.Program(self.screen_b, folder_b, sides.WINKRVN, os.path.join(self.root, "b.log"))

    def tearDown(self):
        sides.end_two_sides(self)

    def client(self, program):
        """The picture inside the main window below its menu bar."""
        image = program.display.shot(program.window)
        return image.crop((0, 30, image.width - 20, image.height - 20))

    def same_picture(self):
        a, b = self.client(self.a), self.client(self.b)
        return a.size == b.size and a.tobytes() == b.tobytes()

    def test_a_failed_picture_leaves_the_slide_shown(self):
        sa, sb = self.screen_a, self.screen_b
        sa.keys(self.a.window, "alt+c", "d")
        sa.wait_window("^Connect Message$", timeout=30)
        sa.wait_gone("^Connect Message$", timeout=30)
        sb.wait_gone("^Incoming Call$", timeout=30)

        sa.keys(self.a.window, "alt+f", "l")
        dialog = sa.wait_window("^Load A Presentation")
        sa.activate(dialog)
        sa.type("DECK.PRS")
        sa.xdotool("key", "Return")
        wait_for("slide 1 on both sides", lambda: "Slide 1 of 4" in self.a.title() and "Slide 1 of 4" in self.b.title())
        for slide in (2, 3):
            sa.keys(self.a.window, "F4")
            wait_for("slide %d on both sides" % slide,
                     lambda: "Slide %d of 4" % slide in self.a.title() and "Slide %d of 4" % slide in self.b.title())
        wait_for("the same slide on both screens", self.same_picture)
        shown = self.client(self.a)
        title = self.a.title()
        traffic = self.cable.traffic()

        sa.keys(self.a.window, "alt+f", "l")
        dialog = sa.wait_window("^Load A Presentation")
        sa.activate(dialog)
        sa.type("BROKEN.BMP")
        error = sa.watch_dialog("Error", timeout=15)
        sa.xdotool("key", "Return")
        error.expect("Not Loaded")
        box = sa.wait_window("^Error$")
        sa.keys(box, "Return")
        sa.wait_gone("^Error$")

        wait_for("the slide shown again after the message",
                 lambda: self.client(self.a).tobytes() == shown.tobytes(), timeout=10)
        self.assertEqual(self.a.title(), title, "the title still names the slide that is shown")
        self.assertTrue(self.same_picture(), "both sides show the same slide")
        self.assertEqual(self.cable.traffic(), traffic, "nothing went to the peer")

        # The presentation goes on from there on both sides.
        sa.keys(self.a.window, "F4")
        wait_for("slide 4 on both sides", lambda: "Slide 4 of 4" in self.a.title() and "Slide 4 of 4" in self.b.title())
        self.assertTrue(self.a.alive() and self.b.alive())


if __name__ == "__main__":
    unittest.main(verbosity=2)

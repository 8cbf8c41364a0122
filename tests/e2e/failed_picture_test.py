#!/usr/bin/env python3
"""A picture that fails to load, on two WINKRVN joined by a socat null-modem cable:
the error is shown, and the slide both sides were presenting stays on the screen of
the side that tried, with its title, as the peer (told nothing) still shows it."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
from desktop import wait_for  # noqa: E402


class FailedPicture(cases.TwoSides):
    name = "failed-picture"

    def prepare(self):
        # A file that says it is a bitmap and is not one.
        with open(os.path.join(self.folder_a, "BROKEN.BMP"), "wb") as f:
            f.write(b"BM" + bytes(range(40)))

    def test_a_failed_picture_leaves_the_slide_shown(self):
        sa, sb = self.screen_a, self.screen_b
        self.dial_and_wait()

        cases.load(sa, self.a.window)
        self.both_titles("Slide 1 of 4")
        for slide in (2, 3):
            sa.keys(self.a.window, "F4")
            self.both_titles("Slide %d of 4" % slide)
        wait_for("the same slide on both screens", self.same_picture)
        shown = self.client(self.a)
        title = self.a.title()
        traffic = self.cable.traffic()

        cases.type_into_load_dialog(sa, self.a.window, "BROKEN.BMP")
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
        self.both_titles("Slide 4 of 4")
        self.assertTrue(self.a.alive() and self.b.alive())


if __name__ == "__main__":
    unittest.main(verbosity=2)

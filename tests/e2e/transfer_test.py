#!/usr/bin/env python3
"""File transfer between two WINKRVN over a socat null-modem cable: one side picks a
file in its file dialog, both sides show the transfer's progress, the file arrives
byte-identical in the other side's folder, and the link goes on afterwards."""
import os
import random
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import sides  # noqa: E402
from desktop import wait_for  # noqa: E402


class Transfer(unittest.TestCase):
    def setUp(self):
        self.root = sides.scratch("transfer")
        self.cable = desktop.PseudoTerminalPair(self.root)
        self.screen_a = desktop.Display()
        self.screen_b = desktop.Display()
        self.folder_a = sides.make_side(os.path.join(self.root, "A"), self.cable.a, None)
        self.folder_b = sides.make_side(os.path.join(self.root, "B"), self.cable.b, None, x=200, y=120)
        self.a = desktop.Program(self.screen_a, self.folder_a, sides.WINKRVN, os.path.join(self.root, "a.log"))
        self.b = desktop.Program(self.screen_b, self.folder_b, sides.WINKRVN, os.path.join(self.root, "b.log"))

    def tearDown(self):
        sides.end_two_sides(self)

    def test_a_file_sent_arrives_whole(self):
        sa, sb = self.screen_a, self.screen_b
        sa.keys(self.a.window, "alt+c", "d")
        sb.wait_window("^Incoming Call$")
        sa.wait_window("^Connect Message$")
        sa.wait_gone("^Connect Message$")
        sb.wait_gone("^Incoming Call$")

        data = bytes(random.Random(5).randrange(256) for _ in range(80 * 1024 + 17))
        source = os.path.join(self.folder_a, "SALES.PRS")
        with open(source, "wb") as f:
            f.write(data)

        # The file dialog has the program's empty title, which the toolkit shows as its own.
        sa.keys(self.a.window, "alt+c", "f")
        dialog = sa.wait_window("^Open$")
        sa.activate(dialog)
        sa.type("SALES.PRS")
        sa.xdotool("key", "Return")

        # Both sides show their progress until the transfer has ended.
        sa.wait_window("^File Transfer$", timeout=15)
        sb.wait_window("^File Transfer$", timeout=15)
        sa.wait_gone("^File Transfer$", timeout=60)
        sb.wait_gone("^File Transfer$", timeout=60)

        target = os.path.join(self.folder_b, "SALES.PRS")
        wait_for("the file on the other side", lambda: os.path.exists(target))
        with open(target, "rb") as f:
            self.assertEqual(f.read(), data)
        time.sleep(0.5)
        self.assertFalse(sa.windows("^Error$") or sb.windows("^Error$"), "no error on either side")

        # The link goes on: the receiving side's receive path takes the hang-up.
        sa.keys(self.a.window, "alt+c", "h")
        sb.wait_window("^Hang Up Call$")
        sb.wait_gone("^Hang Up Call$")
        self.assertTrue(self.a.alive() and self.b.alive())


if __name__ == "__main__":
    unittest.main(verbosity=2)

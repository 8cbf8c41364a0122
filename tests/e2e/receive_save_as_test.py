#!/usr/bin/env python3
"""Receiving a picture whose name the receiving side already has, on two WINKRVN
joined by a socat null-modem cable: No to the overwrite question opens Save As on
the bitmap filter, and a name typed without an extension gets the bitmap's."""
import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import sides  # noqa: E402
from desktop import wait_for  # noqa: E402


class ReceiveSaveAs(unittest.TestCase):
    def setUp(self):
        self.root = sides.scratch("receive-save-as")
        self.cable = desktop.PseudoTerminalPair(self.root)
        self.screen_a = desktop.Display()
        self.screen_b = desktop.Display()
        self.folder_a = sides.make_side(os.path.join(self.root, "A"), self.cable.a, None)
        self.folder_b = sides.make_side(os.path.join(self.root, "B"), self.cable.b, None, x=200, y=120)
        self.a = desktop.Program(self.screen_a, self.folder_a, sides.WINKRVN, os.path.join(self.root, "a.log"))
        self.b = desktop.Program(self.screen_b, self.folder_b, sides.WINKRVN, os.path.join(self.root, "b.log"))

    def tearDown(self):
        sides.end_two_sides(self)

    def test_a_picture_saved_under_another_name_keeps_its_kind(self):
        sa, sb = self.screen_a, self.screen_b
        sa.keys(self.a.window, "alt+c", "d")
        sa.wait_window("^Connect Message$", timeout=30)
        sa.wait_gone("^Connect Message$", timeout=30)
        sb.wait_gone("^Incoming Call$", timeout=30)

        data = b"BM" + bytes(random.Random(6).randrange(256) for _ in range(20 * 1024))
        with open(os.path.join(self.folder_a, "PHOTO.BMP"), "wb") as f:
            f.write(data)
        with open(os.path.join(self.folder_b, "PHOTO.BMP"), "wb") as f:
            f.write(b"the older picture")

        sa.keys(self.a.window, "alt+c", "f")
        dialog = sa.wait_window("^Open$")
        sa.activate(dialog)
        sa.type("PHOTO.BMP")
        sa.xdotool("key", "Return")

        question = sb.watch_dialog("Transfer File Exists", timeout=20)
        question.expect("Overwrite")
        sb.keys(sb.wait_window("^Transfer File Exists$"), "alt+n")

        # The save-as dialog (the program's title is empty, the toolkit shows its own)
        # offers the bitmap filter, and the typed name becomes a bitmap's.
        save = sb.wait_window("^Save As$")
        text = sb.read_dialog("Save As", "Files", timeout=10)
        self.assertIn("Bitmap Files", text)
        self.assertNotIn("Presentation Files", text)
        sb.activate(save)
        sb.type("REPORT")
        sb.xdotool("key", "Return")

        target = os.path.join(self.folder_b, "REPORT.bmp")
        sa.wait_gone("^File Transfer$", timeout=60)
        sb.wait_gone("^File Transfer$", timeout=60)
        wait_for("the picture under its new name", lambda: os.path.exists(target))
        with open(target, "rb") as f:
            self.assertEqual(f.read(), data)
        with open(os.path.join(self.folder_b, "PHOTO.BMP"), "rb") as f:
            self.assertEqual(f.read(), b"the older picture", "the file of that name is left as it was")
        self.assertFalse(os.path.exists(os.path.join(self.folder_b, "REPORT.prs")))
        self.assertFalse(sa.windows("^Error$") or sb.windows("^Error$"), "no error on either side")


if __name__ == "__main__":
    unittest.main(verbosity=2)

#!/usr/bin/env python3
"""Receiving a picture whose name the receiving side already has, on two WINKRVN
joined by a socat null-modem cable: No to the overwrite question opens Save As on
the bitmap filter, and a name typed without an extension gets the bitmap's."""
import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
from desktop import wait_for  # noqa: E402


class ReceiveSaveAs(cases.TwoSides):
    name = "receive-save-as"
    with_deck = False

    def test_a_picture_saved_under_another_name_keeps_its_kind(self):
        sa, sb = self.screen_a, self.screen_b
        self.dial_and_wait()

        data = b"BM" + bytes(random.Random(6).randrange(256) for _ in range(20 * 1024))
        with open(os.path.join(self.folder_a, "PHOTO.BMP"), "wb") as f:
            f.write(data)
        with open(os.path.join(self.folder_b, "PHOTO.BMP"), "wb") as f:
            f.write(b"the older picture")

        cases.send_file(sa, self.a.window, "PHOTO.BMP")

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

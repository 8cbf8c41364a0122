#!/usr/bin/env python3
"""A click aimed at a dialog that has just gone, on two WINKRVN joined by a socat
null-modem cable, both with the Draw tool: the transfer's progress dialog closes by
itself (the file is through) just as the user clicks its Cancel. The click must not
reach the slide underneath (a dot drawn there, and sent to the peer); a click on the
slide a moment later still draws."""
import os
import random
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
from desktop import wait_for  # noqa: E402

TRIES = 4


def pointer_packets(traffic):
    """The pointer-event packets (code 104) among the writes socat logged."""
    lines = traffic.splitlines()
    found = 0
    for head, data in zip(lines, lines[1:]):
        if not head.startswith((">", "<")) or "length=" not in head:
            continue
        raw = bytes.fromhex(data.strip() or "00")
        if len(raw) >= 3 and raw[0] == 0xC0 and raw[1] == 104 and raw[2] == len(raw):
            found += 1
    return found


class DialogClick(cases.TwoSides):
    name = "dialog-click"

    def prepare(self):
        for folder in (self.folder_a, self.folder_b):   # a wide red pen: a dot shows
            with open(os.path.join(folder, "KRVN.INI"), "a") as f:
                f.write("[Draw]\nWidth=8\nColor=255\n")

    def test_a_click_aimed_at_a_dialog_that_has_gone_draws_nothing(self):
        sa, sb = self.screen_a, self.screen_b
        self.dial_and_wait()
        cases.load(sa, self.a.window)
        self.both_titles("Slide 1 of 4")
        # The Draw tool on both sides.
        for screen in (sa, sb):
            cases.choose_pen(screen)

        data = bytes(random.Random(7).randrange(256) for _ in range(300 * 1024))
        with open(os.path.join(self.folder_a, "SALES.BIN"), "wb") as f:
            f.write(data)
        cancel = None
        for attempt in range(TRIES):
            if attempt:   # the other side takes each file anew, without asking
                os.remove(os.path.join(self.folder_b, "SALES.BIN"))
            time.sleep(0.5)
            slide_a, slide_b = self.client(self.a), self.client(self.b)
            before = pointer_packets(self.cable.traffic())
            cases.send_file(sa, self.a.window, "SALES.BIN")
            progress = sa.wait_window("^File Transfer$", timeout=15)
            # The pointer rests on Cancel; the click comes the moment the dialog has gone.
            x, y, w, h = sa.geometry(progress)
            cancel = (x + w // 2, y + h * 47 // 62)
            sa.xdotool("mousemove", *cancel)
            wait_for("the transfer to end by itself", lambda: not sa.windows("^File Transfer$"), timeout=60,
                     step=0.005)
            sa.xdotool("mousedown", 1)
            time.sleep(0.1)
            sa.xdotool("mouseup", 1)

            sb.wait_gone("^File Transfer$", timeout=30)
            wait_for("the file on the other side", lambda: os.path.exists(os.path.join(self.folder_b, "SALES.BIN")))
            time.sleep(1.0)
            self.assertEqual(pointer_packets(self.cable.traffic()), before,
                             "try %d: the click went to the slide and to the peer" % (attempt + 1))
            self.assertEqual(self.client(self.a).tobytes(), slide_a.tobytes(), "try %d: a dot here" % (attempt + 1))
            self.assertEqual(self.client(self.b).tobytes(), slide_b.tobytes(), "try %d: a dot there" % (attempt + 1))
        with open(os.path.join(self.folder_b, "SALES.BIN"), "rb") as f:
            self.assertEqual(f.read(), data)

        # A click on the slide itself, a moment after a dialog went, draws on both sides.
        before = pointer_packets(self.cable.traffic())
        sa.click(*cancel)
        wait_for("the dot on the line", lambda: pointer_packets(self.cable.traffic()) > before)
        self.assertFalse(sa.windows("^Error$") or sb.windows("^Error$"), "no error on either side")


if __name__ == "__main__":
    unittest.main(verbosity=2)

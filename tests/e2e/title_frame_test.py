#!/usr/bin/env python3
"""WINKRVN under openbox with a title picture in its folder: the title window is a
pop-up of 330 x 210 at 150, 130 with a dialog frame around the picture, not a
borderless area."""
import os
import re
import struct
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import cases  # noqa: E402
import desktop  # noqa: E402
import sides  # noqa: E402
from desktop import wait_for  # noqa: E402

PLACE = (150, 130, 330, 210)
GREEN = (0, 255, 0)


def bitmap_file(width, height, rgb):
    """A 24-bit bottom-up Windows bitmap of one colour."""
    row = (width * 3 + 3) // 4 * 4
    line = bytes((rgb[2], rgb[1], rgb[0])) * width + b"\0" * (row - width * 3)
    pixels = line * height
    header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    return header + info + pixels


class Started(desktop.Program):
    """WINKRVN started without waiting for its main window (the title window comes
    first), and killed at the end."""

    def __init__(self, display, folder, binary, log):
        self.display = display
        self.log = open(log, "wb")
        self.proc = subprocess.Popen([binary], cwd=folder, env=display.env, stdout=self.log, stderr=self.log)

    def stop(self):
        self.proc.kill()
        self.proc.wait(10)
        self.log.close()


class TitleFrame(cases.OneSide):
    name = "title"

    def prepare(self):
        with open(os.path.join(self.folder, "WINKRVN"), "wb") as f:
            f.write(bitmap_file(200, 120, GREEN))

    def start_program(self):
        return Started(self.screen, self.folder, sides.WINKRVN, os.path.join(self.root, "a.log"))

    def title_window(self):
        for window in self.screen.xdotool("search", "--onlyvisible", "--class", "WINKRVN").split():
            if self.screen.geometry(window) == PLACE:
                return window
        return None

    def test_the_title_window_has_a_dialog_frame(self):
        window = wait_for("the title window", self.title_window, timeout=5, step=0.05)
        wait_for("the picture in it", lambda: self.screen.shot().getpixel((200, 180)) == GREEN, timeout=3)
        shot = self.screen.shot()
        shot.save(os.path.join(self.root, "title.png"))
        # The window manager draws nothing around it: the frame is within the 330 x 210.
        extents = self.screen.run("xprop", "-id", window, "_NET_FRAME_EXTENTS")
        self.assertEqual(re.findall(r"\d+", extents.split("=")[-1]), ["0"] * 4, extents)

        x, y, w, h = PLACE
        for corner in ((x, y), (x + w - 1, y), (x, y + h - 1), (x + w - 1, y + h - 1)):
            self.assertLess(max(shot.getpixel(corner)), 40, "a dark outline at %r" % (corner,))
        for edge in ((x + 2, y + h // 2), (x + w - 3, y + h // 2), (x + w // 2, y + 2), (x + w // 2, y + h - 3)):
            r, g, b = shot.getpixel(edge)
            self.assertTrue(b > 100 and r < 40 and g < 40, "the frame's band at %r: %r" % (edge, (r, g, b)))
        self.assertEqual(shot.getpixel((x + 4, y + 4)), GREEN, "the picture starts inside the frame")
        self.assertNotEqual(shot.getpixel((x + 3, y + 3)), GREEN)


if __name__ == "__main__":
    unittest.main(verbosity=2)

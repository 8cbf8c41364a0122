#!/usr/bin/env python3
"""Two WINKRVN on an idle cable with a tap on it: a stray byte on one line opens no
dialog on either side, a call given up on one side sends nothing that calls the
other, and a real call still goes through, its notices in blue on light grey."""
import os
import select
import subprocess
import sys
import threading
import time
import tty
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
import desktop  # noqa: E402
from desktop import wait_for  # noqa: E402


class TappedCable:
    """A null-modem cable with a tap: each program's end is one side of a socat
    pseudo-terminal pair, and a relay joins the other sides, so the test sees what
    each program sends and can put bytes of its own on either line."""

    def __init__(self, folder):
        self.a = os.path.join(folder, "ttyA")
        self.b = os.path.join(folder, "ttyB")
        relays = {"a": os.path.join(folder, "relayA"), "b": os.path.join(folder, "relayB")}
        self.log = open(os.path.join(folder, "cable.log"), "wb")
        self.socats = [subprocess.Popen([desktop.tool("socat"), "pty,raw,echo=0,link=" + end,
                                         "pty,raw,echo=0,link=" + relays[side]], stdout=self.log, stderr=self.log)
                       for side, end in (("a", self.a), ("b", self.b))]
        wait_for("the pseudo-terminals", lambda: all(os.path.exists(p) for p in (self.a, self.b, *relays.values())))
        self.fds = {}
        for side, path in relays.items():
            fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
            tty.setraw(fd)
            self.fds[side] = fd
        self.sent = {"a": bytearray(), "b": bytearray()}   # what each program put on its line
        self.lock = threading.Lock()
        self.stopping = False
        self.thread = threading.Thread(target=self._relay, daemon=True)
        self.thread.start()

    def _relay(self):
        other = {"a": "b", "b": "a"}
        while not self.stopping:
            ready, _, _ = select.select(list(self.fds.values()), [], [], 0.1)
            for side, fd in self.fds.items():
                if fd not in ready:
                    continue
                try:
                    data = os.read(fd, 4096)
                except OSError:
                    continue
                with self.lock:
                    self.sent[side] += data
                os.write(self.fds[other[side]], data)

    def inject(self, side, data):
        """Puts data on the line into the program on side, as noise would."""
        os.write(self.fds[side], data)

    def sent_by(self, side):
        with self.lock:
            return bytes(self.sent[side])

    def close(self):
        self.stopping = True
        self.thread.join(2)
        for fd in self.fds.values():
            os.close(fd)
        for proc in self.socats:
            proc.terminate()
            proc.wait(5)
        self.log.close()


def blue_pixels(image):
    """Pixels of the link's blue text (smoothed edges too)."""
    return sum(1 for r, g, b in image.getdata() if b > 160 and r < 110 and g < 110)


class StrayByte(cases.TwoSides):
    name = "stray"
    with_deck = False

    def make_cable(self):
        return TappedCable(self.root)

    def no_incoming_call(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            for name, screen in (("A", self.screen_a), ("B", self.screen_b)):
                self.assertEqual(screen.windows("^Incoming Call$"), [], "an Incoming Call opened on " + name)
            time.sleep(0.2)

    def test_noise_and_a_given_up_call_set_off_nothing(self):
        # The byte that once set off the storm, and a plain stray one, on A's line.
        for stray in (b"\r", b"x", b"\xc0"):
            self.cable.inject("a", stray)
        self.no_incoming_call(3)
        self.assertEqual(self.cable.sent_by("a") + self.cable.sent_by("b"), b"", "neither side sent anything")

        # A call that never connects rings at B; B gives it up and sends nothing.
        self.cable.inject("b", b"RING\r\n")
        incoming = self.screen_b.wait_window("^Incoming Call$")
        self.screen_b.keys(incoming, "Return")            # "Cancel Incomming Call"
        report = self.screen_b.wait_window("^Error$")     # "Dialing Canceled By User"
        self.screen_b.keys(report, "Return")
        self.screen_b.wait_gone("^Incoming Call$")
        self.no_incoming_call(3)
        self.assertEqual(self.cable.sent_by("b"), b"", "a call given up over a cable sends nothing")

        # A real call goes through the tap (Dial, then Hangup on A); its notices show blue text.
        for item, caption, words, caption_b in (("d", "Connect Message", "CONNECT", "Incoming Call"),
                                                ("h", "Hang Up Call", "Hanging Up Call To Remote", "Hang Up Call")):
            notice = self.screen_a.watch_dialog(caption)
            self.screen_a.keys(self.a.window, "alt+c", item)
            notice.expect(words)
            self.assertGreater(max(blue_pixels(p) for p in notice.pictures), 20, caption + " in blue")
            self.screen_a.wait_gone("^%s$" % caption)
            self.screen_b.wait_gone("^%s$" % caption_b)
        self.assertTrue(self.a.alive() and self.b.alive())


if __name__ == "__main__":
    unittest.main(verbosity=2)

#!/usr/bin/env python3
"""WINKRVN on a screen of its own with the test peer on the other end of the cable:
the called side's dialog as the rings come in, the exact bytes it answers and sends,
and bad input from the line that must neither crash it nor reach outside its folder."""
import os
import random
import shutil
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "peer"))
import desktop  # noqa: E402
import krvnpeer  # noqa: E402
import sides  # noqa: E402
from desktop import wait_for  # noqa: E402


class PeerSide(unittest.TestCase):
    def setUp(self):
        self.root = sides.scratch("peer")
        deck = sides.make_deck(os.path.join(self.root, "deck"))
        self.cable = desktop.PseudoTerminalPair(self.root)
        self.screen = desktop.Display()
        self.folder = sides.make_side(os.path.join(self.root, "A"), self.cable.a, deck)
        # A presentation just outside the program's folder: a name from the peer must never reach it.
        shutil.copy(deck, os.path.join(self.root, "OUTSIDE.PRS"))
        self.peer = krvnpeer.Peer(self.cable.b)
        self.program = desktop.Program(self.screen, self.folder, sides.WINKRVN, os.path.join(self.root, "a.log"))

    def tearDown(self):
        failed = any(err for test, err in (self._outcome.result.errors + self._outcome.result.failures)
                     if test is self)
        if failed:
            try:
                self.screen.save(os.path.join(self.root, "screen.png"))
            except Exception:
                pass
            print("\nscreen and logs kept in", self.root, file=sys.stderr)
        self.program.stop()
        self.screen.close()
        self.peer.close()
        self.cable.close()
        if not failed:
            shutil.rmtree(self.root, ignore_errors=True)

    def title_shows(self, text, timeout=10):
        wait_for("the title to show %r (it shows %r)" % (text, self.program.title()),
                 lambda: text in self.program.title(), timeout)

    def test_answering_the_peer_and_bad_input_from_the_line(self):
        # The peer rings, then connects: the dialog shows each report in turn.
        ringing = self.screen.watch_dialog("Incoming Call")
        self.peer.send(b"RING\r\n")
        ringing.expect("RING")
        connected = self.screen.watch_dialog("Incoming Call")
        self.peer.send(b"CONNECT\r\n")
        connected.expect("CONNECT")
        self.assertEqual(self.peer.read_for(4.0), b"CONNECT\r\n", "one answer, then silence")
        self.screen.wait_gone("^Incoming Call$")

        # The peer loads the presentation: found here by its bare name.
        self.peer.send(krvnpeer.name_packet(18, "DECK.PRS"))
        self.title_shows("Slide 1 of 4")

        # Local actions go to the peer byte for byte.
        self.screen.keys(self.program.window, "F4")
        self.title_shows("Slide 2 of 4")
        self.assertEqual(self.peer.packets(1, timeout=5), [bytes.fromhex("c0 0c 05 01 31")])

        # Bad input: noise, damaged packets and names that point elsewhere.
        rng = random.Random(4)
        noise = bytes(rng.randrange(256) for _ in range(4000)).replace(b"\xc0\x6b", b"\xc0\x00")
        self.peer.send(noise)
        for damaged in (b"\xc0\x0c\x02", b"\xc0\x0c\x05\x04\x31", b"\xc0\x12\x84\x80" + b"A" * 128,
                        b"\xc0\x0c\x0e\x0a" + b"1" * 10, b"\xc0\x6e\x03", b"\xc0"):
            self.peer.send(damaged)
        for name in ("../OUTSIDE.PRS", os.path.join(self.root, "OUTSIDE.PRS"), "C:\\OUTSIDE.PRS", ".."):
            self.peer.send(krvnpeer.name_packet(18, name))
        self.peer.send(krvnpeer.name_packet(103, "../EVIL.TXT"))
        # The next good packets are applied (a noise packet may have moved the slide).
        self.peer.send(b"\xc0\x6c\x03" * 100 + krvnpeer.number_packet(14, 2))
        self.title_shows("Slide 3 of 4")
        self.assertTrue(self.program.alive())
        self.assertNotIn("OUTSIDE", self.program.title())
        self.assertFalse(os.path.exists(os.path.join(self.root, "EVIL.TXT")), "nothing written outside")

        # The peer hangs up: the notice, and nothing more is sent from here.
        self.peer.read_for(0.5)
        notice = self.screen.watch_dialog("Hang Up Call")
        self.peer.send(bytes.fromhex("c0 6b 03"))
        notice.expect("Remote Hanging Up Call")
        self.screen.wait_gone("^Hang Up Call$")
        self.screen.keys(self.program.window, "F4")
        self.title_shows("Slide 4 of 4")
        self.assertEqual(self.peer.read_for(1.5), b"", "no packet after the hang-up")


if __name__ == "__main__":
    unittest.main(verbosity=2)

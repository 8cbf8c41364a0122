#!/usr/bin/env python3
"""WINKRVN under openbox, connected to the test peer: maximising and restoring the
main window again and again brings it back to the very place and size it had, on
the screen, in the placements it sends the peer and in the KRVN.INI it writes."""
import configparser
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "peer"))
import cases  # noqa: E402
import krvnpeer  # noqa: E402
from desktop import wait_for  # noqa: E402

PLACEMENT, STATE = 82, 110
NORMAL = (40, 40, 640, 480)   # the outer rectangle sides.make_side stores


def numbers(packet):
    """The decimal fields of a packet, as integers."""
    values, pos = [], 3
    while pos < len(packet):
        n = packet[pos]
        values.append(int(packet[pos + 1:pos + 1 + n]))
        pos += 1 + n
    return tuple(values)


class RestoreGeometry(cases.OneSide):
    name = "restore"
    with_peer = True
    place = NORMAL[:2]

    def connect(self):
        self.peer.send(b"RING\r\n")
        self.screen.wait_window("^Incoming Call$")
        self.peer.send(b"CONNECT\r\n")
        self.peer.expect(b"CONNECT\r\n")
        self.screen.wait_gone("^Incoming Call$")

    def toggle_maximised(self, maximised):
        window = self.program.window
        x, y, w, h = self.screen.geometry(window)
        self.screen.double_click(x + w // 2, y - 10)
        wait_for("the window %s" % ("maximised" if maximised else "restored"),
                 lambda: ("maximized_horz" in self.screen.states(window)) == maximised)

    def test_maximise_and_restore_keep_the_normal_rectangle(self):
        self.connect()
        window = self.program.window
        inside = self.screen.geometry(window)
        cycles = 4
        for cycle in range(cycles):
            self.toggle_maximised(True)
            self.toggle_maximised(False)
            wait_for("the window back at %r after cycle %d" % (inside, cycle + 1),
                     lambda: self.screen.geometry(window) == inside)

        sent = [p for p in self.peer.packets(cycles * 3, timeout=10) if p[1] in (PLACEMENT, STATE)]
        sent += krvnpeer.split_packets(self.peer.read_for(1.5))[0]
        states = [p[3] for p in sent if p[1] == STATE]
        self.assertEqual(states, [2, 1] * cycles, "each maximise and restore is mirrored")
        placements = {numbers(p) for p in sent if p[1] == PLACEMENT}
        maximised = {r for r in placements if r[2] > NORMAL[2]}
        self.assertEqual(len(maximised), 1, "the maximised rectangle, the same each time: %r" % placements)
        self.assertLessEqual(placements - maximised, {NORMAL}, "a restore sends no other rectangle")

        # Closing writes the normal rectangle (and hangs up, which the peer sees).
        self.screen.keys(window, "alt+F4")
        wait_for("the program to end", lambda: not self.program.alive(), timeout=20)
        settings = configparser.ConfigParser()
        settings.read(os.path.join(self.folder, "KRVN.INI"))
        stored = tuple(int(settings["DefWindow"][key]) for key in ("DisplayX", "DisplayY", "DisplayWidth",
                                                                      "DisplayHeight"))
        self.assertEqual(stored, NORMAL)
        self.assertEqual(settings["DefWindow"]["DisplayState"], "1")


if __name__ == "__main__":
    unittest.main(verbosity=2)

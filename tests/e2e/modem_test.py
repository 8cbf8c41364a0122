#!/usr/bin/env python3
"""Two WINKRVN on one machine, each with its own internet modem (COMx=modem:), set up
as the "Internet Modem" type: one dials the other's loopback address from the keypad,
the other rings and answers by itself; slides follow; Hangup on the caller ends both
(the called side through the loss of carrier); a second call from the phone book, and
a killed side ends the other's link within a second."""
import os
import shutil
import signal
import socket
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
import desktop  # noqa: E402
import sides  # noqa: E402
from desktop import wait_for  # noqa: E402

# The keypad's keys (dialog 69), by their places in its client area, and its Dial button.
KEYS = {"1": (20, 45), "2": (57, 45), "3": (94, 45), "4": (20, 82), "5": (57, 82), "6": (94, 82),
        "7": (20, 119), "8": (57, 119), "9": (94, 119), "*": (20, 156), "0": (57, 156), "#": (94, 156)}
DIAL_BUTTON = (159 + 32, 45 + 15)
PHONE_BOOK_KEY = (195, 156)
KEY_SIZE = 32


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_modem_side(folder, listen_port, deck, x, y):
    """A side's folder with the deck and settings: COM1 on the internet modem listening
    on a loopback port, the "Internet Modem" type as the default modem at 56000 bit/s."""
    sides.make_side(folder, "unused", deck, x, y)
    with open(os.path.join(folder, "MODEMS.INI"), "w") as f:
        f.write("[Devices]\nCOM1=modem: listen=127.0.0.1:%d\n"
                "[Ports]\nPortNum=COM1\nPortSet=-225\n"
                "[Modems]\nDefault Modem=Internet Modem\nDefault Init=AT&FE0V1X4\nDefault Prefix=ATDT\n"
                "Default Suffix=S0=1\nDefault Hangup=ATH0\n" % listen_port)
    return folder


class InternetModem(cases.BothScreens, unittest.TestCase):
    # Its own setUp and tearDown: no cable, each side's modem must initialise first,
    # and each screen is kept as it ended.
    def setUp(self):
        self.root = sides.scratch("modem")
        deck = sides.make_deck(os.path.join(self.root, "deck"))
        self.port_a, self.port_b = free_port(), free_port()
        self.screen_a = desktop.Display()
        self.screen_b = desktop.Display()
        self.folder_a = make_modem_side(os.path.join(self.root, "A"), self.port_a, deck, 40, 40)
        self.folder_b = make_modem_side(os.path.join(self.root, "B"), self.port_b, deck, 200, 120)
        self.a = self.start(self.screen_a, self.folder_a, "a")
        self.b = self.start(self.screen_b, self.folder_b, "b")

    def start(self, screen, folder, name):
        # The main window shows once the modem is initialised (its outcome stays on
        # screen for three seconds before); a failed one would ask to set up the modem.
        program = desktop.Program(screen, folder, sides.WINKRVN, os.path.join(self.root, name + ".log"))
        screen.wait_gone("^Modem Initialization$")
        time.sleep(0.5)
        self.assertFalse(screen.windows("^Modem Initialization Failed$"), "side %s initialised its modem" % name)
        return program

    def tearDown(self):
        failed = sides.has_failed(self)
        for name, screen in (("a", self.screen_a), ("b", self.screen_b)):
            try:
                screen.save(os.path.join(self.root, "screen-%s-end.png" % name))
            except Exception:
                pass
        for program in (self.a, self.b):
            program.stop()
        for screen in (self.screen_a, self.screen_b):
            screen.close()
        if failed or os.environ.get("KRVN_E2E_KEEP"):
            print("\nscreens and logs kept in", self.root, file=sys.stderr)
        else:
            shutil.rmtree(self.root, ignore_errors=True)

    # ---- helpers ----

    def dial_from_keypad(self, number):
        """Communications > Dial on A, the number keyed in key by key, then Dial."""
        sa = self.screen_a
        sa.keys(self.a.window, "alt+c", "d")
        keypad = sa.wait_window("^TelePhone$")
        x, y, _, _ = sa.geometry(keypad)
        for key in number:
            kx, ky = KEYS[key]
            sa.click(x + kx + KEY_SIZE // 2, y + ky + KEY_SIZE // 2)
        sa.save(os.path.join(self.root, "keypad.png"), keypad)
        sa.click(x + DIAL_BUTTON[0], y + DIAL_BUTTON[1])

    def dial_from_phone_book(self):
        """Communications > Dial on A, the phone-book key, and its first entry dialled."""
        sa = self.screen_a
        sa.keys(self.a.window, "alt+c", "d")
        keypad = sa.wait_window("^TelePhone$")
        x, y, _, _ = sa.geometry(keypad)
        sa.click(x + PHONE_BOOK_KEY[0] + KEY_SIZE // 2, y + PHONE_BOOK_KEY[1] + KEY_SIZE // 2)
        book = sa.wait_window("^Phone Book$")
        sa.save(os.path.join(self.root, "phone-book.png"), book)
        sa.keys(book, "Return")

    def call(self, from_phone_book=False):
        incoming = self.screen_b.watch_dialog("Incoming Call", timeout=20)
        connect = self.screen_a.watch_dialog("Connect Message", timeout=20)
        if from_phone_book:
            self.dial_from_phone_book()
        else:
            self.dial_from_keypad("127*0*0*1#%d" % self.port_b)
        self.assertIn("CONNECT 38400", connect.expect("CONNECT 38400"))
        self.assertIn("CONNECT 38400", incoming.expect("CONNECT 38400"))
        self.screen_a.wait_gone("^Connect Message$")
        self.screen_b.wait_gone("^Incoming Call$")
        self.screen_a.wait_gone("^TelePhone$")

    def test_call_slides_hang_up_and_a_killed_side(self):
        sa, sb = self.screen_a, self.screen_b
        self.call()

        # A presentation loaded on one side opens on both; a slide change follows.
        cases.load(sa, self.a.window)
        self.both_titles("Slide 1 of 4")
        for program, slide in ((self.a, 2), (self.b, 3), (self.a, 4)):
            program.display.keys(program.window, "F4")
            self.both_titles("Slide %d of 4" % slide)
        wait_for("the same slide on both screens", self.same_picture)
        sa.save(os.path.join(self.root, "slide-a.png"))
        sb.save(os.path.join(self.root, "slide-b.png"))

        # Hangup on the caller: its modem hangs up (escape, ATH0), the called side sees the
        # carrier fall.
        local, remote = sa.watch_dialog("Hang Up Call", timeout=30), sb.watch_dialog("Hang Up Call", timeout=30)
        sa.keys(self.a.window, "alt+c", "h")
        remote.expect("Remote Hanging Up Call")
        local.expect("Hanging Up Call To Remote")
        sa.wait_gone("^Hang Up Call$")
        sb.wait_gone("^Hang Up Call$")
        title_b = self.b.title()
        sa.keys(self.a.window, "F4")
        wait_for("the slide to change here", lambda: "Slide 1 of 4" in self.a.title())
        time.sleep(1.0)
        self.assertEqual(self.b.title(), title_b, "the link is down: the peer stays where it was")
        self.assertFalse(sa.windows("^Incoming Call$") or sb.windows("^Incoming Call$"),
                         "what the modems said at the end opened no incoming call")

        # A second call, from the phone book, and then the caller dies: the called side's
        # link ends within a second.
        with open(os.path.join(self.folder_a, "Dialdir.qz"), "w") as f:
            f.write("PC Corvane Phone Book\t1\nSide B\t127*0*0*1#%d\t0\n" % self.port_b)
        self.call(from_phone_book=True)
        for slide in (1, 2):   # B is still on slide 4, A went on to 1 alone
            sb.keys(self.b.window, "F4")
            self.both_titles("Slide %d of 4" % slide)
        killed = time.monotonic()
        self.a.proc.send_signal(signal.SIGKILL)
        sb.wait_window("^Hang Up Call$", timeout=5)
        ended = time.monotonic() - killed
        sb.save(os.path.join(self.root, "after-kill-b.png"))
        print("\nthe called side's link ended %.2f s after the caller died" % ended, file=sys.stderr)
        self.assertLess(ended, 1.0, "the link ended %.2f s after the other side died" % ended)
        notice = sb.watch_dialog("Hang Up Call", timeout=5)
        self.assertIn("Remote Hanging Up Call", notice.expect("Remote Hanging Up Call"))
        sb.wait_gone("^Hang Up Call$")
        self.assertTrue(self.b.alive())


if __name__ == "__main__":
    unittest.main(verbosity=2)

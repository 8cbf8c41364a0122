#!/usr/bin/env python3
"""The habits of a desktop program, tried through the running program under a window
manager: a picture button names itself in a tool tip, the menu shows the function
keys, the link sign follows a call on both sides, and the mouse wheel and the keys
scroll the slide on both sides of the call."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
import desktop  # noqa: E402
import sides  # noqa: E402
from desktop import wait_for  # noqa: E402


class DesktopHabits(cases.TwoSides):
    name = "habits"

    def sign(self, program):
        """The link sign: the status line under the menu bar, read off the screen."""
        image = program.display.shot(program.window)
        return program.display.read_text(image.crop((0, 19, image.width, 39)))

    def signs_say(self, words):
        return wait_for("both link signs to say %r" % words,
                        lambda: all(words in self.sign(p) for p in (self.a, self.b)), timeout=20)

    def scrolls_both(self, what, act):
        before_a, before_b = self.client(self.a).tobytes(), self.client(self.b).tobytes()
        act()
        wait_for(what + " to scroll this side", lambda: self.client(self.a).tobytes() != before_a)
        wait_for(what + " to scroll the peer", lambda: self.client(self.b).tobytes() != before_b)
        wait_for(what + ": both views alike", self.same_picture)

    def test_tool_tips_menu_keys_and_scrolling(self):
        sa, sb = self.screen_a, self.screen_b
        # A tool tip read off the screen: the mouse rests on the toolbox's Next Slide button.
        toolbox = sa.wait_window("^ToolBox$")
        tx, ty, tw, th = sa.geometry(toolbox)
        x, y = tx + tw // 16, ty + th * 3 // 4
        for step in range(5):   # a hand coming to rest on the button
            sa.xdotool("mousemove", x + step, y)
            time.sleep(0.1)

        def tip_read():
            shot = sa.shot()
            # The tip shows just below the pointer, under the buttons' lower edge.
            text = sa.read_text(shot.crop((max(0, x - 40), y + 16, min(shot.width, x + 260), min(shot.height, y + 60))))
            return text if "Next Slide" in text else False
        text = wait_for("the tool tip of Next Slide", tip_read, timeout=8)
        self.assertIn("F4", text)

        # The menu shows the function key beside its item.
        sa.keys(self.a.window, "alt+f")
        time.sleep(0.5)
        x, y, w, h = sa.geometry(self.a.window)
        shot = sa.shot()
        menu_text = sa.read_text(shot.crop((x, y, min(shot.width, x + 300), min(shot.height, y + 260))))
        sa.xdotool("key", "Escape")
        self.assertIn("F4", menu_text, menu_text)
        self.assertIn("Next Slide", menu_text)

        # A call, and the same presentation on both sides; the link sign follows it.
        self.signs_say("Not connected")
        self.dial_and_read_connects()
        self.signs_say("In a call over COM1")
        cases.load(sa, self.a.window)
        self.both_titles("Slide 1 of 4")
        wait_for("the same slide on both screens", self.same_picture)

        # The wheel turned over the slide scrolls both sides; Shift turns it sideways. (The
        # slides are vertical gradients: sideways moves show while the title is in view.)
        x, y, w, h = sa.geometry(self.a.window)
        sa.xdotool("mousemove", x + w // 2, y + h // 2)
        self.scrolls_both("Shift and the wheel", lambda: (sa.xdotool("keydown", "shift"),
                                                          sa.xdotool("click", "--repeat", 2, "--delay", 100, 5),
                                                          sa.xdotool("keyup", "shift")))
        self.scrolls_both("Left", lambda: sa.keys(self.a.window, "Left"))
        self.scrolls_both("the wheel", lambda: sa.xdotool("click", "--repeat", 2, "--delay", 100, 5))
        # The keys: End goes to the bottom, Home back to the top.
        self.scrolls_both("End", lambda: sa.keys(self.a.window, "End"))
        self.scrolls_both("Home", lambda: sa.keys(self.a.window, "Home"))

        # The peer hangs up: once each side's notice has gone, the sign is back on both.
        local, remote = sb.watch_dialog("Hang Up Call"), sa.watch_dialog("Hang Up Call")
        sb.keys(self.b.window, "alt+c", "h")
        local.expect("Hanging Up Call To Remote")
        remote.expect("Remote Hanging Up Call")
        sb.wait_gone("^Hang Up Call$")
        sa.wait_gone("^Hang Up Call$")
        self.signs_say("Not connected")
        self.assertTrue(self.a.alive() and self.b.alive())

    def drop(self, display, paths, onto):
        """Drags paths from a drag source (as from a file manager) and drops them on a window."""
        source = subprocess.Popen([os.path.join(sides.BIN, "krvn_dragsource"), "700", "600", *paths],
                                  env=display.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window = display.wait_window("^Drag Source$")
            sx, sy, sw, sh = display.geometry(window)
            x, y, w, h = display.geometry(onto)
            display.xdotool("mousemove", sx + sw // 2, sy + sh // 2)
            time.sleep(0.2)
            display.xdotool("mousedown", 1)
            for i in range(1, 11):   # a hand carrying the files over
                time.sleep(0.05)
                display.xdotool("mousemove", sx + (x + w // 2 - sx) * i // 10, sy + (y + h // 2 - sy) * i // 10)
            time.sleep(0.3)
            display.xdotool("mouseup", 1)
            time.sleep(0.3)
        finally:
            source.terminate()
            source.wait(5)

    def test_a_transfer_ends_with_what_happened_on_both_signs(self):
        self.dial_and_read_connects()
        size = 19 * 200000   # a few seconds over the cable: long enough to watch
        with open(os.path.join(self.root, "A", "NOTES.TXT"), "wb") as f:
            f.write(b"notes for the talk\n" * 200000)
        cases.send_file(self.screen_a, self.a.window, "NOTES.TXT")
        # The progress dialog's bar and figures move while the file crosses.
        progress = self.screen_a.wait_window("^File Transfer$", timeout=15)
        first = self.screen_a.shot(progress)
        text = self.screen_a.read_text(first)
        self.assertIn("bytes", text)
        wait_for("the progress to move", lambda: not self.screen_a.windows("^File Transfer$")
                 or self.screen_a.shot(progress).tobytes() != first.tobytes(), timeout=10)
        wait_for("the file on the other side",
                 lambda: os.path.exists(os.path.join(self.root, "B", "NOTES.TXT"))
                 and os.path.getsize(os.path.join(self.root, "B", "NOTES.TXT")) == size, timeout=60)
        wait_for("the sender's sign", lambda: "sent NOTES" in self.sign(self.a), timeout=20)
        wait_for("the receiver's sign", lambda: "received NOTES" in self.sign(self.b), timeout=20)

    def test_dropped_files_load_on_both_sides(self):
        sa, sb = self.screen_a, self.screen_b
        self.dial_and_read_connects()

        # A presentation dropped on one side opens on both.
        self.drop(sa, [os.path.join(self.root, "A", "DECK.PRS")], self.a.window)
        self.both_titles("Slide 1 of 4")
        wait_for("the same slide on both screens", self.same_picture)

        # What cannot be loaded is refused with a message, and nothing changes.
        folder = os.path.join(self.root, "A", "Slides")
        os.makedirs(folder)
        for paths, words in (([folder], "is a folder"),
                             ([os.path.join(self.root, "A", "KRVN.INI")], "not a file PC Corvane opens"),
                             ([os.path.join(self.root, "A", "DECK.PRS"), os.path.join(self.root, "A", "KRVN.INI")],
                              "one file at a time")):
            box = sa.watch_dialog("Drop A File")
            self.drop(sa, paths, self.a.window)
            box.expect(words)
            sa.xdotool("key", "Return")
            sa.wait_gone("^Drop A File$")
            self.assertIn("Slide 1 of 4", self.a.title())
            self.assertIn("Slide 1 of 4", self.b.title())

    def test_a_file_named_at_start_is_shown(self):
        screen = desktop.Display()
        os.makedirs(os.path.join(self.root, "C-cable"))
        cable = desktop.PseudoTerminalPair(os.path.join(self.root, "C-cable"))
        try:
            folder = os.path.join(self.root, "C")
            sides.make_side(folder, cable.a, os.path.join(self.root, "A", "DECK.PRS"))
            program = desktop.Program(screen, folder, sides.WINKRVN, os.path.join(self.root, "c.log"),
                                      args=["DECK.PRS"])
            try:
                wait_for("the named presentation at start", lambda: "Slide 1 of 4" in program.title(), timeout=15)
            finally:
                program.stop()
        finally:
            screen.close()
            cable.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)

#!/usr/bin/env python3
"""Errors that say what to do, the load dialog's file types and the user guide,
through the running program under a window manager: a port whose device does not
exist is named in the start-up error box with its device and the next step; the
load dialog offers PNG, JPEG, GIF and all files after its own filters; a file of an
unknown kind is named in the load error; F11 opens the user guide from the main
window and from the About box."""
import os
import shutil
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import desktop  # noqa: E402
import sides  # noqa: E402
from desktop import wait_for  # noqa: E402

ABSENT = "/dev/krvn-absent-tty"


class ErrorsAndHelp(unittest.TestCase):
    def setUp(self):
        self.root = sides.scratch("errors-help")
        self.screen = desktop.Display()
        self.folder = sides.make_side(os.path.join(self.root, "A"), ABSENT, None)
        with open(os.path.join(self.folder, "notes.txt"), "w") as f:
            f.write("not a picture\n")
        self.log = open(os.path.join(self.root, "a.log"), "wb")
        self.proc = subprocess.Popen([sides.WINKRVN], cwd=self.folder, env=self.screen.env, stdout=self.log,
                                     stderr=self.log)

    def tearDown(self):
        failed = any(err for test, err in (self._outcome.result.errors + self._outcome.result.failures)
                     if test is self)
        if failed:
            try:
                self.screen.save(os.path.join(self.root, "screen.png"))
            except Exception:
                pass
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(10)
        self.log.close()
        self.screen.close()
        if failed:
            print("\nscreen and logs kept in", self.root, file=sys.stderr)
        else:
            shutil.rmtree(self.root, ignore_errors=True)

    def dismiss(self, caption):
        box = self.screen.wait_window("^%s$" % caption)
        self.screen.keys(box, "Return")
        self.screen.wait_gone("^%s$" % caption)

    def test_error_boxes_name_the_object_and_f11_opens_the_guide(self):
        s = self.screen
        # The start-up finds no device behind COM1: the fixed text, then the port, its
        # device and what to change.
        text = s.read_dialog("Error", "does not exist", timeout=15)
        self.assertIn("Error Opening Communications Port", text)
        flat = text.replace(" ", "")   # the reading breaks long words at the line ends
        self.assertIn("COM1isthedevice" + ABSENT, flat)
        self.assertIn("settheportinCommunications>ModemSetup", flat)
        self.dismiss("Error")
        window = s.wait_window("^PC Corvane")

        # The load dialog lists the further picture forms and all files after its own
        # filters; with all files it shows a file of any kind.
        s.keys(window, "alt+f", "l")
        dialog = s.wait_window("^Load A Presentation")
        s.activate(dialog)
        s.xdotool("key", "Tab")        # from the file name to the file types
        time.sleep(0.3)
        s.xdotool("key", "alt+Down")   # their list drops down
        x, y, w, h = s.geometry(dialog)

        def listed():
            shot = s.shot()
            text = s.read_text(shot.crop((x, y, x + w, min(shot.height, y + h + 250))))
            return text if "All Files (*)" in text else False
        text = wait_for("the list of file types", listed, timeout=8)
        for shown in ("Presentation Files (*.prs)", "(*.png)", "JPEG Files (*.jpg *.jpeg)", "GIF Files (*.gif)"):
            self.assertIn(shown, text)
        self.assertLess(text.index("Presentation Files"), text.index("(*.png)"), "after the program's own filters")
        s.xdotool("key", "End")
        s.xdotool("key", "Return")     # All Files
        wait_for("notes.txt among the files", lambda: "notes.txt" in s.text_of(dialog), timeout=8)

        # A file of a kind the program does not open: the load error names it.
        s.xdotool("key", "shift+Tab")  # back to the file name
        time.sleep(0.3)
        s.type("notes.txt")
        s.xdotool("key", "Return")
        text = s.read_dialog("Error", "does not open", timeout=15)
        self.assertIn("Invalid File Format", text)
        # (The folder's random letters read unreliably; its own part does not.)
        self.assertIn("/A/notes.txtisofakindthisprogramdoesnotopen", text.replace(" ", ""))
        self.dismiss("Error")

        # F11 in the main window: the guide, in a window of its own; Esc closes it.
        s.keys(window, "F11")
        guide = s.wait_window("^PC Corvane - User Guide$")
        wait_for("the guide's contents", lambda: "Joining the two computers" in s.text_of(guide), timeout=10)
        s.keys(guide, "Escape")
        s.wait_gone("^PC Corvane - User Guide$")

        # F11 in the About box: the guide opens over it and the box stays open.
        s.keys(window, "alt+g", "a")
        about = s.wait_window("^About PC Corvane$")
        s.keys(about, "F11")
        guide = s.wait_window("^PC Corvane - User Guide$")
        self.assertTrue(s.windows("^About PC Corvane$"), "the About box is still there")
        # The guide is not shut out by the modal box: it scrolls under the keyboard.
        before = s.shot(guide).tobytes()
        s.keys(guide, "Next")
        wait_for("the guide to scroll", lambda: s.shot(guide).tobytes() != before, timeout=5)
        s.keys(guide, "Escape")
        s.wait_gone("^PC Corvane - User Guide$")
        s.keys(about, "Return")
        s.wait_gone("^About PC Corvane$")
        self.assertIsNone(self.proc.poll(), "the program runs on")


if __name__ == "__main__":
    unittest.main()

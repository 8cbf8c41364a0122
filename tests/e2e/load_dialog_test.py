#!/usr/bin/env python3
"""The Load File dialog seen from outside the running WINKRVN (traced by strace): it
lists the program's folder and opens none of the files it lists, and it neither
reads nor writes the folder history that Qt programs keep in a settings file they
all share (QtProject.conf, here another program's, pointing somewhere else)."""
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
import desktop  # noqa: E402
import sides  # noqa: E402
from desktop import wait_for  # noqa: E402

# Files beside the presentation that is loaded: a dialog that sniffs what a file
# holds opens the ones whose name does not tell (no extension, or one it does not know).
LISTED = ("OTHER.PRS", "DATA", "PHOTO.BMP", "NOTES.TXT", "SCAN.PCX")


class TracedProgram(desktop.Program):
    """WINKRVN started under strace, which logs every file the program opens."""

    def __init__(self, display, folder, binary, log, trace):
        self.display = display
        self.log = open(log, "wb")
        self.proc = subprocess.Popen([desktop.tool("strace"), "-f", "-qq", "-e", "trace=%file", "-o", trace,
                                      "--", binary], cwd=folder, env=display.env, stdout=self.log, stderr=self.log)
        self.program_pid = int(wait_for("the traced program", self._children)[0])
        self.window = display.wait_window("^PC Corvane")

    def _children(self):
        with open("/proc/%d/task/%d/children" % (self.proc.pid, self.proc.pid)) as f:
            return f.read().split()

    def stop(self):
        # strace ends with the program it runs; on a loaded machine it may take a while
        # to write its last lines, and then it is ended itself.
        for sig, wait in ((signal.SIGTERM, 20), (signal.SIGKILL, 10)):
            try:
                os.kill(self.program_pid, sig)
            except ProcessLookupError:
                pass
            try:
                self.proc.wait(wait)
                break
            except subprocess.TimeoutExpired:
                continue
        else:
            self.proc.kill()
            self.proc.wait(10)
        self.log.close()


class LoadDialog(cases.OneSide):
    name = "load-dialog"
    with_deck = True
    kept = "screen, trace and logs"

    def prepare(self):
        for name in LISTED:
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(os.urandom(64 * 1024))
        # Another Qt program's dialog history, in the settings file Qt programs share.
        elsewhere = os.path.join(self.root, "ELSEWHERE")
        os.makedirs(elsewhere)
        shutil.copy(self.deck, os.path.join(elsewhere, "FOREIGN.PRS"))
        self.config = os.path.join(self.root, "config")
        os.makedirs(self.config)
        self.shared = os.path.join(self.config, "QtProject.conf")
        with open(self.shared, "w") as f:
            f.write("[FileDialog]\nhistory=file://%s\nlastVisited=file://%s\nviewMode=Detail\n" % (elsewhere, elsewhere))
        with open(self.shared, "rb") as f:
            self.shared_before = f.read()
        self.screen.env["XDG_CONFIG_HOME"] = self.config
        self.trace = os.path.join(self.root, "files.trace")

    def start_program(self):
        return TracedProgram(self.screen, self.folder, sides.WINKRVN, os.path.join(self.root, "a.log"), self.trace)

    def opened(self, path):
        """The traced calls that name path (opening it, or a name beneath it)."""
        with open(self.trace, errors="replace") as f:
            return [line.strip() for line in f if '"%s' % path in line and re.search(r"\bopen(at2?)?\(", line)]

    def test_the_dialog_lists_without_reading_and_keeps_no_shared_history(self):
        s = self.screen
        for _ in range(2):   # the second time, a dialog history could have been taken up
            s.keys(self.program.window, "alt+f", "l")
            dialog = s.wait_window("^Load A Presentation")
            # It lists the program's own folder, not the one of the shared history.
            text = s.read_dialog("Load A Presentation or Image", "DECK", timeout=10)
            self.assertIn(os.path.basename(self.folder).lower(), text.lower())   # a one-letter name reads either way
            self.assertNotIn("ELSEWHERE", text)
            time.sleep(1.0)   # every entry of the folder has been taken in
            s.activate(dialog)
            s.type("DECK.PRS")
            s.xdotool("key", "Return")
            wait_for("the presentation loaded", lambda: "Slide 1 of 4" in self.program.title())
            s.keys(self.program.window, "alt+f", "c")
            wait_for("the show closed", lambda: "Slide" not in self.program.title())
        self.program.stop()

        self.assertTrue(self.opened(os.path.join(self.folder, "DECK.PRS")), "the trace sees the program's own opens")
        for name in LISTED:
            self.assertEqual(self.opened(os.path.join(self.folder, name)), [], "%s was opened" % name)
        self.assertEqual(self.opened(self.shared), [], "the shared settings file was opened")
        with open(self.shared, "rb") as f:
            self.assertEqual(f.read(), self.shared_before)
        self.assertEqual(os.listdir(self.config), ["QtProject.conf"], "nothing else written beside it")


if __name__ == "__main__":
    unittest.main(verbosity=2)

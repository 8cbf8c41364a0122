#!/usr/bin/env python3
"""The installed package as a user meets it: PC Corvane started the way the desktop
starts it (the desktop entry's command, the launcher on the PATH) in a home of its
own, under Xvfb. Its components are found (a picture given on the command line
loads, the keypad's phone book opens), its settings land in the per-user folder and
nowhere else, and a folder that cannot be used is reported. Needs the package
installed: scripts/check-package.sh runs it between installing and purging."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import sides  # noqa: E402
from desktop import wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
PEER = os.path.join(SOURCE, "tests", "peer", "krvnpeer.py")
DESKTOP_ENTRY = "/usr/share/applications/org.pccorvane.winkrvn.desktop"


def exec_line(path):
    """The Exec key of a desktop entry, split into words."""
    with open(path) as f:
        return re.search(r"^Exec=(.*)$", f.read(), re.M).group(1).split()


class Installed(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="krvn-installed-")
        self.home = os.path.join(self.root, "home")
        self.started_in = os.path.join(self.root, "started-in")   # where the desktop starts it
        os.makedirs(self.home)
        os.makedirs(self.started_in)
        self.folder = os.path.join(self.home, ".config", "pc-corvane")
        self.screen = desktop.Display()
        self.env = dict(self.screen.env, HOME=self.home)
        self.env.pop("XDG_CONFIG_HOME", None)
        self.procs = []
        self.cable = None

    def tearDown(self):
        failed = sides.has_failed(self)
        if failed:
            sides.keep_screen(self, self.screen)
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()
        self.screen.close()
        if self.cable:
            self.cable.close()
        if not failed:
            shutil.rmtree(self.root, ignore_errors=True)

    def start(self, command, env=None, cwd=None):
        with open(os.path.join(self.root, "program-%d.log" % len(self.procs)), "wb") as log:
            proc = subprocess.Popen(command, cwd=cwd or self.started_in, env=env or self.env, stdout=log,
                                    stderr=log)
        self.procs.append(proc)
        return proc

    def wait_main(self, title_pattern):
        """The main window. Without a port mapped, COM1 is /dev/ttyS0, which a machine
        may not have (or another program holds): the start then says so in a box, which
        is answered here."""
        def shown():
            windows = self.screen.windows(title_pattern)
            if windows:
                return windows[0]
            for box in self.screen.windows("^Error$"):
                self.assertIn("Communications Port", self.screen.text_of(box))
                self.screen.keys(box, "Return")
            return None
        return wait_for("a window named %r" % title_pattern, shown, timeout=20)

    def close(self, window, proc):
        """The window manager's close (openbox: Alt+F4): no question, the settings are written."""
        self.screen.keys(window, "alt+F4")
        proc.wait(15)

    def make_pictures(self):
        pictures = os.path.join(self.root, "pictures")
        os.makedirs(pictures)
        for name, colour in (("Red.bmp", "red"), ("Blue.bmp", "blue")):
            subprocess.run(["convert", "-size", "120x90", "xc:" + colour, "BMP3:" + os.path.join(pictures, name)],
                           check=True)
        return pictures

    def test_started_from_the_desktop(self):
        pictures = self.make_pictures()
        picture = os.path.join(pictures, "Red.bmp")

        # First start, as a file manager opens a picture with it: the picture component is
        # found beside the program, and the per-user folder is made.
        command = [picture if word == "%f" else word for word in exec_line(DESKTOP_ENTRY)]
        program = self.start(command)
        window = self.wait_main("^Image - ")
        self.assertEqual(self.screen.title(window), "Image - " + picture)
        self.assertEqual(os.stat(self.folder).st_mode & 0o777, 0o700)
        self.close(window, program)
        with open(os.path.join(self.folder, "KRVN.INI")) as f:
            self.assertIn("MenuConf=0", f.read())
        self.assertEqual(sorted(os.listdir(self.folder)), ["KRVN.INI", "MODEMS.INI"])
        self.assertEqual(os.listdir(self.started_in), [], "nothing where the program was started")
        self.assertEqual(sorted(os.listdir(self.home)), [".config"], "nothing scattered over the home folder")

        # A presentation made by the installed builder, named relative to a shell's folder,
        # opens through the launcher on the PATH.
        subprocess.run(["prsbuild", "make", "TALK.PRS", "Red.bmp", "Blue.bmp"], cwd=pictures, check=True,
                       stdout=subprocess.DEVNULL)
        # A modem on COM1 this time, so that Dial opens the keypad with its phone-book key.
        self.cable = cable = desktop.PseudoTerminalPair(self.root)
        modem = subprocess.Popen([sys.executable, PEER, cable.b, "modem", "--reply", "ok"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(modem)
        with open(os.path.join(self.folder, "MODEMS.INI")) as f:
            self.assertIn("; [Devices]", f.read(), "the first start left a MODEMS.INI that shows the mapping")
        with open(os.path.join(self.folder, "MODEMS.INI"), "w") as f:
            f.write("[Devices]\nCOM1=%s\n[Ports]\nPortNum=COM1\nPortSet=-234\n"
                    "[Modems]\nDefault Modem=Hayes\nDefault Init=ATZ\n" % cable.a)
        settings = os.path.join(self.folder, "KRVN.INI")
        with open(settings) as f:
            text = f.read()
        with open(settings, "w") as f:
            f.write(text.replace("MenuConf=0", "MenuConf=1"))   # the menu bar, for Communications > Dial
        program = self.start(["winkrvn", "TALK.PRS"], cwd=pictures)
        window = self.screen.wait_window("Slide 1 of 2")
        self.assertIn("Image - Red.bmp", self.screen.title(window))

        self.screen.keys(window, "alt+c", "d")
        keypad = self.screen.wait_window("^TelePhone$")
        x, y, _, _ = self.screen.geometry(keypad)
        self.screen.click(x + 195 + 16, y + 156 + 16)   # the phone-book key
        book = self.screen.wait_window("^Phone Book$")
        self.screen.keys(book, "Escape")
        self.screen.wait_gone("^Phone Book$")
        self.screen.keys(keypad, "Escape")
        self.screen.wait_gone("^TelePhone$")
        self.close(window, program)
        self.assertIn("Dialdir.qz", os.listdir(self.folder), "the phone book lives in the per-user folder")
        self.assertEqual(sorted(os.listdir(pictures)), ["Blue.bmp", "Red.bmp", "TALK.PRS"])

    def test_a_folder_that_cannot_be_used_is_reported(self):
        blocker = os.path.join(self.root, "not-a-folder")
        open(blocker, "w").close()
        env = dict(self.env, XDG_CONFIG_HOME=blocker)
        program = self.start(["winkrvn"], env=env)
        box = self.screen.wait_window("^PC Corvane$")
        text = self.screen.text_of(box)
        self.assertIn("cannot keep its settings", text)
        self.screen.keys(box, "Return")
        window = self.wait_main("^PC Corvane Ver 1.1$")
        self.close(window, program)
        self.assertEqual(program.returncode, 0)
        self.assertEqual(os.listdir(self.started_in), [], "no settings written where it was started")
        self.assertEqual(os.listdir(self.home), [])


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""The two-window demo that scripts/start.sh starts: two WINKRVN in folders of their
own on nested screens, joined by a cable; a call goes through, and closing both
windows ends the demo and removes everything it made."""
import os
import re
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import sides  # noqa: E402
from desktop import wait_for  # noqa: E402


class NestedScreen(desktop.Display):
    """A screen the demo made (no server of our own to start or stop)."""

    def __init__(self, name):  # noqa: super().__init__ would start a server
        self.name = name
        self.env = dict(os.environ, DISPLAY=name)


def side_report(side, screen, folder):
    """What a side left in its folder (its messages, its exit status) and the windows
    on its screen, for a run where it did not come up."""
    def read(name):
        try:
            with open(os.path.join(folder, name), errors="replace") as f:
                return f.read().strip() or "(empty)"
        except OSError as error:
            return "(%s)" % error.strerror
    try:
        listing = screen.run("xwininfo", "-root", "-tree")
    except Exception as error:  # the screen itself may be gone
        listing = "(%s)" % error
    return ("side %s on %s:\n exit status: %s\n stderr:\n%s\n windows:\n%s"
            % (side, screen.name, read("exit-status"), read("stderr.log"), listing))


class Demo(unittest.TestCase):
    def test_the_demo_connects_and_cleans_up_after_itself(self):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        # The build folder named as a user in the source tree would: relative to where they are.
        build = os.path.dirname(sides.BIN)
        demo = subprocess.Popen([os.path.join(sides.SOURCE, "tools", "demo", "two-windows.sh"),
                                 os.path.basename(build)], cwd=os.path.dirname(build), env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        output = []
        reader = threading.Thread(target=lambda: output.extend(demo.stdout), daemon=True)
        reader.start()
        sides_seen = {}
        try:

            def announced():
                for line in list(output):
                    found = re.match(r"demo: side (\w) on screen (:\d+), folder (\S+)", line)
                    if found:
                        sides_seen[found.group(1)] = (NestedScreen(found.group(2)), found.group(3))
                return len(sides_seen) == 2

            wait_for("both sides to start", announced, timeout=60)
            self.assertEqual(sorted(sides_seen), ["A", "B"])
            for screen, folder in sides_seen.values():
                for name in ("DECK.PRS", "KRVN.INI", "MODEMS.INI"):
                    self.assertTrue(os.path.exists(os.path.join(folder, name)), name)
            (screen_a, folder_a), (screen_b, _) = sides_seen["A"], sides_seen["B"]
            window_a = screen_a.wait_window("^PC Corvane", timeout=40)
            window_b = screen_b.wait_window("^PC Corvane", timeout=40)

            screen_a.keys(window_a, "alt+c", "d")
            screen_b.wait_window("^Incoming Call$", timeout=30)
            screen_a.wait_window("^Connect Message$", timeout=30)
            screen_b.wait_gone("^Incoming Call$", timeout=30)
            screen_a.wait_gone("^Connect Message$", timeout=30)

            # Closing the caller's window hangs up first; the called side shows the
            # peer's hang-up, and is closed once its notice is gone.
            screen_a.keys(window_a, "alt+F4")
            screen_a.wait_gone("^PC Corvane", timeout=20)
            screen_b.wait_gone("^Hang Up Call$", timeout=20)
            screen_b.keys(window_b, "alt+F4")
            demo.wait(timeout=60)
            self.assertEqual(demo.returncode, 0)
            self.assertFalse(os.path.exists(os.path.dirname(folder_a)), "the demo's folder is removed")
        except BaseException:
            print("the demo said:\n" + "".join(output), file=sys.stderr)
            for side, (screen, folder) in sorted(sides_seen.items()):
                print(side_report(side, screen, folder), file=sys.stderr)
            raise
        finally:
            if demo.poll() is None:
                demo.terminate()
                demo.wait(10)
            reader.join(10)
            demo.stdout.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)

"""A desktop of its own for the end-to-end tests: an Xvfb screen with openbox, the
xdotool and ImageMagick calls the tests drive it with, window titles, states and
screenshots, and reading a dialog's text back with tesseract."""
import io
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time

from PIL import Image, ImageOps


def tool(name):
    path = shutil.which(name) or shutil.which(name, path="/usr/bin:/usr/local/bin:/bin")
    if not path:
        raise RuntimeError("%s is not installed (scripts/install-deps.sh installs it)" % name)
    return path


def wait_for(what, check, timeout=10.0, step=0.1):
    """Polls check() until it gives something true; returns that, or raises."""
    end = time.monotonic() + timeout
    last = None
    while True:
        last = check()
        if last:
            return last
        if time.monotonic() >= end:
            raise AssertionError("waited %.0f s for %s (last: %r)" % (timeout, what, last))
        time.sleep(step)


class Display:
    """One X screen (Xvfb) with a window manager (openbox)."""

    def __init__(self, size="1024x768x24"):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen([tool("Xvfb"), "-displayfd", str(write_end), "-screen", "0", size,
                                      "-nolisten", "tcp"], pass_fds=(write_end,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name, QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wm = subprocess.Popen([tool("openbox")] + self._quiet_focus_config(), env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # A loaded machine (the sanitizer build beside other tests) can take a while.
        wait_for("the window manager", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run("xprop", "-root"),
                 timeout=30)

    def _quiet_focus_config(self):
        """openbox's own settings, except that a newly shown window (the toolbox coming
        back after a dialog) does not take the focus from the window the test types into."""
        system = "/etc/xdg/openbox/rc.xml"
        if not os.path.exists(system):
            return []
        with open(system) as f:
            text = f.read().replace("<focusNew>yes</focusNew>", "<focusNew>no</focusNew>")
        self.config = tempfile.NamedTemporaryFile("w", suffix=".xml", delete=False)
        self.config.write(text)
        self.config.close()
        return ["--config-file", self.config.name]

    def close(self):
        if getattr(self, "config", None):
            os.unlink(self.config.name)
        for proc in (self.wm, self.xvfb):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()

    def run(self, *args, check=False):
        result = subprocess.run([tool(args[0])] + list(args[1:]), env=self.env, capture_output=True, timeout=30)
        if check and result.returncode != 0:
            raise AssertionError("%s failed: %s" % (" ".join(args), result.stderr.decode(errors="replace")))
        return result.stdout.decode(errors="replace")

    def xdotool(self, *args):
        return self.run("xdotool", *[str(a) for a in args])

    # ---- windows ----

    def windows(self, title_pattern):
        """Visible windows whose title matches the regular expression."""
        out = self.xdotool("search", "--onlyvisible", "--name", title_pattern)
        return [int(w) for w in out.split()]

    def wait_window(self, title_pattern, timeout=15.0):
        return wait_for("a window named %r" % title_pattern, lambda: (self.windows(title_pattern) or [None])[0],
                        timeout)

    def wait_gone(self, title_pattern, timeout=15.0):
        wait_for("no window named %r" % title_pattern, lambda: not self.windows(title_pattern), timeout)

    def title(self, window):
        return self.xdotool("getwindowname", window).strip()

    def stacking(self):
        """The managed windows from the bottom up, as the window manager stacks them."""
        out = self.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
        return [int(word, 16) for word in re.findall(r"0x[0-9a-fA-F]+", out)]

    def geometry(self, window):
        """(x, y, width, height) of the window's inside, on the screen."""
        info = self.run("xwininfo", "-id", str(window))
        def field(name):
            return int(re.search(name + r":\s+(-?\d+)", info).group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"))

    def states(self, window):
        """The window's state words: "iconic", "maximized_vert", "maximized_horz", "hidden"."""
        props = self.run("xprop", "-id", str(window), "_NET_WM_STATE", "WM_STATE")
        found = set()
        if re.search(r"window state: Iconic", props):
            found.add("iconic")
        for atom in re.findall(r"_NET_WM_STATE_(\w+)", props):
            found.add(atom.lower())
        return found

    def activate(self, window):
        """Gives the window the focus, and waits until it has it."""
        def focused():
            if self.xdotool("getactivewindow").strip() == str(window):
                return True
            self.xdotool("windowactivate", window)
            self.xdotool("windowfocus", window)
            return False

        wait_for("window %s to have the focus" % window, focused, timeout=10, step=0.3)
        time.sleep(0.2)

    def keys(self, window, *keys):
        """Types keys into the window (a menu's letters after its Alt key follow at once)."""
        self.activate(window)
        for k in keys:
            self.xdotool("key", k)
            time.sleep(0.25)

    def type(self, text):
        self.xdotool("type", "--delay", 40, text)

    def double_click(self, x, y):
        self.xdotool("mousemove", x, y)
        time.sleep(0.1)
        self.xdotool("click", "--repeat", 2, "--delay", 80, 1)

    def click(self, x, y):
        """A press held briefly, as a hand would (a scroll bar acts on the press)."""
        self.xdotool("mousemove", x, y)
        time.sleep(0.1)
        self.xdotool("mousedown", 1)
        time.sleep(0.15)
        self.xdotool("mouseup", 1)
        time.sleep(0.1)

    def drag(self, points):
        """Presses the left button at the first point, moves through the others and lets go."""
        self.xdotool("mousemove", *points[0])
        time.sleep(0.1)
        self.xdotool("mousedown", 1)
        for point in points[1:]:
            time.sleep(0.05)
            self.xdotool("mousemove", *point)
        time.sleep(0.1)
        self.xdotool("mouseup", 1)
        time.sleep(0.1)

    # ---- pictures ----

    def shot(self, window=None):
        data = subprocess.run([tool("import"), "-window", str(window) if window else "root", "png:-"],
                              env=self.env, capture_output=True, timeout=30).stdout
        return Image.open(io.BytesIO(data)).convert("RGB")

    def save(self, path, window=None):
        self.shot(window).save(path)

    def text_of(self, window):
        """The words a dialog shows, read from its screenshot."""
        return self.read_text(self.shot(window))

    def read_dialog(self, caption, words, timeout=8.0):
        """Waits for the dialog named caption to show words, and returns what it showed."""
        return self.watch_dialog(caption, timeout).expect(words)

    def watch_dialog(self, caption, timeout=8.0):
        """Starts taking pictures of the dialog named caption as soon as it shows (see
        DialogWatch); start it before what opens the dialog when the dialog may come and
        go while something else is being checked."""
        return DialogWatch(self, caption, timeout)

    @staticmethod
    def read_text(image):
        gray = ImageOps.grayscale(image.resize((image.width * 4, image.height * 4), Image.LANCZOS))
        sharp = gray.point(lambda v: 255 if v > 150 else 0)
        buffer = io.BytesIO()
        sharp.save(buffer, format="PNG")
        result = subprocess.run([tool("tesseract"), "stdin", "stdout", "--psm", "6"], input=buffer.getvalue(),
                                capture_output=True, timeout=60)
        return " ".join(result.stdout.decode(errors="replace").split())


class DialogWatch:
    """Pictures of one dialog, taken from when it shows until it closes.

    Dialogs that close by themselves (the connect and hang-up messages) may be gone
    before a slow text reading of one picture ends, so pictures are taken all along in
    the background, and each different one is read in turn by expect()."""

    def __init__(self, display, caption, timeout):
        self.display = display
        self.caption = caption
        self.end = time.monotonic() + timeout
        self.pictures = []
        self.read = 0
        self.taken = threading.Event()
        self.done = threading.Event()
        self.thread = threading.Thread(target=self._take, daemon=True)
        self.thread.start()

    def _take(self):
        pattern = "^%s$" % self.caption
        window = None
        while not self.done.is_set() and time.monotonic() < self.end:
            if window is None:
                found = self.display.windows(pattern)
                window = found[0] if found else None
                if window is None:
                    time.sleep(0.05)
                    continue
            try:
                image = self.display.shot(window)
            except Exception:  # the dialog has closed
                break
            if not self.pictures or self.pictures[-1].tobytes() != image.tobytes():
                self.pictures.append(image)
                self.taken.set()
            time.sleep(0.1)
        self.done.set()
        self.taken.set()

    def stop(self):
        """No more pictures: taking them of a window as it closes can stall the screen."""
        self.done.set()
        self.thread.join()

    def expect(self, words):
        """Returns the first text read that holds words; fails when the dialog closed
        or the time ran out without showing them. Either way no more pictures are
        taken."""
        seen = []
        while True:
            if self.read < len(self.pictures):
                text = self.display.read_text(self.pictures[self.read])
                self.read += 1
                seen.append(text)
                if words in text:
                    self.stop()
                    return text
            elif self.done.is_set():
                break
            else:
                self.taken.wait(0.2)
                self.taken.clear()
        self.stop()
        if not self.pictures:
            raise AssertionError("no dialog named %r showed" % self.caption)
        raise AssertionError("%r did not show %r (read: %r)" % (self.caption, words, seen[-3:]))


class Program:
    """WINKRVN started in a folder of its own on a display."""

    def __init__(self, display, folder, binary, log, args=()):
        self.display = display
        self.log = open(log, "wb")
        self.proc = subprocess.Popen([binary, *args], cwd=folder, env=display.env, stdout=self.log,
                                     stderr=self.log)
        self.window = display.wait_window("^PC Corvane")

    def alive(self):
        return self.proc.poll() is None

    def title(self):
        return self.display.title(self.window)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        self.log.close()


class PseudoTerminalPair:
    """A virtual null-modem cable: two pseudo-terminals joined by socat, whose traffic
    socat writes to a log (a hex dump of each direction)."""

    def __init__(self, folder):
        self.a = os.path.join(folder, "ttyA")
        self.b = os.path.join(folder, "ttyB")
        self.log_path = os.path.join(folder, "line.log")
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen([tool("socat"), "-x", "pty,raw,echo=0,link=" + self.a,
                                      "pty,raw,echo=0,link=" + self.b], stdout=self.log, stderr=self.log)
        wait_for("the pseudo-terminals", lambda: os.path.exists(self.a) and os.path.exists(self.b))

    def traffic(self):
        """Everything socat saw pass, as the text of its hex dump."""
        self.log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def close(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            self.proc.wait(5)
        self.log.close()

"""The test cases the end-to-end scenarios are built on: two WINKRVN joined by a cable
(TwoSides), or one WINKRVN on a cable end, alone or beside the test peer (OneSide),
and the steps most scenarios take through the program's dialogs."""
import os
import shutil
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "peer"))
import desktop  # noqa: E402
import sides  # noqa: E402
from desktop import wait_for  # noqa: E402


# ---- steps through the dialogs ----

def type_into_load_dialog(screen, window, name):
    """File > Load on window, and name typed into the load dialog (not yet confirmed)."""
    screen.keys(window, "alt+f", "l")
    dialog = screen.wait_window("^Load A Presentation")
    screen.activate(dialog)
    screen.type(name)


def load(screen, window, name="DECK.PRS"):
    """File > Load on window, name typed into the load dialog and confirmed with Return."""
    type_into_load_dialog(screen, window, name)
    screen.xdotool("key", "Return")


def send_file(screen, window, name):
    """Communications > File Transfer on window, name picked in its file dialog."""
    screen.keys(window, "alt+c", "f")
    dialog = screen.wait_window("^Open$")
    screen.activate(dialog)
    screen.type(name)
    screen.xdotool("key", "Return")


def choose_pen(screen):
    """The Draw tool: the toolbox's tool button (second row, third cell)."""
    tx, ty, tw, th = screen.geometry(screen.wait_window("^ToolBox$"))
    screen.click(tx + tw * 5 // 16, ty + th * 3 // 4)


class BothScreens:
    """What two sides, a and b, show: each window's slide picture and title."""

    def client(self, program):
        """The picture inside the main window below its menu bar and status line (the
        link sign, which tells each side's own view of a transfer)."""
        image = program.display.shot(program.window)
        return image.crop((0, 40, image.width - 20, image.height - 20))

    def same_picture(self):
        """Whether a and b show the very same picture."""
        a, b = self.client(self.a), self.client(self.b)
        return a.size == b.size and a.tobytes() == b.tobytes()

    def both_titles(self, text):
        """Waits (10 s) for both titles to show text."""
        return wait_for("both titles to show %r" % text,
                        lambda: text in self.a.title() and text in self.b.title(), timeout=10)


class TwoSides(BothScreens, unittest.TestCase):
    """Two WINKRVN (a in folder_a on screen_a, b in folder_b on screen_b) joined by a
    socat null-modem cable, each with a copy of the sample deck unless with_deck is
    off; a failed case keeps its folder with screenshots and logs."""

    name = "two"        # the scratch folder's prefix
    with_deck = True

    def make_cable(self):
        """The cable joining the sides (its ends a and b)."""
        return desktop.PseudoTerminalPair(self.root)

    def prepare(self):
        """Anything the folders need before the programs start."""

    def setUp(self):
        self.root = sides.scratch(self.name)
        deck = sides.make_deck(os.path.join(self.root, "deck")) if self.with_deck else None
        self.cable = self.make_cable()
        self.screen_a = desktop.Display()
        self.screen_b = desktop.Display()
        self.folder_a = sides.make_side(os.path.join(self.root, "A"), self.cable.a, deck)
        self.folder_b = sides.make_side(os.path.join(self.root, "B"), self.cable.b, deck, x=200, y=120)
        self.prepare()
        self.a = desktop.Program(self.screen_a, self.folder_a, sides.WINKRVN, os.path.join(self.root, "a.log"))
        self.b = desktop.Program(self.screen_b, self.folder_b, sides.WINKRVN, os.path.join(self.root, "b.log"))

    def tearDown(self):
        sides.end_two_sides(self)

    def dial_and_wait(self):
        """A dials b and the connect dialogs come and go (30 s each)."""
        self.screen_a.keys(self.a.window, "alt+c", "d")
        self.screen_a.wait_window("^Connect Message$", timeout=30)
        self.screen_a.wait_gone("^Connect Message$", timeout=30)
        self.screen_b.wait_gone("^Incoming Call$", timeout=30)

    def dial_and_read_connects(self):
        """A dials b; both connect dialogs show CONNECT, then go."""
        incoming = self.screen_b.watch_dialog("Incoming Call")
        connect = self.screen_a.watch_dialog("Connect Message")
        self.screen_a.keys(self.a.window, "alt+c", "d")
        incoming.expect("CONNECT")
        connect.expect("CONNECT")
        self.screen_a.wait_gone("^Connect Message$")
        self.screen_b.wait_gone("^Incoming Call$")


class OneSide(unittest.TestCase):
    """One WINKRVN (program in folder, on screen) on end a of a socat cable, with the
    test peer on end b when with_peer is on (peer); a failed case keeps its folder
    with a screenshot and the logs."""

    name = "one"        # the scratch folder's prefix
    with_deck = False
    with_peer = False
    place = (40, 40)    # the main window's place in KRVN.INI
    kept = "screen and logs"   # what a failed case says it keeps

    def prepare(self):
        """Anything the folder needs before the program starts."""

    def start_program(self):
        """The program under test, started in folder."""
        return desktop.Program(self.screen, self.folder, sides.WINKRVN, os.path.join(self.root, "a.log"))

    def setUp(self):
        self.root = sides.scratch(self.name)
        self.deck = sides.make_deck(os.path.join(self.root, "deck")) if self.with_deck else None
        self.cable = desktop.PseudoTerminalPair(self.root)
        self.screen = desktop.Display()
        self.folder = sides.make_side(os.path.join(self.root, "A"), self.cable.a, self.deck, *self.place)
        self.prepare()
        self.peer = None
        if self.with_peer:
            import krvnpeer
            self.peer = krvnpeer.Peer(self.cable.b)
        self.program = self.start_program()

    def tearDown(self):
        failed = sides.has_failed(self)
        if failed:
            sides.keep_screen(self, self.screen, self.kept)
        self.program.stop()
        self.screen.close()
        if self.peer:
            self.peer.close()
        self.cable.close()
        if not failed:
            shutil.rmtree(self.root, ignore_errors=True)

#!/usr/bin/python3
"""Takes the README's screenshots under Xvfb with openbox: the main window showing a
slide, the toolbox, two windows joined by a virtual null-modem cable during a call,
and an error box with its detail. Writes small palette PNGs beside this script.
    docs/screenshots/take.py [BUILD_DIR]      (default: build; needs what the
    end-to-end tests need: Xvfb, openbox, xdotool, ImageMagick, tesseract, socat, PIL)"""
import os
import shutil
import subprocess
import sys
import time

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
if len(sys.argv) > 1:
    os.environ["KRVN_BIN_DIR"] = os.path.join(os.path.abspath(sys.argv[1]), "bin")
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
import desktop  # noqa: E402
import sides  # noqa: E402
from desktop import wait_for  # noqa: E402


def side(folder, device, deck, x):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "KRVN.INI"), "w") as f:
        f.write("[DefWindow]\nDisplayState=1\nDisplayX=%d\nDisplayY=30\nDisplayWidth=520\nDisplayHeight=400\n"
                "ToolsX=%d\nToolsY=470\n[DefConfig]\nMenuConf=1\n" % (x, x))
    with open(os.path.join(folder, "MODEMS.INI"), "w") as f:
        f.write("[Devices]\nCOM1=%s\n[Ports]\nPortNum=COM1\nPortSet=-234\n[Modems]\nDefault Modem=Null Modem\n"
                % device)
    if deck:
        shutil.copy(deck, os.path.join(folder, "DECK.PRS"))
    return folder


def save(image, name):
    """A palette PNG: the program's own colours fit well in 128."""
    path = os.path.join(HERE, name)
    image.convert("RGB").quantize(colors=128).save(path, optimize=True)
    print("wrote", os.path.relpath(path, SOURCE), "%d x %d" % image.size)


def side_by_side(left, right, gap=8):
    """Two screens as one picture, as the two machines stand side by side."""
    both = Image.new("RGB", (left.width + gap + right.width, max(left.height, right.height)), (255, 255, 255))
    both.paste(left, (0, 0))
    both.paste(right, (left.width + gap, 0))
    return both


def connected_pair(root):
    """Two machines: a screen each (the window's place is mirrored over the line, so
    both windows stand at the same place on their screens), joined by the cable."""
    deck = sides.make_deck(os.path.join(root, "deck"))
    cable = desktop.PseudoTerminalPair(root)
    screens = [desktop.Display(size="560x580x24"), desktop.Display(size="560x580x24")]
    programs = []
    try:
        for name, screen, device in (("A", screens[0], cable.a), ("B", screens[1], cable.b)):
            programs.append(desktop.Program(screen, side(os.path.join(root, name), device, deck, 10), sides.WINKRVN,
                                            os.path.join(root, name + ".log")))
        a, b = programs
        sa = screens[0]
        sa.keys(a.window, "alt+c", "d")
        wait_for("the call", lambda: not sa.windows("^Connect Message$")
                 and "In a call" in sa.read_text(sa.shot(a.window).crop((0, 19, 400, 39))), timeout=20)
        sa.keys(a.window, "alt+f", "l")
        dialog = sa.wait_window("^Load A Presentation")
        sa.activate(dialog)
        sa.type("DECK.PRS")
        sa.xdotool("key", "Return")
        wait_for("both on slide 1", lambda: "Slide 1 of" in a.title() and "Slide 1 of" in b.title())
        sa.keys(a.window, "F4")
        wait_for("both on slide 2", lambda: "Slide 2 of" in a.title() and "Slide 2 of" in b.title())
        wait_for("the peer's notice gone", lambda: not screens[1].windows("^Incoming Call$"))
        time.sleep(1.0)
        save(sa.shot(a.window), "main-window.png")
        toolbox = sa.windows("^ToolBox$")
        if toolbox:
            save(sa.shot(toolbox[0]), "toolbox.png")
        save(side_by_side(sa.shot(), screens[1].shot()), "two-windows.png")
    finally:
        for program in programs:
            program.stop()
        for screen in screens:
            screen.close()
        cable.close()


def error_box(root):
    screen = desktop.Display(size="800x400x24")
    folder = side(os.path.join(root, "E"), "/dev/ttyUSB7", None, 10)
    log = open(os.path.join(root, "e.log"), "wb")
    proc = subprocess.Popen([sides.WINKRVN], cwd=folder, env=screen.env, stdout=log, stderr=log)
    try:
        box = screen.wait_window("^Error$", timeout=15)
        time.sleep(0.5)
        save(screen.shot(box), "port-error.png")
    finally:
        proc.kill()
        proc.wait(10)
        log.close()
        screen.close()


def main():
    root = sides.scratch("screenshots")
    try:
        connected_pair(root)
        error_box(root)
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()

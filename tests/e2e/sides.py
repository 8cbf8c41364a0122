"""The folders the end-to-end tests run WINKRVN in: each with its own KRVN.INI
(menu bar on, a normal window), its own MODEMS.INI (COM1 on one end of the cable,
"Null Modem") and its own copy of the sample presentation."""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
BIN = os.environ.get("KRVN_BIN_DIR", os.path.join(SOURCE, "build", "bin"))
WINKRVN = os.path.join(BIN, "WINKRVN")
PRSBUILD = os.path.join(BIN, "prsbuild")


def scratch(name):
    return tempfile.mkdtemp(prefix="krvn-e2e-%s-" % name)


def make_deck(folder):
    subprocess.run([os.path.join(SOURCE, "tools", "demo", "make-sample-deck.sh"), folder, PRSBUILD], check=True)
    return os.path.join(folder, "DECK.PRS")


def make_side(folder, device, deck, x=40, y=40):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "KRVN.INI"), "w") as f:
        f.write("[DefWindow]\nDisplayState=1\nDisplayX=%d\nDisplayY=%d\nDisplayWidth=640\nDisplayHeight=480\n"
                "ToolsX=%d\nToolsY=560\n[DefConfig]\nMenuConf=1\n" % (x, y, x))
    with open(os.path.join(folder, "MODEMS.INI"), "w") as f:
        f.write("[Devices]\nCOM1=%s\n[Ports]\nPortNum=COM1\nPortSet=-234\n[Modems]\nDefault Modem=Null Modem\n"
                % device)
    if deck:
        shutil.copy(deck, os.path.join(folder, "DECK.PRS"))
    return folder


def has_failed(test):
    """Whether the running test case has failed or raised so far (for its tearDown)."""
    return any(err for case, err in (test._outcome.result.errors + test._outcome.result.failures) if case is test)


def keep_screen(test, screen, what="screen and logs"):
    """For a failed one-screen test: a screenshot in its root, and a word on what it keeps there."""
    try:
        screen.save(os.path.join(test.root, "screen.png"))
    except Exception:
        pass
    print("\n%s kept in" % what, test.root, file=sys.stderr)


def end_two_sides(test):
    """Ends a two-sided test (its root, screen_a/b, a/b and cable): both programs, their
    screens and the cable go; a failed test keeps its folder with a screenshot of each
    screen and the programs' logs, a passed one leaves nothing behind."""
    failed = has_failed(test)
    if failed:
        for name, screen in (("a", test.screen_a), ("b", test.screen_b)):
            try:
                screen.save(os.path.join(test.root, "screen-%s.png" % name))
            except Exception:
                pass
        print("\nscreens and logs kept in", test.root, file=sys.stderr)
    for program in (test.a, test.b):
        program.stop()
    for screen in (test.screen_a, test.screen_b):
        screen.close()
    test.cable.close()
    if not failed:
        shutil.rmtree(test.root, ignore_errors=True)

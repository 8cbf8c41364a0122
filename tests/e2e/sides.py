"""The folders the end-to-end tests run WINKRVN in: each with its own KRVN.INI
(menu bar on, a normal window), its own MODEMS.INI (COM1 on one end of the cable,
"Null Modem") and its own copy of the sample presentation."""
import os
import shutil
import subprocess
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

#!/usr/bin/env python3
"""netmodem from outside: a script that speaks AT on its pseudo-terminal as a terminal
program would, two netmodem calling each other over loopback, and the callers, far
sides and command lines that misbehave."""
import os
import select
import socket
import subprocess
import sys
import tempfile
import termios
import time
import tty
import unittest

BIN = os.environ.get("KRVN_BIN_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build", "bin"))
NETMODEM = os.path.join(BIN, "netmodem")
OK = b"\r\nOK\r\n"
GREETING = b"KRVN-MODEM ANSWER\r\n"
BUSY_MARKER = b"KRVN-MODEM BUSY\r\n"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Terminal:
    """A netmodem and its pseudo-terminal, opened raw at 9600 bit/s."""

    def __init__(self, *args):
        self.proc = subprocess.Popen([NETMODEM] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.path = self.proc.stdout.readline().decode().strip()
        if not self.path:
            raise AssertionError("netmodem did not start: %s" % self.proc.stderr.read().decode())
        self.fd = os.open(self.path, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.fd)
        attrs = termios.tcgetattr(self.fd)
        attrs[4] = attrs[5] = termios.B9600
        termios.tcsetattr(self.fd, termios.TCSANOW, attrs)
        self.buffer = b""

    def send(self, data):
        os.write(self.fd, data.encode("latin-1") if isinstance(data, str) else data)

    def _read(self, seconds):
        ready, _, _ = select.select([self.fd], [], [], seconds)
        if ready:
            self.buffer += os.read(self.fd, 65536)

    def expect(self, wanted, timeout=5.0):
        """Everything up to and including wanted; fails when it does not come."""
        wanted = wanted.encode("latin-1") if isinstance(wanted, str) else wanted
        end = time.monotonic() + timeout
        while wanted not in self.buffer:
            left = end - time.monotonic()
            if left <= 0:
                raise AssertionError("waited %.1f s for %r, got %r" % (timeout, wanted, self.buffer))
            self._read(left)
        at = self.buffer.index(wanted) + len(wanted)
        got, self.buffer = self.buffer[:at], self.buffer[at:]
        return got

    def quiet(self, seconds):
        """What came within seconds (and takes it)."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self._read(max(0, end - time.monotonic()))
        got, self.buffer = self.buffer, b""
        return got

    def command(self, line, answer=OK):
        self.send(line)
        return self.expect(answer)

    def close(self):
        os.close(self.fd)
        self.proc.terminate()
        self.proc.wait(5)
        self.proc.stdout.close()
        self.proc.stderr.close()


class NetModemTest(unittest.TestCase):
    def setUp(self):
        self.terminals = []

    def tearDown(self):
        for t in self.terminals:
            t.close()

    def modem(self, *args, init="ATE0\r"):
        t = Terminal(*args)
        self.terminals.append(t)
        if init:
            t.command(init)
        return t

    def call(self):
        """A dials B's loopback address as a keypad would key it; B answers with ATA."""
        port = free_port()
        b = self.modem("--listen", "127.0.0.1:%d" % port)
        a = self.modem()
        a.send("ATDT127*0*0*1#%d\r" % port)
        self.assertEqual(b.expect("NMBR = 127.0.0.1\r\n"), b"\r\nRING\r\n\r\nNMBR = 127.0.0.1\r\n")
        self.assertEqual(a.quiet(0.3), b"", "no CONNECT before the far modem answered")
        b.send("ATA\r")
        self.assertEqual(b.expect("CONNECT 9600\r\n"), b"\r\nCONNECT 9600\r\n")
        self.assertEqual(a.expect("CONNECT 9600\r\n"), b"\r\nCONNECT 9600\r\n")
        return a, b, port

    # ---- commands ----

    def test_commands_echo_numeric_results_and_registers(self):
        t = self.modem(init=None)
        self.assertEqual(t.command("AT&FE1V1X4\r"), b"AT&FE1V1X4\r" + OK, "echo on, as from the factory")
        self.assertEqual(t.command("at\r"), b"at\r" + OK)
        self.assertEqual(t.command("ATE0\r"), b"ATE0\r" + OK)
        self.assertEqual(t.command("AT\r"), OK, "no echo now")
        self.assertEqual(t.command("ATS0=2S7=30S12=25\r"), OK)
        self.assertEqual(t.command("ATS0?S7?S12?\r"), b"\r\n002\r\n\r\n030\r\n\r\n025\r\n" + OK)
        t.send("A/")
        self.assertEqual(t.expect(OK), b"\r\n002\r\n\r\n030\r\n\r\n025\r\n" + OK, "A/ repeats the line")
        self.assertEqual(t.command("ATI0\r"), b"\r\nPC Corvane Internet Modem\r\n" + OK)
        self.assertEqual(t.command("ATV0\r", b"0\r"), b"0\r")
        self.assertEqual(t.command("ATJ\r", b"4\r"), b"4\r", "numeric ERROR")
        self.assertEqual(t.command("ATV1Q1\r", b""), b"")
        self.assertEqual(t.quiet(0.3), b"", "quiet: no OK")
        self.assertEqual(t.command("ATQ0Z\r"), b"\r\nOK\r\n")
        self.assertEqual(t.command("ATS7?\r"), b"ATS7?\r\r\n050\r\n" + OK, "Z gave the factory settings back")

    def test_malformed_and_overlong_lines(self):
        t = self.modem()
        for line in ("ATS7=999\r", "ATX7\r", "ATS\r", "AT&Q\r", "ATDT\r", "ATDThost:99999\r", "ATD bad/host\r"):
            self.assertEqual(t.command(line, b"\r\nERROR\r\n"), b"\r\nERROR\r\n", line)
        self.assertEqual(t.command("AT" + "E" * 253 + "\r"), OK, "255 characters fit")
        self.assertEqual(t.command("AT" + "E" * 254 + "\r", b"ERROR\r\n"), b"\r\nERROR\r\n", "256 do not")
        t.send(b"AT" + b"Q" * 1000000 + b"1\r")
        self.assertEqual(t.expect(b"ERROR\r\n", timeout=20), b"\r\nERROR\r\n", "a megabyte line, refused whole")
        t.send(b"\x00\xff\x80 garbage \x1b[2J\r\n")
        self.assertEqual(t.quiet(0.3), b"", "bytes outside a command line give nothing")
        self.assertEqual(t.command("AT\r"), OK, "and nothing is stuck")

    # ---- calls ----

    def test_dial_data_escape_back_online_and_hang_up(self):
        a, b, _ = self.call()
        every_byte = bytes(range(256))
        a.send(every_byte)
        self.assertEqual(b.expect(every_byte), every_byte, "8-bit clean")
        b.send(every_byte[::-1])
        self.assertEqual(a.expect(every_byte[::-1]), every_byte[::-1])

        # Without its guard time "+++" is data.
        a.send("x+++")
        self.assertEqual(b.expect("x+++"), b"x+++")
        self.assertEqual(a.quiet(1.5), b"", "no escape")

        # With a second of silence before and after it, the modem is back in command mode.
        time.sleep(1.1)
        a.send("+++")
        self.assertEqual(a.expect(OK, timeout=3), OK)
        self.assertEqual(b.expect("+++"), b"+++", "the escape characters went across, as on a telephone line")
        self.assertEqual(a.command("ATS12?\r"), b"\r\n050\r\n" + OK)
        b.send("while you were away")
        self.assertEqual(a.quiet(0.5), b"", "the far side's data waits while in command mode")
        self.assertEqual(a.command("ATO\r", "while you were away"), b"\r\nCONNECT 9600\r\nwhile you were away")

        time.sleep(1.1)
        a.send("+++")
        a.expect(OK, timeout=3)
        self.assertEqual(a.command("ATH\r"), OK)
        self.assertEqual(b.expect("NO CARRIER\r\n"), b"+++\r\nNO CARRIER\r\n")
        self.assertEqual(b.command("AT\r"), OK, "command mode again")

    def test_the_programs_modem_strings(self):
        """WINKRVN's "Internet Modem" type: init and answer suffix, dial prefix, hang-up."""
        port = free_port()
        b = self.modem("--listen", "127.0.0.1:%d" % port, init=None)
        a = self.modem(init=None)
        for t in (a, b):
            self.assertTrue(t.command("AT&FE0V1X4S0=1\r").endswith(OK))
        a.send("ATDT127*0*0*1#%d\r" % port)
        self.assertIn(b"CONNECT 9600\r\n", b.expect("CONNECT 9600\r\n"), "answered on the first ring")
        a.expect("CONNECT 9600\r\n")
        a.send(b"\xc0\x0c\x05\x012")
        self.assertEqual(b.expect(b"\xc0\x0c\x05\x012"), b"\xc0\x0c\x05\x012")
        time.sleep(3)
        a.send("+++")
        time.sleep(2)
        self.assertEqual(a.quiet(0.1), OK)
        time.sleep(3)
        self.assertEqual(a.command("ATH0\r\n"), OK)
        self.assertEqual(b.expect("NO CARRIER\r\n"), b"+++\r\nNO CARRIER\r\n")

    def test_dial_failures(self):
        a = self.modem()
        self.assertEqual(a.command("ATDTnowhere.invalid\r", "NO DIALTONE\r\n"), b"\r\nNO DIALTONE\r\n")
        self.assertEqual(a.command("ATDT127.0.0.1:%d\r" % free_port(), "BUSY\r\n"), b"\r\nBUSY\r\n")

        # A far side that never answers (S0=0): NO ANSWER after S7 seconds, and its
        # ringing stops when the caller gives up.
        port = free_port()
        b = self.modem("--listen", "127.0.0.1:%d" % port)
        started = time.monotonic()
        a.send("ATS7=2DT127.0.0.1:%d\r" % port)
        b.expect("RING\r\n")
        self.assertEqual(a.expect("NO ANSWER\r\n", timeout=5), b"\r\nNO ANSWER\r\n")
        self.assertGreaterEqual(time.monotonic() - started, 1.9)
        b.expect("NMBR = 127.0.0.1\r\n")
        self.assertEqual(b.quiet(3.5), b"", "no more rings")

        # A key gives the dial up.
        a.send("ATDT127.0.0.1:%d\r" % port)
        b.expect("RING\r\n")
        self.assertEqual(a.command("x", "NO CARRIER\r\n"), b"\r\nNO CARRIER\r\n")

    def test_directory_numbers(self):
        port = free_port()
        b = self.modem("--listen", "127.0.0.1:%d" % port)
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("# people\n12 127.0.0.1:%d\n" % port)
        try:
            a = self.modem("--directory", f.name)
            a.send("ATDT1,2\r")
            b.expect("RING\r\n")
            b.command("ATA\r", "CONNECT 9600\r\n")
            a.expect("CONNECT 9600\r\n")
            b2 = self.modem()
            self.assertEqual(b2.command("ATDT99\r", "NO DIALTONE\r\n"), b"\r\nNO DIALTONE\r\n",
                             "a number that is not listed")
        finally:
            os.unlink(f.name)

    # ---- callers ----

    def test_callers_that_misbehave(self):
        port = free_port()
        b = self.modem("--listen", "127.0.0.1:%d" % port)

        # Garbage before the answer: held, and the call's first data once answered.
        first = socket.create_connection(("127.0.0.1", port))
        first.sendall(b"\xc0junk\xff")
        b.expect("NMBR = 127.0.0.1\r\n")
        self.assertEqual(b.command("ATA\r", b"junk\xff"), b"\r\nCONNECT 9600\r\n\xc0junk\xff")
        first.settimeout(5)
        self.assertEqual(first.recv(64), GREETING)

        # A second caller during the call is turned away; the call goes on.
        second = socket.create_connection(("127.0.0.1", port))
        second.settimeout(5)
        got = b""
        while True:
            chunk = second.recv(64)
            if not chunk:
                break
            got += chunk
        self.assertEqual(got, BUSY_MARKER)
        second.close()
        b.send("still here")
        self.assertEqual(first.recv(64), b"still here")
        self.assertEqual(b.quiet(0.3), b"", "the call did not notice")

        # The caller dies: NO CARRIER.
        first.close()
        self.assertEqual(b.expect("NO CARRIER\r\n"), b"\r\nNO CARRIER\r\n")

        # A flood before the answer: the caller is cut off, nothing reaches the terminal,
        # and the next caller rings.
        flood = socket.create_connection(("127.0.0.1", port))
        flood.settimeout(10)
        cut = False
        try:
            for _ in range(256):
                flood.sendall(b"x" * 4096)
        except OSError:
            cut = True
        if not cut:
            try:
                cut = flood.recv(1) == b""
            except OSError:
                cut = True
        self.assertTrue(cut, "the flooding caller was cut off")
        flood.close()
        shown = b.quiet(0.5)
        self.assertNotIn(b"x", shown)
        nxt = socket.create_connection(("127.0.0.1", port))
        self.assertEqual(b.expect("RING\r\n"), b"\r\nRING\r\n")
        nxt.close()

    def test_callers_not_allowed_are_turned_away(self):
        port = free_port()
        b = self.modem("--listen", "127.0.0.1:%d" % port, "--allow", "192.0.2.0/24,2001:db8::/32")
        a = self.modem()
        self.assertEqual(a.command("ATDT127.0.0.1:%d\r" % port, "BUSY\r\n"), b"\r\nBUSY\r\n")
        self.assertEqual(b.quiet(0.3), b"", "no ring")

    # ---- the program itself ----

    def test_a_listen_port_in_use_is_reported(self):
        holder = socket.socket()
        holder.bind(("127.0.0.1", 0))
        holder.listen()
        port = holder.getsockname()[1]
        proc = subprocess.run([NETMODEM, "--listen", "127.0.0.1:%d" % port], capture_output=True, timeout=10)
        holder.close()
        self.assertEqual(proc.returncode, 1)
        self.assertEqual(proc.stdout, b"")
        self.assertEqual(proc.stderr.decode(),
                         "netmodem: cannot listen on 127.0.0.1:%d (address already in use); choose another with "
                         "--listen or end the program that holds that port\n" % port)
        bad = subprocess.run([NETMODEM, "--listen", "here"], capture_output=True, timeout=10)
        self.assertEqual(bad.returncode, 2)
        self.assertIn(b"listen=here is no address and port", bad.stderr)

    def test_link_to_the_pseudo_terminal(self):
        folder = tempfile.mkdtemp(prefix="netmodem-")
        link = os.path.join(folder, "modem")
        t = Terminal("--link", link)
        try:
            self.assertEqual(os.path.realpath(link), os.path.realpath(t.path))
        finally:
            t.close()
        self.assertFalse(os.path.lexists(link), "removed when netmodem ends")
        os.rmdir(folder)


if __name__ == "__main__":
    unittest.main(verbosity=2)

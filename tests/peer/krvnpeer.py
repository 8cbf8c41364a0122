#!/usr/bin/env python3
"""The test peer: sits on the other end of a pseudo-terminal (or serial line) from
WINKRVN, speaks the peer protocol and plays the far side of the cable and modem
handshakes, shows the bytes WINKRVN writes and feeds it bytes.

As a program:
  krvnpeer.py DEVICE monitor                 print what arrives, packet by packet
  krvnpeer.py DEVICE send HEX|TEXT ...       write bytes ("C0 6C 03", "text:RING\\r\\n")
  krvnpeer.py DEVICE modem [--reply ok|error|silent] [--echo]
                                             answer each command line like a modem
  krvnpeer.py DEVICE answer                  be the called side of a cable link
  krvnpeer.py DEVICE dial                    be the calling side of a cable link
Packets received after a link is up are printed as they are decoded.

As a module: Peer(device) with send(), read_for(), expect(), packets(), and the
encoders packet(), number_packet(), name_packet().
"""
import argparse
import os
import select
import sys
import termios
import time
import tty

START = 0xC0
NAMES = {10: "previous", 12: "next", 14: "show", 18: "load", 78: "hscroll", 79: "vscroll",
         80: "syscommand", 82: "placement", 83: "close show", 103: "file", 104: "pointer",
         107: "hang up", 108: "undo", 109: "board clear", 110: "state"}
NUMBER_FIELDS = {10: 1, 12: 1, 14: 1, 80: 1, 78: 2, 79: 2, 82: 4, 104: 7}


def packet(code, payload=b""):
    """A packet with a raw payload."""
    return bytes([START, code, 3 + len(payload)]) + payload


def fields(*texts):
    out = b""
    for t in texts:
        t = t.encode() if isinstance(t, str) else t
        out += bytes([len(t)]) + t
    return out


def number_packet(code, *numbers):
    return packet(code, fields(*[str(int(n)) for n in numbers]))


def name_packet(code, name):
    return packet(code, fields(name))


def split_packets(data):
    """(packets, rest): the whole packets in data, skipping bytes that start none;
    rest is what follows the last whole packet (possibly a packet's beginning)."""
    found = []
    i = 0
    while i < len(data):
        if data[i] != START:
            i += 1
            continue
        if len(data) - i < 3:
            break
        length = data[i + 2]
        if length < 3:
            i += 1
            continue
        if len(data) - i < length:
            break
        found.append(bytes(data[i:i + length]))
        i += length
    return found, bytes(data[i:])


def describe(p):
    code = p[1]
    name = NAMES.get(code, "code %d" % code)
    if code == 110 and len(p) >= 4:
        return "%s %d" % (name, p[3])
    values, pos = [], 3
    while pos < len(p):
        n = p[pos]
        values.append(p[pos + 1:pos + 1 + n].decode("latin-1"))
        pos += 1 + n
    return (name + " " + " ".join(values)).strip()


class Peer:
    def __init__(self, device):
        self.fd = os.open(device, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.fd)
        attrs = termios.tcgetattr(self.fd)
        attrs[0] &= ~(termios.IXON | termios.IXOFF | termios.IXANY)
        termios.tcsetattr(self.fd, termios.TCSANOW, attrs)
        self.buffer = b""

    def close(self):
        os.close(self.fd)

    def send(self, data):
        view = memoryview(data)
        while view:
            n = os.write(self.fd, view)
            view = view[n:]

    def _fill(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], max(0.0, timeout))
        if not ready:
            return False
        try:
            chunk = os.read(self.fd, 4096)
        except OSError:
            return False
        self.buffer += chunk
        return bool(chunk)

    def read_for(self, seconds):
        """Everything that arrives within seconds."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self._fill(end - time.monotonic())
        out, self.buffer = self.buffer, b""
        return out

    def expect(self, wanted, timeout=10.0):
        """Waits until wanted has arrived; returns the bytes up to and including it."""
        end = time.monotonic() + timeout
        while wanted not in self.buffer:
            left = end - time.monotonic()
            if left <= 0:
                raise TimeoutError("waited %.1f s for %r, got %r" % (timeout, wanted, self.buffer))
            self._fill(left)
        cut = self.buffer.index(wanted) + len(wanted)
        out, self.buffer = self.buffer[:cut], self.buffer[cut:]
        return out

    def packets(self, count, timeout=10.0):
        """The next count packets (bytes that start none are skipped)."""
        end = time.monotonic() + timeout
        found = []
        while len(found) < count:
            got, rest = split_packets(self.buffer)
            if got:
                take = got[:count - len(found)]
                found += take
                # What follows the packets taken stays (noise between packets is gone).
                self.buffer = b"".join(got[len(take):]) + rest
                continue
            left = end - time.monotonic()
            if left <= 0:
                raise TimeoutError("waited for %d packets, got %r (pending %r)" % (count, found, self.buffer))
            self._fill(left)
        return found


def parse_bytes(items):
    out = b""
    for item in items:
        if item.startswith("text:"):
            out += item[5:].encode().decode("unicode_escape").encode("latin-1")
        else:
            out += bytes.fromhex(item)
    return out


def show(data):
    got, rest = split_packets(data)
    for p in got:
        print("packet %-40s %s" % (p.hex(" "), describe(p)), flush=True)
    return rest


def monitor(peer):
    pending = b""
    while True:
        if not peer._fill(1.0):
            continue
        data, peer.buffer = peer.buffer, b""
        print("bytes  %s" % data.hex(" "), flush=True)
        pending = show(pending + data)


def modem(peer, reply, echo):
    answers = {"ok": b"\r\nOK\r\n", "error": b"\r\nERROR\r\n", "silent": b""}
    line = b""
    while True:
        if not peer._fill(1.0):
            continue
        data, peer.buffer = peer.buffer, b""
        for byte in data:
            line += bytes([byte])
            if byte == 0x0D:
                print("command %r" % line, flush=True)
                if echo:
                    peer.send(line)
                peer.send(answers[reply])
                line = b""


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("device")
    parser.add_argument("mode", choices=["monitor", "send", "modem", "answer", "dial"])
    parser.add_argument("bytes", nargs="*")
    parser.add_argument("--reply", choices=["ok", "error", "silent"], default="ok")
    parser.add_argument("--echo", action="store_true")
    args = parser.parse_args(argv)
    peer = Peer(args.device)
    try:
        if args.mode == "send":
            peer.send(parse_bytes(args.bytes))
            time.sleep(0.2)
        elif args.mode == "modem":
            modem(peer, args.reply, args.echo)
        elif args.mode == "answer":
            peer.expect(b"RING\r\nCONNECT\r\n", timeout=3600)
            peer.send(b"CONNECT\r\n")
            print("connected", flush=True)
            monitor(peer)
        elif args.mode == "dial":
            peer.send(b"RING\r\nCONNECT\r\n")
            peer.expect(b"CONNECT\r\n", timeout=60)
            print("connected", flush=True)
            monitor(peer)
        else:
            monitor(peer)
    except KeyboardInterrupt:
        pass
    finally:
        peer.close()


if __name__ == "__main__":
    main(sys.argv[1:])

"""A scripted FTP server on loopback that misbehaves in one chosen way, for the tests of
how the lister holds against broken and hostile servers.

usage: hostile_server.py CASE [--log FILE]

Prints the port it listens on, then serves sessions until killed. Every session logs on
anyone and serves one small tree:
    /          a/  b/  top.txt (10 bytes)
    /a/        in-a.txt (20 bytes)
    /b/        in-b.txt (30 bytes)
except where CASE makes it misbehave (see CASES below). --log FILE: every command line
received is appended to FILE as it arrives.
"""
import argparse
import os
import socket
import subprocess
import sys
import threading
import time

TREE = {
    "/": [("d", "a", 0), ("d", "b", 0), ("-", "top.txt", 10)],
    "/a/": [("-", "in-a.txt", 20)],
    "/b/": [("-", "in-b.txt", 30)],
}

# Misbehaviours, one per case:
#   refuse-a        LIST of /a/ is answered 550
#   break-a         LIST of /a/ sends part of its listing, then 426
#   pasv-bare       the PASV reply has no parentheses (RFC 1123 allows that)
#   pasv-port-zero  the PASV reply names port 0
#   close-mid-data  after 150 and part of the listing the control connection closes
#   stall-greeting  no greeting is ever sent
#   stall-user      USER is never answered
#   stall-150       LIST gets 150, then nothing on either connection
#   stall-data      LIST sends part of its listing and then nothing
#   stall-226       the listing is sent whole, the closing reply never
#   ignore-path     every LIST lists "/", whatever folder it names (and ignores -R)
#   header-inside   the listing of /a/ holds a "/:" folder header and a folder after it
#   endless-reply   the greeting is a multi-line reply that never ends
#   pasv-foreign    PASV names 127.0.0.2, where a listing of other entries waits; the
#                   real data connection waits on 127.0.0.1
#   active-intruder before the server connects for a PORT, a peer from 127.0.0.2 connects
#                   to the same address and sends a listing of other entries
#   endless-list    LIST sends listing lines without end
#   long-header     the recursive listing also holds a folder whose header is 64 KB long
#   colon-first     LIST ignores -R and "/" lists a file named "aaa:" first
CASES = {"plain", "refuse-a", "break-a", "pasv-bare", "pasv-port-zero", "close-mid-data",
         "stall-greeting", "stall-user", "stall-150", "stall-data", "stall-226", "ignore-path",
         "header-inside", "endless-reply", "pasv-foreign", "active-intruder", "endless-list",
         "long-header", "colon-first"}

# How long a stalled step waits: far beyond any time-out the tests give the command.
STALL_SECONDS = 120


def entry_line(kind, name, size):
    mode = "drwxr-xr-x" if kind == "d" else "-rw-r--r--"
    return "%s 1 ftp ftp %d Jan 01  2020 %s\r\n" % (mode, size, name)


def listing(folder, recursive):
    text = "".join(entry_line(*e) for e in TREE.get(folder, []))
    if not recursive:
        return text
    for sub in sorted(TREE):
        if sub != "/" and sub.startswith(folder) and sub != folder:
            text += "\r\n%s:\r\n" % sub.rstrip("/")
            text += "".join(entry_line(*e) for e in TREE[sub])
    return text


class Session(threading.Thread):
    def __init__(self, case, control, log):
        super().__init__(daemon=True)
        self.case = case
        self.control = control
        self.log = log
        self.data_listener = None
        self.port_address = None

    def send(self, text):
        self.control.sendall(text.encode("latin-1"))

    def lines(self):
        pending = b""
        while True:
            while b"\n" not in pending:
                chunk = self.control.recv(4096)
                if not chunk:
                    return
                pending += chunk
            line, pending = pending.split(b"\n", 1)
            text = line.rstrip(b"\r").decode("latin-1")
            if self.log:
                with open(self.log, "a", encoding="latin-1") as out:
                    out.write(text + "\n")
            yield text

    def run(self):
        try:
            self.serve()
        except OSError:
            pass
        finally:
            self.control.close()

    def serve(self):
        if self.case == "stall-greeting":
            time.sleep(STALL_SECONDS)
            return
        if self.case == "endless-reply":
            self.send("220-Welcome\r\n")
            while True:
                self.send("220-and more welcome text, without an end\r\n")
        self.send("220 Ready\r\n")
        for line in self.lines():
            verb, _, argument = line.partition(" ")
            verb = verb.upper()
            if verb == "USER":
                if self.case == "stall-user":
                    time.sleep(STALL_SECONDS)
                    return
                self.send("331 Password please\r\n")
            elif verb == "PASS":
                self.send("230 Logged on\r\n")
            elif verb == "TYPE":
                self.send("200 Type set\r\n")
            elif verb == "PASV":
                self.passive()
            elif verb == "PORT":
                numbers = [int(n) for n in argument.split(",")]
                self.port_address = (".".join(map(str, numbers[:4])), numbers[4] * 256 + numbers[5])
                self.send("200 PORT taken\r\n")
            elif verb == "LIST":
                if not self.list(argument):
                    return
            elif verb == "QUIT":
                self.send("221 Bye\r\n")
                return
            else:
                self.send("502 Not here\r\n")

    def passive(self):
        self.data_listener = socket.socket()
        self.data_listener.bind(("127.0.0.1", 0))
        self.data_listener.listen(1)
        port = self.data_listener.getsockname()[1]
        numbers = "127,0,0,1,%d,%d" % (port // 256, port % 256)
        if self.case == "pasv-bare":
            self.send("227 Entering Passive Mode %s\r\n" % numbers)
        elif self.case == "pasv-port-zero":
            self.send("227 Entering Passive Mode (127,0,0,1,0,0)\r\n")
        elif self.case == "pasv-foreign":
            Foreign(port).start()
            self.send("227 Entering Passive Mode (127,0,0,2,%d,%d)\r\n" % (port // 256, port % 256))
        else:
            self.send("227 Entering Passive Mode (%s)\r\n" % numbers)

    def open_data(self):
        if self.data_listener is not None:
            self.data_listener.settimeout(10)
            data, _ = self.data_listener.accept()
            self.data_listener.close()
            self.data_listener = None
            return data
        if self.case == "active-intruder":
            intruder = socket.create_connection(self.port_address, timeout=10,
                                                source_address=("127.0.0.2", 0))
            try:
                intruder.sendall(entry_line("-", "from-the-intruder.txt", 666).encode())
            except OSError:
                pass
            intruder.close()
        return socket.create_connection(self.port_address, timeout=10,
                                        source_address=("127.0.0.1", 0))

    def list(self, argument):
        """Serves one LIST; False when the session is to end."""
        words = argument.split()
        recursive = bool(words) and words[0].startswith("-") and "R" in words[0]
        folder = next((w for w in words if not w.startswith("-")), "/")
        if not folder.endswith("/"):
            folder += "/"
        if self.case == "ignore-path":
            folder, recursive = "/", False
        if self.case == "colon-first":
            recursive = False
        if self.case == "refuse-a" and folder == "/a/":
            self.send("550 No access to /a/\r\n")
            return True
        text = listing(folder, recursive)
        if self.case == "colon-first" and folder == "/":
            text = entry_line("-", "aaa:", 5) + text
        if self.case == "long-header" and recursive:
            text += "\r\n/%s:\r\n" % ("x" * 65536) + entry_line("-", "beyond.txt", 7)
        if self.case == "header-inside" and folder == "/a/":
            text += "\r\n/:\r\n" + entry_line("d", "again", 0)
        self.send("150 Here it comes\r\n")
        data = self.open_data()
        try:
            if self.case == "stall-150":
                time.sleep(STALL_SECONDS)
                return False
            if self.case == "endless-list":
                number = 0
                while True:
                    number += 1
                    data.sendall(entry_line("-", "file-%09d.txt" % number, 1).encode() * 64)
            # The first half of the listing's lines, each whole.
            half = text[:text.rfind("\n", 0, len(text) // 2) + 1].encode("latin-1")
            if self.case == "break-a" and folder == "/a/":
                data.sendall(half)
                data.close()
                self.send("426 Connection broken off\r\n")
                return True
            if self.case == "close-mid-data":
                data.sendall(half)
                data.close()
                return False
            if self.case == "stall-data":
                data.sendall(half)
                time.sleep(STALL_SECONDS)
                return False
            data.sendall(text.encode("latin-1"))
        finally:
            data.close()
        if self.case == "stall-226":
            time.sleep(STALL_SECONDS)
            return False
        self.send("226 Done\r\n")
        return True


class Foreign(threading.Thread):
    """The other host a PASV reply names: serves a listing of entries of its own."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.2", port))
        self.listener.listen(1)
        self.listener.settimeout(10)

    def run(self):
        try:
            data, _ = self.listener.accept()
            data.sendall(entry_line("-", "from-the-other-host.txt", 666).encode())
            data.close()
        except OSError:
            pass
        self.listener.close()


class Started:
    """This server as a process of its own, misbehaving as case says, for a test."""

    def __init__(self, case, log=None):
        command = ["/usr/bin/python3", os.path.abspath(__file__), case]
        self.process = subprocess.Popen(command + (["--log", log] if log else []),
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.port = int(self.process.stdout.readline())

    def stop(self):
        self.process.kill()
        self.process.wait()
        self.process.stdout.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--log")
    options = parser.parse_args()
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    while True:
        control, _ = listener.accept()
        Session(options.case, control, options.log).start()


if __name__ == "__main__":
    sys.exit(main())

"""A private CUPS for the printing tests: `cupsd -f` with its configuration, spool, state and
logs in a folder of the build tree, listening on a socket there, started by the test and stopped
by its process id. Its queues print through cups-pdf into folders of their own, so that every
page printed becomes a PDF file that poppler's tools turn back into pixels.

Wine reads the printers through CUPS when a process starts: the queues must exist before the
program does, and the program must be started with CUPS_SERVER naming our socket (`env()`).
cups-pdf reads a queue's settings only from /etc/cups/cups-pdf-QUEUE.conf: each queue gets one
there, named after this bench, removed again when the bench stops."""
import os
import shutil
import signal
import subprocess
import time

PPD = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"
CUPS_PDF_CONF = "/etc/cups/cups-pdf-{}.conf"
# CUPS tools print Chinese under the bench's zh_CN locale.
C_LOCALE = {"LC_ALL": "C", "LANG": "C"}


class CupsError(Exception):
    pass


def _wait(condition, what, timeout):
    """Polls `condition` (a CUPS tool's answer, outside the Wine bench) until it holds."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise CupsError(f"timed out waiting for {what}")
        time.sleep(0.1)


def variant_ppd(path, page_size=None, imageable=None):
    """A copy of cups-pdf's PPD with another default page size or, for a size, another
    printable area ("llx lly urx ury" in points): a printer with unprintable borders."""
    with open(PPD, "rb") as f:
        text = f.read().decode("latin-1")
    lines = []
    for line in text.splitlines():
        if page_size and line.startswith(("*DefaultPageSize:", "*DefaultPageRegion:",
                                          "*DefaultImageableArea:", "*DefaultPaperDimension:")):
            line = line.split(":")[0] + ": " + page_size
        if imageable and line.startswith(f"*ImageableArea {imageable[0]}/"):
            line = line.split(":")[0] + f': "{imageable[1]}"'
        lines.append(line)
    with open(path, "wb") as f:
        f.write(("\n".join(lines) + "\n").encode("latin-1"))
    return path


class Cups:
    def __init__(self, folder):
        self.folder = folder
        shutil.rmtree(folder, ignore_errors=True)
        for sub in ("etc", "spool", "state", "cache", "tmp", "log", "pdf", "cups-pdf-spool"):
            os.makedirs(os.path.join(folder, sub))
        os.chmod(os.path.join(folder, "tmp"), 0o1777)
        self.socket = os.path.join(folder, "cups.sock")
        self.proc = None
        self.queues = []
        self._write_config()

    def _write_config(self):
        f = self.folder
        with open(os.path.join(f, "etc", "cups-files.conf"), "w") as out:
            out.write(f"""ServerRoot {f}/etc
RequestRoot {f}/spool
StateDir {f}/state
CacheDir {f}/cache
TempDir {f}/tmp
AccessLog {f}/log/access_log
ErrorLog {f}/log/error_log
PageLog {f}/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
SystemGroup root
User lp
Group lp
Sandboxing Relaxed
""")
        with open(os.path.join(f, "etc", "cupsd.conf"), "w") as out:
            out.write(f"""Listen {self.socket}
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
PreserveJobFiles No
PreserveJobHistory Yes
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
""")

    def env(self):
        """The environment a program needs to see this CUPS (Wine included)."""
        return {"CUPS_SERVER": self.socket}

    def tool(self, *args, check=True):
        env = dict(os.environ, **C_LOCALE, **self.env())
        done = subprocess.run(list(args), capture_output=True, text=True, env=env, timeout=60)
        if check and done.returncode != 0:
            raise CupsError(f"{' '.join(args)}: {done.returncode} {done.stderr.strip()}")
        return done

    def start(self):
        etc = os.path.join(self.folder, "etc")
        self.proc = subprocess.Popen(
            ["cupsd", "-f", "-c", os.path.join(etc, "cupsd.conf"), "-s",
             os.path.join(etc, "cups-files.conf")],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=dict(os.environ, **C_LOCALE))
        try:
            _wait(lambda: self.proc.poll() is not None or
                  self.tool("lpstat", "-r", check=False).stdout.startswith("scheduler is running"),
                  "cupsd to answer", 30)
        except CupsError:
            self.stop()
            raise
        if self.proc.poll() is not None:
            raise CupsError(f"cupsd ended: {self.proc.stderr.read().decode(errors='replace')} "
                            f"{self.log()}")
        return self

    def log(self):
        path = os.path.join(self.folder, "log", "error_log")
        return open(path, errors="replace").read() if os.path.exists(path) else ""

    def add_queue(self, name, ppd=PPD, default=False):
        """A cups-pdf queue writing into a folder of its own; returns that folder."""
        out = os.path.join(self.folder, "pdf", name)
        os.makedirs(out, exist_ok=True)
        os.chmod(out, 0o777)
        with open(CUPS_PDF_CONF.format(name), "w") as conf:
            conf.write(f"Out {out}\nAnonDirName {out}\nSpool {self.folder}/cups-pdf-spool\n"
                       f"Log {self.folder}/log\nLabel 1\nUserUMask 0000\nGrp root\n")
        self.queues.append(name)
        self.tool("lpadmin", "-p", name, "-E", "-v", f"cups-pdf:/{name}", "-P", ppd)
        if default:
            self.tool("lpadmin", "-d", name)
        return out

    def remove_queue(self, name):
        self.tool("lpadmin", "-x", name)

    def not_completed(self, name):
        """Jobs of the queue still pending or printing."""
        return self.tool("lpstat", "-W", "not-completed", "-o", name, check=False).stdout.strip()

    def pdfs(self, name):
        out = os.path.join(self.folder, "pdf", name)
        return sorted(os.path.join(out, f) for f in os.listdir(out) if f.endswith(".pdf"))

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None
        for name in self.queues:
            try:
                os.remove(CUPS_PDF_CONF.format(name))
            except FileNotFoundError:
                pass
        self.queues = []

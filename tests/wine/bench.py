"""The Wine bench for GUI tests: programs in the Wine desktop, driven by real keys and mouse.

Run under ctest a case takes the desktop that ctest allotted it among those scripts/test started
(or the one in DISPLAY); run by hand without a display, the first use starts a private Xvfb and
Wine desktop and stops them at exit.
Windows are found and read with wintool.exe inside the desktop; keys and mouse go through
xdotool to the desktop window, whose origin is the screen origin.
"""
import atexit
import contextlib
import fcntl
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from collections import namedtuple

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.environ.get("SCV_SOURCE_DIR", os.path.normpath(os.path.join(HERE, "..", "..")))
BINARY_DIR = os.environ.get("SCV_BINARY_DIR", os.path.join(SOURCE_DIR, "build", "win64"))
# wine-run and wine-desktop; scripts/wine32 holds those of the 32-bit Wine.
WINE_SCRIPTS = os.environ.get("SCV_WINE_SCRIPTS", os.path.join(SOURCE_DIR, "scripts"))
WINE_RUN = os.path.join(WINE_SCRIPTS, "wine-run")
# The build whose helper programs run beside the program under test as processes of their own
# (wintool, the probes, the swatch, the oracle, the peers). A run of the 32-bit build takes
# them from the win64 build: they see the program only through what Windows passes between
# processes (windows, messages, the clipboard, DDE, printers), and a 64-bit process starts at
# once where a 32-bit one takes a second or more under qemu. What is loaded into the program's
# own process (a shell extension, a hook) comes from BINARY_DIR, the build under test.
TOOLS_DIR = os.environ.get("SCV_TOOLS_DIR", BINARY_DIR)
WINTOOL = os.environ.get("SCV_WINTOOL", os.path.join(TOOLS_DIR, "tests", "wine", "wintool.exe"))
SCREENSHOTS = os.path.join(BINARY_DIR, "screenshots")
# Set by ctest's resource allocation: the folder holding the state folders of the desktops that
# scripts/test started, one per resource id.
DESKTOP_STATES = os.environ.get("SCV_DESKTOP_STATES")

Window = namedtuple("Window", "hwnd pid left top right bottom visible")
Control = namedtuple("Control", "hwnd id cls left top right bottom visible enabled text")


def wait_until(condition, what, timeout=30, interval=0.2):
    """Calls condition until it returns something true and returns that; raises TimeoutError
    naming `what` when it has not within timeout seconds. Every wait of the bench and of the
    test scripts goes through here."""
    deadline = time.time() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.time() >= deadline:
            raise TimeoutError(f"{what}: not within {timeout} s")
        time.sleep(interval)


def tool(*parts):
    """A helper program of TOOLS_DIR (parts of its path below the build folder)."""
    return os.path.join(TOOLS_DIR, *parts)


def wine_setting(name):
    """A variable as the Wine scripts in use set it (WINEPREFIX, prefix_variable), so that the
    bench follows the scripts of either Wine instead of knowing their folders."""
    done = subprocess.run(["bash", "-c", f'source "$1" && echo "${{{name}}}"', "wine-env",
                           os.path.join(WINE_SCRIPTS, "wine-env")], capture_output=True, text=True,
                          check=True, timeout=30)
    return done.stdout.strip()


def prefix_variable():
    """The variable that points the Wine scripts at a bench's copy of the prefix."""
    return wine_setting("prefix_variable") or "SCV_WINEPREFIX"


def prefix():
    """The Wine prefix the bench's programs run in."""
    _ensure_display()
    return wine_setting("WINEPREFIX")


# Where Wine (and Windows) read the screen's dots per inch: the user's desktop and the current
# fonts. A program reads them when it starts.
LOG_PIXELS_KEYS = (r"HKCU\Control Panel\Desktop", r"HKCC\Software\Fonts")


@contextlib.contextmanager
def log_pixels(dpi):
    """Programs started inside see a screen of `dpi` dots per inch; the setting is put back
    afterwards. The desktop's own programs keep the resolution they started with."""
    _ensure_display()  # the setting goes into the desktop's prefix, not the project's

    def reg(*args):
        return subprocess.run([WINE_RUN, "reg", *args], capture_output=True, timeout=60)
    old = {}
    for key in LOG_PIXELS_KEYS:
        before = reg("query", key, "/v", "LogPixels")
        old[key] = before.stdout.split()[-1].decode() if before.returncode == 0 else None
        reg("add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")
    try:
        yield
    finally:
        for key in LOG_PIXELS_KEYS:
            if old[key] is None:
                reg("delete", key, "/v", "LogPixels", "/f")
            else:
                reg("add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(int(old[key], 0)), "/f")


def layout(window):
    """Every visible control of the window and its pages: place relative to the window and size,
    keyed by identifier, class and order among equals."""
    seen, places = {}, {}
    for c in children(window.hwnd):
        if c.visible:
            key = (c.id, c.cls, seen.setdefault((c.id, c.cls), 0))
            seen[(c.id, c.cls)] += 1
            places[key] = (c.left - window.left, c.top - window.top, c.right - c.left, c.bottom - c.top)
    return places


def check_scaled(what, places, base, ratio):
    """Each control where the 96-dpi layout puts it, grown by `ratio` (dialog units round)."""
    check(places.keys() == base.keys(), f"{what}: other controls than at 96 dpi")
    for key, values in places.items():
        # An up-down control takes the width the system gives scroll arrows.
        system_width = key[1] == "msctls_updown32"
        for i, (value, at96) in enumerate(zip(values, base[key])):
            if system_width and i == 2:
                continue
            check(abs(value - at96 * ratio) <= 0.15 * at96 * ratio + 4,
                  f"{what}: control {key} at {values}, at 96 dpi {base[key]}")


def resource_ids(header):
    """The #define NAME NUMBER lines of a program's resource.h (a path relative to the source
    folder), as a dict, so that scripts name controls as the program does."""
    ids = {}
    with open(os.path.join(SOURCE_DIR, header), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"\s*#define\s+(\w+)\s+(-?\d+)\b", line)
            if m:
                ids[m.group(1)] = int(m.group(2))
    return ids


def _export(path):
    """Puts the "export NAME=VALUE ..." line that wine-desktop prints into the environment."""
    with open(path) as f:
        out = f.read()
    for assignment in out.split()[1:]:
        name, _, value = assignment.partition("=")
        os.environ[name] = value


# Locks held until the case's process ends.
_held = []


def _hold(name):
    """Waits for the machine-wide lock `name` and holds it until this process ends."""
    lock = open(os.path.join(tempfile.gettempdir(), f"scv-bench-{name}.lock"), "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    _held.append(lock)


def _take_desktop():
    """Moves the case onto the desktop ctest allotted it (resource "desktops", whose id names a
    state folder under DESKTOP_STATES) and holds that display's lock, so that two cases never
    share a desktop and keyboard focus even when run beside each other without allotment."""
    groups = int(os.environ.get("CTEST_RESOURCE_GROUP_COUNT", "0"))
    for group in range(groups):
        allotted = os.environ.get(f"CTEST_RESOURCE_GROUP_{group}_DESKTOPS")
        if allotted and DESKTOP_STATES:
            ident = dict(item.split(":", 1) for item in allotted.split(","))["id"]
            _export(os.path.join(DESKTOP_STATES, ident, "env"))
    if os.environ.get("DISPLAY"):
        _hold("display" + os.environ["DISPLAY"].replace(":", "-"))


def start_desktop(state):
    """Starts a private Xvfb with a Wine desktop (scripts/wine-desktop) and puts its DISPLAY and
    prefix into this process's environment. The script's output goes to a file, not a pipe:
    Wine's background processes inherit it and would keep a pipe open for ever."""
    script = os.path.join(WINE_SCRIPTS, "wine-desktop")
    out_path = os.path.join(state, "start.out")
    with open(out_path, "w") as out_file:
        subprocess.run([script, "start", state], check=True, stdout=out_file, stdin=subprocess.DEVNULL)
    _export(out_path)
    return lambda: subprocess.run([script, "stop", state], check=False, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL)


class Monitors:
    """The two-monitor bench of start_two_monitors. `layout` lists the monitors as (width,
    height, x, y) on the X root window, the primary first. Wine puts the primary's corner at
    (0, 0): a screen point (x, y) is the root pixel (x + dx, y + dy), with (dx, dy) the
    primary's place on the root."""

    def __init__(self, layout):
        self.layout = layout
        _, _, self.dx, self.dy = layout[0]

    def rects(self):
        """Each monitor as (left, top, right, bottom) in screen coordinates."""
        return [(x - self.dx, y - self.dy, x - self.dx + w, y - self.dy + h) for w, h, x, y in self.layout]

    def root(self, x, y):
        """The root pixel of the screen point (x, y): where xdotool moves the pointer."""
        return x + self.dx, y + self.dy

    def root_box(self, box):
        left, top = self.root(box[0], box[1])
        return left, top, left + box[2] - box[0], top + box[3] - box[1]


def _display_from(state, name, command, env=None):
    """Starts an X server that tells its display number through -displayfd (a file, read once
    written); returns the display (":N")."""
    fd_path = os.path.join(state, f"{name}.fd")
    with open(fd_path, "w") as fd_file, open(os.path.join(state, f"{name}.log"), "w") as log:
        proc = subprocess.Popen([*command, "-displayfd", str(fd_file.fileno())], pass_fds=[fd_file.fileno()],
                                stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, env=env)
    with open(os.path.join(state, f"{name}.pid"), "w") as f:
        f.write(str(proc.pid))

    def told():
        with open(fd_path) as f:
            number = f.read().strip()
        return number if number and proc.poll() is None else None
    return ":" + wait_until(told, f"the display of {name}", 30, 0.1)


def _stop_pid(state, name):
    path = os.path.join(state, f"{name}.pid")
    if os.path.exists(path):
        with open(path) as f:
            pid = int(f.read())
        try:
            os.kill(pid, 15)
        except ProcessLookupError:
            pass
        os.remove(path)


def _prefix_without_desktop(base, prefix):
    """A linked copy of the prefix `base` (its registry a real copy) in which programs get no
    virtual desktop and Wine reads the monitors from Xinerama, not from XRandR."""
    shutil.rmtree(prefix, ignore_errors=True)
    # The base's wine server may be saving its registry meanwhile, through reg*.tmp files that
    # vanish as they are renamed: they are left out of the copy.
    shutil.copytree(base, prefix, symlinks=True, copy_function=os.link,
                    ignore=shutil.ignore_patterns("reg*.tmp"))
    for name in os.listdir(base):
        if name.endswith(".reg"):
            os.remove(os.path.join(prefix, name))
            shutil.copy(os.path.join(base, name), prefix)
    user = os.path.join(prefix, "user.reg")
    with open(user, encoding="utf-8", errors="surrogateescape") as f:
        lines = f.read().split("\n")
    section = None
    kept = []
    for line in lines:
        if line.startswith("["):
            section = line.split("]")[0] + "]"
        if section == "[Software\\\\Wine\\\\Explorer]" and line.startswith('"Desktop"='):
            continue
        kept.append(line)
    kept += ["[Software\\\\Wine\\\\X11 Driver]", '"UseXRandR"="N"', ""]
    with open(user, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write("\n".join(kept))


def start_two_monitors(state, layout):
    """Starts a screen of several monitors and a Wine prefix for it, and puts its DISPLAY and
    prefix into this process's environment; returns (Monitors, stop). An Xvfb holds a Xephyr
    whose screens, placed on its root by `layout` ((width, height, x, y) each, the primary
    first), Xinerama joins into one display; Wine runs there without a virtual desktop. There
    is no window manager: keys reach Wine once one of its windows has been focused
    (focus_desktop uses FOCUS_WINDOW). Output goes to files; processes are stopped by pid."""
    os.makedirs(state, exist_ok=True)
    width = max(x + w for w, h, x, y in layout)
    height = max(y + h for w, h, x, y in layout)
    host = _display_from(state, "host", ["Xvfb", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp", "-ac"])
    screens = []
    for w, h, x, y in layout:
        # Each screen's window sits on the host where the screen sits on the root: where they
        # overlapped, the host would hand Xephyr pointer motion in the wrong screen's window.
        screens += ["-origin", f"{x},{y}", "-screen", f"{w}x{h}+{x}+{y}x24"]
    display = _display_from(state, "xephyr", ["Xephyr", *screens, "+xinerama", "-ac", "-nolisten", "tcp",
                                              "-no-host-grab"], env=dict(os.environ, DISPLAY=host))
    with open(os.path.join(state, "prefix.out"), "w") as out:
        subprocess.run([os.path.join(WINE_SCRIPTS, "wine-prefix")], check=True, stdout=out, stderr=out)
    base = wine_setting("WINEPREFIX")
    own = os.path.join(state, "prefix")
    _prefix_without_desktop(base, own)
    variable = prefix_variable()
    before = {name: os.environ.get(name) for name in ("DISPLAY", variable)}
    os.environ["DISPLAY"] = display
    os.environ[variable] = own
    wineserver = "/usr/lib/wine/wineserver64"
    env = dict(os.environ, WINEPREFIX=own)
    subprocess.run([wineserver, "-p"], check=True, env=env)
    # The first program that asks for the desktop window starts Wine's background processes
    # (the desktop process among them): with its output in a file, so that none of them holds
    # a later caller's pipe open.
    with open(os.path.join(state, "wine-start.out"), "w") as out:
        subprocess.run([WINE_RUN, WINTOOL, "windows"], check=True, stdout=out, stderr=out,
                       stdin=subprocess.DEVNULL, timeout=120)

    def stop():
        subprocess.run([wineserver, "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _stop_pid(state, "xephyr")
        _stop_pid(state, "host")
        shutil.rmtree(own, ignore_errors=True)
        _restore_environment(before)
    return Monitors(layout), stop


@contextlib.contextmanager
def larger_desktop(size, dpi=None):
    """Runs the block on a display and Wine desktop of its own of `size` ("WIDTHxHEIGHT",
    scripts/wine-desktop with SCV_DESKTOP_SIZE), for windows larger than the bench's screen;
    with `dpi`, a screen of that many dots per inch from the start, for the desktop's own
    programs too (the notification area). Stops them afterwards and puts the case's own
    desktop back."""
    variable = prefix_variable()
    names = ("DISPLAY", variable, "SCV_DESKTOP_SIZE", "SCV_DESKTOP_DPI")
    before = {name: os.environ.get(name) for name in names}
    # The new desktop's prefix is copied from the project's, not from the case's desktop.
    os.environ.pop(variable, None)
    os.environ["SCV_DESKTOP_SIZE"] = size
    os.environ.pop("SCV_DESKTOP_DPI", None)
    if dpi:
        os.environ["SCV_DESKTOP_DPI"] = str(dpi)
    state = tempfile.mkdtemp(prefix="scv-larger-desktop-")
    stop = start_desktop(state)
    try:
        yield
    finally:
        stop()
        shutil.rmtree(state, ignore_errors=True)
        _restore_environment(before)


def _restore_environment(before):
    """Puts back the variables of `before` (name: value, None for unset)."""
    for name, value in before.items():
        if value is None:
            os.environ.pop(name, None)
        else:
            os.environ[name] = value


def _ensure_display():
    if os.environ.get("DISPLAY"):
        return
    atexit.register(start_desktop(tempfile.mkdtemp(prefix="scv-desktop-")))


def start(program, *args, cwd=None, **popen):
    """Starts a Windows program in the desktop; returns the Popen of its Wine loader."""
    _ensure_display()
    return subprocess.Popen([WINE_RUN, program, *args], cwd=cwd, **popen)


def start_shown(program, *args, found, what, timeout=30):
    """Starts a Windows program and waits until `found()` returns its window; returns the Popen
    and the window. On a busy desktop a Wine process very rarely fails to start: it ends without
    a word, or (the 32-bit Wine under qemu) stays without a window. Either is told on standard
    error and the program started once more; a second failure is the case's."""
    for attempt in (1, 2):
        proc = start(program, *args)

        def shown():
            window = found()
            return window or ("ended" if proc.poll() is not None else None)
        try:
            window = wait_until(shown, what, timeout, 0.3)
        except TimeoutError:
            proc.kill()
            proc.wait()
            if attempt == 2:
                raise TimeoutError(f"{what}: not within {timeout} s of two starts of {program}")
            print(f"{program}: {what} not within {timeout} s, killed and started again",
                  file=sys.stderr)
            continue
        if window != "ended":
            return proc, window
        if attempt == 2:
            raise RuntimeError(f"{program} ended twice (last with {proc.returncode}) before {what} showed")
        print(f"{program} ended with {proc.returncode} before {what} showed; started again",
              file=sys.stderr)


def wintool(*args, check=True):
    """Runs wintool; with check, a failure is tried once more before it is raised: on a busy
    desktop a Wine process very rarely fails to start, exiting 1 without a word."""
    _ensure_display()
    for attempt in (1, 2):
        done = subprocess.run([WINE_RUN, WINTOOL, *args], capture_output=True, timeout=60)
        if not check or done.returncode == 0:
            break
        print(f"wintool {' '.join(args)} failed: {done.returncode} {done.stderr!r}", file=sys.stderr)
        if attempt == 2:
            raise RuntimeError(f"wintool {' '.join(args)} failed twice")
    return done.returncode, done.stdout.decode("utf-8", "replace")


# Hooked into the program's own process, so of the build under test.
RESOURCE_PROBE = os.path.join(BINARY_DIR, "tests", "wine", "resource_probe.exe")


def resources(hwnd):
    """The GDI objects and kernel handles of the window's process, counted by resource_probe."""
    _ensure_display()
    done = subprocess.run([WINE_RUN, RESOURCE_PROBE, hwnd], capture_output=True, timeout=120)
    if done.returncode != 0:
        raise RuntimeError(f"resource_probe {hwnd} failed: {done.returncode} {done.stderr!r}")
    return tuple(int(v) for v in done.stdout.split())


def find_window(title, cls=None):
    """The first top-level window with this title (or "-" and a class), or None."""
    code, out = wintool("find", title, *([cls] if cls else []), check=False)
    if code != 0 or not out.strip():
        return None
    f = out.split()
    return Window(f[0], int(f[1]), *map(int, f[2:6]), f[6] == "1")


def wait_window(title, cls=None, timeout=30, visible=True):
    def shown():
        w = find_window(title, cls)
        return w if w and (w.visible or not visible) else None
    return wait_until(shown, f"a window titled {title!r}", timeout, 0.3)


def top_windows():
    """Every top-level window in z-order as (Window, class, title)."""
    _, out = wintool("windows")
    result = []
    for line in out.splitlines():
        head, _, title = line.partition("\t")
        f = head.split()
        if len(f) < 8:
            continue
        result.append((Window(f[0], int(f[1]), *map(int, f[3:7]), f[7] == "1"), f[2], title))
    return result


def top_window(title=None, cls=None, visible=True):
    """The first top-level window with this title and/or class (titles may be Chinese), or None."""
    for window, window_class, window_title in top_windows():
        if (title is None or window_title == title) and (cls is None or window_class == cls) \
                and (window.visible or not visible):
            return window
    return None


def wait_top(title=None, cls=None, visible=True, timeout=30):
    return wait_until(lambda: top_window(title, cls, visible),
                      f"a window {title!r} of class {cls!r}", timeout, 0.3)


def wait_gone(title, cls=None, timeout=30):
    """Waits until no top-level window has this title (or "-" and a class)."""
    wait_until(lambda: not find_window(title, cls), f"the window {title!r} {cls or ''} to go", timeout)


def _ends_with(tail):
    """A check that a file ends with `tail`, reading only its end."""
    def check(f):
        size = f.seek(0, os.SEEK_END)
        if size < len(tail):
            return False
        f.seek(size - len(tail))
        return f.read(len(tail)) == tail
    return check


def _bmp_whole(f):
    head = f.read(6)
    return len(head) == 6 and int.from_bytes(head[2:6], "little") == f.seek(0, os.SEEK_END) > 14


def _tiff_whole(f):
    """The first directory and every strip it names lie within the file."""
    data = f.read()
    if len(data) < 8 or data[:2] not in (b"II", b"MM"):
        return False
    order = "little" if data[:2] == b"II" else "big"

    def number(at, size):
        return int.from_bytes(data[at:at + size], order)
    ifd = number(4, 4)
    if ifd + 2 > len(data):
        return False
    count = number(ifd, 2)
    if ifd + 2 + 12 * count + 4 > len(data):
        return False
    sizes = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8, 6: 1, 7: 1, 8: 2, 9: 4, 10: 8, 11: 4, 12: 8}
    values = {}
    for entry in range(ifd + 2, ifd + 2 + 12 * count, 12):
        tag, size, n = number(entry, 2), sizes.get(number(entry + 2, 2), 1), number(entry + 4, 4)
        at = entry + 8 if n * size <= 4 else number(entry + 8, 4)
        if at + n * size > len(data):
            return False
        if tag in (273, 279):
            values[tag] = [number(at + i * size, size) for i in range(n)]
    offsets, counts = values.get(273, []), values.get(279, [])
    return bool(offsets) and len(offsets) == len(counts) and \
        all(o + c <= len(data) for o, c in zip(offsets, counts))


# How a picture file that Scrivel has finished writing ends, by extension.
_PICTURE_WHOLE = {
    ".png": _ends_with(b"IEND\xaeB`\x82"),
    ".jpg": _ends_with(b"\xff\xd9"),
    ".gif": _ends_with(b"\x3b"),
    ".bmp": _bmp_whole,
    ".tif": _tiff_whole,
}


def picture_complete(path):
    """True once a picture file holds its whole format: a PNG up to its IEND chunk, a JPEG up to
    its end marker, a GIF up to its trailer, a BMP as long as its header says, a TIFF whose
    strips all lie within it. A writer slowed down (the 32-bit programs under qemu on a loaded
    machine) can pause between its writes for longer than any settling time."""
    whole = _PICTURE_WHOLE[os.path.splitext(path)[1].lower()]
    try:
        with open(path, "rb") as f:
            return whole(f)
    except OSError:
        return False


def wait_file(path, timeout=30):
    """Waits until the file exists and its size has settled, and a picture until it is whole;
    returns the path."""
    sizes = []
    picture = os.path.splitext(path)[1].lower() in _PICTURE_WHOLE

    def settled():
        sizes.append(os.path.getsize(path) if os.path.exists(path) else -1)
        return (len(sizes) > 1 and sizes[-1] > 0 and sizes[-1] == sizes[-2]
                and (not picture or picture_complete(path)))
    wait_until(settled, f"{os.path.basename(path)} written", timeout, 0.3)
    return path


def foreground():
    """(HWND, class) of the foreground window; HWND "0" when there is none."""
    f = wintool("foreground")[1].split()
    return f[0], f[1]


def wait_foreground(hwnd, timeout=20):
    wait_until(lambda: foreground()[0] == hwnd, f"window {hwnd} in the foreground", timeout)


def activate(window, timeout=20):
    """A click on the window's title bar, then waits until Wine has it in the foreground: keys
    typed after that reach it."""
    focus_desktop()
    click((window.left + window.right) // 2, window.top + 10)
    wait_foreground(window.hwnd, timeout)


def deactivate(timeout=20):
    """A click on an empty corner of the desktop, then waits until no program window is in
    the foreground: a capture then leaves every title bar as it was."""
    focus_desktop()
    click(1000, 740)
    wait_until(lambda: foreground()[1] in ("0", "#32769"), "the desktop in the foreground", timeout)


def display_at_rest(name, timeout=30):
    """Screenshots until two in a row are the same (the late paints of a window that has just
    opened are done); returns the last one's path."""
    from PIL import Image, ImageChops
    shots = []

    def same():
        with Image.open(screenshot(name)) as shot:
            shots.append(shot.convert("RGB"))
        return len(shots) > 1 and ImageChops.difference(shots[-2], shots[-1]).getbbox() is None
    wait_until(same, "a display at rest", timeout, 0.3)
    return _shot_path(name)


def children(hwnd):
    _, out = wintool("children", hwnd)
    result = []
    for line in out.splitlines():
        head, _, text = line.partition("\t")
        f = head.split()
        result.append(Control(f[0], int(f[1]), f[2], *map(int, f[3:7]), f[7] == "1", f[8] == "1", text))
    return result


def control(hwnd, control_id):
    for c in children(hwnd):
        if c.id == control_id:
            return c
    raise KeyError(f"no control {control_id} in {hwnd}")


def text(hwnd):
    return wintool("text", hwnd)[1]


def close(hwnd):
    wintool("close", hwnd)


def xdotool(*args):
    """Runs xdotool with these commands. Its "mousemove --sync X Y" waits for the pointer to
    leave where it stood, 15 s in vain when it already stood at X, Y: such a move is left out."""
    rest = list(args)
    while rest:
        if rest[:2] == ["mousemove", "--sync"]:
            if pointer() != (int(rest[2]), int(rest[3])):
                _xdotool(rest[:4])
            rest = rest[4:]
            continue
        cut = next((i for i in range(1, len(rest)) if rest[i:i + 2] == ["mousemove", "--sync"]), len(rest))
        _xdotool(rest[:cut])
        rest = rest[cut:]


def _xdotool(args):
    subprocess.run(["xdotool", *args], check=True, capture_output=True, timeout=30)


def pointer():
    """Where the X pointer stands, as (x, y) on the display."""
    out = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True, text=True,
                         check=True, timeout=30).stdout
    where = dict(line.split("=", 1) for line in out.split())
    return int(where["X"]), int(where["Y"])


# The X window name focus_desktop looks for: the Wine desktop's, or, on a bench without one,
# the name of a Wine window the test keeps open.
FOCUS_WINDOW = "Wine desktop"


def focus_desktop():
    """Wine sees keys (and hot keys) only while one of its X windows has the focus."""
    out = subprocess.run(["xdotool", "search", "--name", FOCUS_WINDOW], capture_output=True,
                         text=True).stdout.split()
    if not out:
        raise RuntimeError(f"the window {FOCUS_WINDOW!r} is not there")
    xdotool("windowfocus", "--sync", out[0])
    return out[0]


def key(*keys):
    focus_desktop()
    xdotool("key", "--delay", "60", *keys)


def type_text(s):
    focus_desktop()
    xdotool("type", "--delay", "40", s)


def type_into(window, s, timeout=20):
    """Types s into the edit control that has the focus in window (a Window), a dialog that
    has just opened. Keys typed before it has the focus reach the window behind it (where
    letters may be mnemonics of its buttons), and when the desktop's X window takes the focus
    back Wine may deactivate the dialog: so the desktop is focused first, the dialog activated
    by a click on its title bar, and the keys typed once Wine reports it in the foreground with
    an edit control focused."""
    focus_desktop()
    click((window.left + window.right) // 2, window.top + 10)

    def ready():
        code, out = wintool("focus", window.hwnd, check=False)
        f = out.split()
        return code == 0 and len(f) == 4 and f[0] == f[1] == window.hwnd and f[3] == "Edit"
    wait_until(ready, f"window {window.hwnd} in the foreground with an edit focused", timeout)
    type_text(s)


def click(x, y, button=1):
    xdotool("mousemove", "--sync", str(x), str(y))
    xdotool("click", str(button))


def drag(x1, y1, x2, y2):
    xdotool("mousemove", "--sync", str(x1), str(y1), "mousedown", "1")
    xdotool("mousemove", "--sync", str((x1 + x2) // 2), str((y1 + y2) // 2))
    xdotool("mousemove", "--sync", str(x2), str(y2), "mouseup", "1")


def find_pixels(shot, ink, box):
    """The top-left corner of the first place within `box` (left, top, right, bottom) of the
    screenshot (an RGB image) where every (dx, dy, colour) of `ink` is found, or None."""
    pixels = shot.load()
    width = max(dx for dx, dy, c in ink) + 1
    height = max(dy for dx, dy, c in ink) + 1
    left, top, right, bottom = box
    for y in range(top, bottom - height + 1):
        for x in range(left, right - width + 1):
            if all(pixels[x + dx, y + dy] == c for dx, dy, c in ink):
                return x, y
    return None


def find_icon(shot_path, icon_file, size, box):
    """Where the image of `size` pixels of the icon file is on the screenshot within `box`, its
    opaque pixels exactly as the file holds them; None when it is not."""
    from PIL import Image
    with Image.open(icon_file) as ico:
        image = ico.ico.getimage((size, size)).convert("RGBA")
    ink = [(i % size, i // size, (r, g, b)) for i, (r, g, b, a) in enumerate(image.getdata()) if a == 255]
    with Image.open(shot_path) as shot:
        return find_pixels(shot.convert("RGB"), ink, box)


def _shot_path(name):
    """Where a case's screenshot of that name goes: a folder of the case's own, since cases on
    other desktops take shots of the same names at the same time."""
    folder = os.path.join(SCREENSHOTS, _script_name())
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, name)


def _write_screenshot(path):
    subprocess.run(["import", "-window", "root", path], check=True, timeout=30)
    return path


def screenshot(name):
    """Writes a PNG of the whole display under the build folder and returns its path."""
    return _write_screenshot(_shot_path(name))


def wait_exit(proc, timeout=20):
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        raise


class Failure(Exception):
    """A test's own finding (as opposed to a fault of the bench)."""


def fail(message):
    """Ends the case with a finding; the display at this moment is kept for the log's reader."""
    _leave_evidence(f"{_script_name()}-failure.png")
    raise Failure(message)


def check(condition, message):
    if not condition:
        fail(message)


def no_desktop(case):
    """Marks a case that needs neither the desktop nor the keyboard: it may run beside others."""
    case.no_desktop = True
    return case


def run_case(cases, usage):
    """Runs the case the command line names (the script's one argument) and prints "ok"; prints
    the usage and exits with 2 when it names none of `cases`. A finding prints "FAIL: ..." and
    exits 1; any other error is raised after the display is kept.
    With --list it prints the cases instead, one a line, "NAME" or "NAME no-desktop": the
    table is the one list of a suite's cases, which the build registers as tests."""
    if sys.argv[1:] == ["--list"]:
        for name, case in cases.items():
            print(name + (" no-desktop" if getattr(case, "no_desktop", False) else ""))
        return
    if len(sys.argv) != 2 or sys.argv[1] not in cases:
        print(usage)
        sys.exit(2)
    case = cases[sys.argv[1]]
    if not getattr(case, "no_desktop", False):
        _take_desktop()
    # Resources cases share beyond the desktop (the machine's cups-pdf settings), one holder
    # at a time on the whole machine.
    for share in filter(None, os.environ.get("SCV_SHARES", "").split(",")):
        _hold("share-" + share)
    try:
        case()
    except Failure as failure:
        print("FAIL:", failure)
        sys.exit(1)
    except Exception:
        _leave_evidence(f"{_script_name()}-error.png")
        raise
    print("ok")


def _script_name():
    """SCRIPT-CASE, or SCRIPT alone for a script run without a case (a benchmark)."""
    return "-".join([os.path.splitext(os.path.basename(sys.argv[0]))[0], *sys.argv[1:2]])


def _leave_evidence(shot_name):
    try:
        _, out = wintool("windows", check=False)
        print("visible windows:")
        for line in out.splitlines():
            head = line.split("\t")[0].split()
            if len(head) >= 8 and head[7] == "1":
                print("  ", line)
        os.makedirs(SCREENSHOTS, exist_ok=True)
        print("display:", _write_screenshot(os.path.join(SCREENSHOTS, shot_name)))
    except Exception as error:  # the evidence must never hide the failure itself
        print("no evidence kept:", error)

"""The release of the shipped 32-bit build: the portable zip and the per-user installer, the
installer run silently under the 32-bit Wine, the installed programs used, upgraded over and
removed again.   usage: release_test.py CASE

Runs with SCV_BINARY_DIR the win32 build (its release/ folder made by packaging/), and for the
installer case SCV_WINE_SCRIPTS scripts/wine32 and SCV_WINTOOL the win64 build's wintool.
"""
import hashlib
import os
import pwd
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "wine"))
sys.path.insert(0, os.path.join(HERE, "..", "capture"))
sys.path.insert(0, os.path.join(HERE, "..", "lister_app"))
import bench  # noqa: E402
import scrivel_bench  # noqa: E402
from scrivel_bench import BASE_OPTIONS, same_pixels, screenshot, wait_overlay_gone  # noqa: E402
from treevox_gui_test import (  # noqa: E402
    App, IDOK, PASV, SAVE_SITE, SITE_NAME, connect_to, read_ini)

check = bench.check
with open(os.path.join(bench.SOURCE_DIR, "VERSION")) as version_file:
    VERSION = version_file.readline().strip()
RELEASE = os.path.join(bench.BINARY_DIR, "release")
FOLDER = f"ScrivelTreevox-{VERSION}"
ZIP = os.path.join(RELEASE, f"{FOLDER}-win32.zip")
SETUP = os.path.join(RELEASE, f"{FOLDER}-setup.exe")
BIN = os.path.join(bench.BINARY_DIR, "bin")
WITH_VERSION = ("Scrivel.exe", "Treevox.exe", "Scrivel.dll")

# Where the installer puts things for the prefix's user, as Windows paths.
INSTALL_DIR = r"C:\users\{user}\AppData\Local\Programs\Scrivel Treevox"
MENU_DIR = r"C:\users\{user}\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Scrivel Treevox"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\ScrivelTreevox"
SHORTCUTS = {"Scrivel Pro.lnk": "Scrivel.exe", "Treevox.lnk": "Treevox.exe"}


def release_made():
    for path in (ZIP, SETUP):
        check(os.path.exists(path), f"{path} was not made: the win32 build makes it with makensis "
              "(Debian's nsis, which scripts/setup installs)")


def pe_versions(path):
    """(the fixed file version as "a.b.c.d", the FileVersion text) of a PE file's version
    resource."""
    with open(path, "rb") as f:
        data = f.read()
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    check(at >= 0, f"{os.path.basename(path)}: no version resource")
    ms, ls = struct.unpack_from("<II", data, at + 8)
    fixed = f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    key = "FileVersion\0".encode("utf-16-le")
    at = data.find(key, at)
    check(at >= 0, f"{os.path.basename(path)}: no FileVersion text")
    at += len(key)
    at += (4 - at % 4) % 4  # the value starts on a 32-bit boundary
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return fixed, data[at:end].decode("utf-16-le")


@bench.no_desktop
def version_and_contents():
    """One version throughout: the shipped files' version resources, the installer's, the
    names of both artefacts; SHA256SUMS holds both; the zip holds exactly the shipped files."""
    release_made()
    check(re.fullmatch(r"\d+\.\d+\.\d+", VERSION), f"VERSION {VERSION!r} is not N.N.N")
    for name in WITH_VERSION:
        found = pe_versions(os.path.join(BIN, name))
        check(found == (VERSION + ".0", VERSION), f"{name}: version {found}, expected {VERSION}")
    found = pe_versions(SETUP)
    check(found == (VERSION + ".0", VERSION), f"the installer's version {found}")

    with open(os.path.join(RELEASE, "SHA256SUMS")) as f:
        sums = dict(reversed(line.split()) for line in f if line.strip())
    check(set(sums) == {os.path.basename(ZIP), os.path.basename(SETUP)}, f"SHA256SUMS names {sums}")
    for name, digest in sums.items():
        with open(os.path.join(RELEASE, name), "rb") as f:
            check(hashlib.sha256(f.read()).hexdigest() == digest, f"{name}: wrong SHA-256 sum")

    with zipfile.ZipFile(ZIP) as z:
        names = sorted(n for n in z.namelist() if not n.endswith("/"))
        shipped = sorted(f"{FOLDER}/{n}" for n in shipped_names())
        check(names == shipped, f"the zip holds {names}, expected {shipped}")
        for name in shipped_names():
            source = os.path.join(bench.SOURCE_DIR, "packaging", name) if name == "ReadMe.txt" \
                else os.path.join(BIN, name)
            with open(source, "rb") as f:
                check(z.read(f"{FOLDER}/{name}") == f.read(), f"{name} in the zip differs from {source}")
        readme = z.read(f"{FOLDER}/ReadMe.txt")
        check(readme.startswith(b"\xef\xbb\xbf") and b"\r\n" in readme and b"\n\n" not in readme,
              "ReadMe.txt is not UTF-8 with a byte-order mark and CR LF lines")
        text = readme.decode("utf-8-sig")
        for words in ("卸载", "Removing", "/REMOVESETTINGS", "%LOCALAPPDATA%"):
            check(words in text, f"ReadMe.txt does not mention {words!r}")


def shipped_names():
    """The shipped files as packaging/CMakeLists.txt lists them."""
    with open(os.path.join(bench.SOURCE_DIR, "packaging", "CMakeLists.txt")) as f:
        listed = re.search(r"set\(shipped ([^)]*)\)", f.read()).group(1)
    return listed.split()


# --- the installer under the 32-bit Wine -------------------------------------------------------

def run(*args, timeout=300):
    done = subprocess.run([bench.WINE_RUN, *args], capture_output=True, timeout=timeout)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def unix_path(windows_path):
    """The file of the prefix a C: path names."""
    prefix = os.environ.get("SCV_WINE32PREFIX") or os.environ["WINEPREFIX"]
    return os.path.join(prefix, "drive_c", *windows_path[3:].split("\\"))


def registry(key):
    """The values of a registry key as {name: text}, or None when there is no such key."""
    code, out = run("reg", "query", key)
    if code != 0:
        return None
    values = {}
    for line in out.splitlines():
        m = re.match(r"\s+(\S.*?)\s{4}(REG_\w+)\s{4}(.*)$", line)
        if m:
            values[m.group(1)] = m.group(3).strip()
    return values


def older_installer(work):
    """An installer of the same files with an older version, made the way the build makes the
    current one: what the user had before an upgrade."""
    older = "0.9.0"
    path = os.path.join(work, f"ScrivelTreevox-{older}-setup.exe")
    subprocess.run(["makensis", "-V1", "-INPUTCHARSET", "UTF8", f"-DVERSION={older}",
                    f"-DVERSION4={older}.0", f"-DOUTFILE={path}",
                    f"-DSHIPPED={os.path.join(RELEASE, 'shipped_files.nsh')}",
                    os.path.join(bench.SOURCE_DIR, "packaging", "ScrivelTreevox.nsi")],
                   check=True, capture_output=True, timeout=300)
    return older, path


class Installed:
    """The installation in the bench's prefix."""

    def __init__(self):
        user = pwd.getpwuid(os.getuid()).pw_name  # Wine names the profile after the Unix user
        self.dir = INSTALL_DIR.format(user=user)
        self.folder = unix_path(self.dir)
        self.menu = unix_path(MENU_DIR.format(user=user))
        self.uninstaller = os.path.join(self.folder, "uninstall.exe")

    def install(self, setup):
        code, out = run(setup, "/S", timeout=600)
        check(code == 0, f"{os.path.basename(setup)} /S ended with {code}: {out}")
        entry = registry(UNINSTALL_KEY)
        check(entry is not None, "no entry in Apps and features")
        return entry

    def uninstall(self, *options):
        """Runs the uninstaller as Apps and features does: it copies itself away, starts the
        copy and returns; done when the entry is gone and the folder is (or only the settings
        are) left."""
        code, out = run(self.uninstaller, "/S", *options)
        check(code == 0, f"uninstall.exe /S ended with {code}: {out}")
        bench.wait_until(lambda: not os.path.exists(self.uninstaller) and not os.path.exists(self.menu)
                         and registry(UNINSTALL_KEY) is None, "the uninstallation", 120, 1)

    def program_files(self):
        return sorted(n for n in os.listdir(self.folder) if not n.lower().endswith(".ini"))


def start_scrivel(installed, shots, **options):
    """Scrivel.exe of the installed folder, started hidden, with Scrivel.ini beside it forcing
    the options (saved into `shots`)."""
    scrivel = scrivel_bench.Scrivel.__new__(scrivel_bench.Scrivel)
    scrivel.folder, scrivel.shots, scrivel.force = installed.folder, shots, 2
    scrivel.options = dict(BASE_OPTIONS, SavePath=scrivel_bench.windows_path(os.path.join(shots, "screen.png")))
    scrivel.set_options(**options)
    scrivel.start("-m")
    return scrivel


def save_site(installed, name):
    """Treevox.exe of the installed folder saves the dialog's values as site `name`; returns
    the INI file's values of it."""
    app = App.__new__(App)
    app.folder, app.ini = installed.folder, os.path.join(installed.folder, "Treevox.ini")
    app.proc, app.dialog = bench.start_shown(
        os.path.join(installed.folder, "Treevox.exe"), found=lambda: app._own_window("Treevox"),
        what="the main dialog", timeout=60)
    bench.activate(app.dialog)
    try:
        connect_to(app, 2121, path="/pub", user="bob", password="pw")
        app.set_check(PASV, False)
        app.click(SAVE_SITE)
        manager = app.wait_popup("站点管理")
        app.set_text(SITE_NAME, name, manager.hwnd)
        app.click(IDOK, manager.hwnd)
        bench.wait_until(lambda: not app.owned() and app.idle() and os.path.exists(app.ini),
                         "the site saved into the INI file", 30)
        return dict(read_ini(app)[name])
    finally:
        bench.close(app.dialog.hwnd)
        code = bench.wait_exit(app.proc, 60)
        check(code == 0, f"Treevox ended with {code}")


def scrivel_ended(scrivel, what):
    """The installer or uninstaller asked the running Scrivel to exit: its process ends by
    itself, cleanly."""
    code = bench.wait_exit(scrivel.proc, 60)
    check(code == 0, f"{what}: Scrivel ended with {code}")


def install_use_upgrade_remove():
    """An older version installed, Treevox saving a site beside it; the current installer over
    it stops the running Scrivel and keeps the site; the installed files equal the zip's, the
    shortcuts and the entry in Apps and features are there; the installed Scrivel captures the
    screen by Print Screen into a PNG; removing stops Scrivel again and leaves no program file,
    shortcut or entry but keeps the settings, unless asked to remove them too."""
    release_made()
    installed = Installed()
    check(not os.path.exists(installed.folder), f"{installed.folder} is there before the test")
    work = tempfile.mkdtemp(prefix="scv-release-")
    shots = os.path.join(work, "shots")
    os.makedirs(shots)
    scrivel = None
    try:
        older, older_setup = older_installer(work)
        entry = installed.install(older_setup)
        check(entry.get("DisplayVersion") == older, f"the older entry {entry}")
        site = save_site(installed, "home")
        check(site.get("ftphost") == "127.0.0.1" and site.get("ftppasv") == "0", f"saved site {site}")
        scrivel = start_scrivel(installed, shots)

        # The upgrade.
        entry = installed.install(SETUP)
        scrivel_ended(scrivel, "the upgrade")
        expected = {"DisplayName": "Scrivel Pro & Treevox", "DisplayVersion": VERSION,
                    "Publisher": "Orvanta", "InstallLocation": installed.dir,
                    "UninstallString": f'"{installed.dir}\\uninstall.exe"'}
        check({k: entry.get(k) for k in expected} == expected, f"the entry {entry}")
        check(int(entry.get("EstimatedSize", "0"), 0) >= 1024, f"the size in the entry {entry}")
        check(installed.program_files() == sorted(shipped_names() + ["uninstall.exe"]),
              f"installed {installed.program_files()}")
        with zipfile.ZipFile(ZIP) as z:
            for name in shipped_names():
                with open(os.path.join(installed.folder, name), "rb") as f:
                    check(f.read() == z.read(f"{FOLDER}/{name}"), f"the installed {name} is not the zip's")
        for link, target in SHORTCUTS.items():
            path = os.path.join(installed.menu, link)
            check(os.path.exists(path), f"no shortcut {link}")
            with open(path, "rb") as f:
                check(f"{installed.dir}\\{target}".encode() in f.read(), f"{link} does not lead to {target}")
        with open(os.path.join(installed.folder, "Treevox.ini"), encoding="gbk") as f:
            check("[home]" in f.read(), "the upgrade lost the saved site")

        # The installed Scrivel at work.
        scrivel = start_scrivel(installed, shots, CaptureMode=2, DefaultAction=5)
        bench.deactivate()
        bench.key("Print")
        bench.wait_file(scrivel.shot("screen0001.png"))
        wait_overlay_gone()
        same_pixels(scrivel.shot("screen0001.png"), screenshot("release_capture.png"), "the capture")

        # Removing, Scrivel running: the settings stay.
        check(registry(scrivel_bench.SETTINGS_KEY) is not None, "Scrivel stored no settings")
        installed.uninstall()
        scrivel_ended(scrivel, "the removal")
        scrivel = None
        left = sorted(os.listdir(installed.folder))
        check(left == ["Scrivel.ini", "Treevox.ini"], f"left in the folder: {left}")
        check(registry(scrivel_bench.SETTINGS_KEY) is not None, "the removal took Scrivel's settings")

        # Installed again, the site is still there; removed with the settings, nothing is left.
        installed.install(SETUP)
        with open(os.path.join(installed.folder, "Treevox.ini"), encoding="gbk") as f:
            check("[home]" in f.read(), "the second installation lost the saved site")
        installed.uninstall("/REMOVESETTINGS")
        bench.wait_until(lambda: not os.path.exists(installed.folder), "the folder removed", 60, 1)
        check(registry(scrivel_bench.SETTINGS_KEY) is None, "Scrivel's settings are still there")
    finally:
        if scrivel is not None and scrivel.proc.poll() is None:
            scrivel.stop()
        if os.path.exists(installed.uninstaller):  # a failed case leaves the prefix as it found it
            run(installed.uninstaller, "/S", "/REMOVESETTINGS")
            bench.wait_until(lambda: not os.path.exists(installed.uninstaller), "the clean-up", 120, 1)
        shutil.rmtree(installed.folder, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)


# --- scripts/run without a display ---------------------------------------------------------

def run_without_display():
    """The demonstration scripts/run shows without a display: Treevox's report of the served
    tree, Scrivel's capture of the screen by Print Screen, and a screenshot with both windows."""
    import run_demo
    from PIL import Image
    out = tempfile.mkdtemp(prefix="scv-run-")
    try:
        made = run_demo.demo(out)
        check(made["closing message"].startswith("226"), f"the listing ended with {made['closing message']!r}")
        with open(made["report"], "rb") as f:
            report = f.read()
        for name in (b"readme.txt", "报告.txt".encode("gbk"), b"manual.pdf", b"v1.zip"):
            check(name in report, f"{name!r} is not in Treevox's report {report!r}")
        for what in ("capture", "screenshot"):
            with Image.open(made[what]) as picture:
                check(picture.format == "PNG" and picture.size == (1024, 768),
                      f"the {what}: {picture.format} {picture.size}")
        check("Treevox" in made["windows"] and "Scrivel Pro" in made["windows"],
              f"the screenshot shows {made['windows']}")
    finally:
        shutil.rmtree(out, ignore_errors=True)


CASES = {f.__name__: f for f in (version_and_contents, install_use_upgrade_remove,
                                  run_without_display)}

if __name__ == "__main__":
    bench.run_case(CASES, __doc__)

#!/usr/bin/python3
"""Runs the FTP engine's real-server tests between a vsftpd and a pyftpdlib server.

Usage: real_servers.py [--emulator PROGRAM] TEST_EXECUTABLE [gtest arguments...]

Generates a small tree, serves it with vsftpd (anonymous and, when run as root, a local
user) and with pyftpdlib on free loopback ports, fetches with Python's ftplib the listing
text each server sends for every LIST the engine will send, then runs the test executable
(through the emulator, for the Windows build under Wine) with the servers' ports, their
command logs and the expected texts in its environment. Stops the servers at the end.
"""
import ftplib
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

LOCAL_USER = "scvftp"
LOCAL_PASSWORD = "scv-Listing-7"

# Folders and files of the served tree: asymmetric names, cases and sizes.
TREE_FOLDERS = ["docs", "docs/guide", "Zeta", "Zeta/inner", "a b", "empty"]
TREE_FILES = {
    "README": 120,
    "docs/guide.txt": 2048,
    "docs/guide/part1.md": 7,
    "docs/Alpha.txt": 333,
    "Zeta/z.bin": 4097,
    "Zeta/inner/deep file.txt": 1,
    "a b/c d.txt": 55,
}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, process, what):
    deadline = time.time() + 10
    while time.time() < deadline:
        if process.poll() is not None:
            sys.exit(f"real_servers: {what} ended at start ({process.returncode})")
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.05)
    sys.exit(f"real_servers: {what} does not answer on port {port}")


def make_tree(root):
    for folder in TREE_FOLDERS:
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    for name, size in TREE_FILES.items():
        with open(os.path.join(root, name), "wb") as out:
            out.write(bytes((i * 7 + 3) % 251 for i in range(size)))
    for folder, _, _ in os.walk(root):
        os.chmod(folder, 0o755)
    # Fixed times so that every listing of the run shows the same text.
    for folder, subfolders, files in os.walk(root):
        for name in subfolders + files:
            os.utime(os.path.join(folder, name), (1262304000, 1262304000))


def fold(name):
    """The tree's order: bytes compared unsigned with A-Z taken as a-z."""
    return bytes(b + 32 if 65 <= b <= 90 else b for b in name.encode("latin-1"))


def walk_order(root):
    """Folder paths in the engine's depth-first walk order, each ending in "/"."""
    order = []

    def visit(relative):
        full = os.path.join(root, relative)
        names = sorted(os.listdir(full), key=fold)
        for name in names:
            if os.path.isdir(os.path.join(full, name)):
                path = relative + name + "/"
                order.append("/" + path)
                visit(path)

    visit("")
    return order


def tree_description(root):
    lines = []

    def visit(relative):
        full = os.path.join(root, relative)
        for name in sorted(os.listdir(full), key=fold):
            path = relative + name
            if os.path.isdir(os.path.join(full, name)):
                lines.append(path + "/")
                visit(path + "/")
            else:
                lines.append(f"{path} {os.path.getsize(os.path.join(full, name))}")

    visit("")
    return lines


def fetch(port, user, password, command):
    ftp = ftplib.FTP()
    ftp.connect("127.0.0.1", port, timeout=10)
    ftp.login(user, password)
    chunks = []
    ftp.retrbinary(command, chunks.append)
    ftp.quit()
    return b"".join(chunks)


def save_expected(folder, port, user, password, commands):
    os.makedirs(folder, exist_ok=True)
    for command in commands:
        with open(os.path.join(folder, command.encode("latin-1").hex()), "wb") as out:
            out.write(fetch(port, user, password, command))


def ensure_local_user():
    if os.geteuid() != 0:
        return False
    if subprocess.run(["id", LOCAL_USER], capture_output=True).returncode != 0:
        subprocess.run(["useradd", "--create-home", "--shell", "/bin/sh", LOCAL_USER],
                       check=True)
    # vsftpd enters the user's home before its local_root.
    home = os.path.expanduser("~" + LOCAL_USER)
    if not os.path.isdir(home):
        os.makedirs(home)
        shutil.chown(home, LOCAL_USER)
    subprocess.run(["chpasswd"], input=f"{LOCAL_USER}:{LOCAL_PASSWORD}\n", text=True, check=True)
    return True


def main():
    args = sys.argv[1:]
    emulator = None
    if args[:1] == ["--emulator"]:
        emulator, args = args[1], args[2:]
    executable, test_args = args[0], args[1:]
    # Under Wine, Unix paths are reached through drive Z:.
    outside = (lambda path: "Z:" + path) if emulator else (lambda path: path)

    work = tempfile.mkdtemp(prefix="scv-ftp-")
    os.chmod(work, 0o755)
    root = os.path.join(work, "tree")
    make_tree(root)
    empty = os.path.join(work, "empty")
    os.makedirs(empty)
    os.chmod(empty, 0o555)
    processes = []
    try:
        local_user = ensure_local_user()
        vsftpd_port = free_port()
        vsftpd_log = os.path.join(work, "vsftpd.log")
        config = os.path.join(work, "vsftpd.conf")
        with open(config, "w") as out:
            out.write("\n".join([
                "listen=YES", "listen_ipv6=NO", "listen_address=127.0.0.1",
                f"listen_port={vsftpd_port}", "background=NO",
                "anonymous_enable=YES", f"anon_root={root}", "no_anon_password=YES",
                f"local_enable={'YES' if local_user else 'NO'}", f"local_root={root}",
                "chroot_local_user=YES", "write_enable=NO", "pam_service_name=vsftpd",
                "pasv_enable=YES", "port_enable=YES", "connect_from_port_20=NO",
                "ls_recurse_enable=YES", "seccomp_sandbox=NO", "use_localtime=NO",
                f"secure_chroot_dir={empty}", "dirmessage_enable=NO",
                "xferlog_enable=YES", "xferlog_std_format=NO", "log_ftp_protocol=YES",
                f"vsftpd_log_file={vsftpd_log}", "max_per_ip=0", "max_clients=0", ""]))
        vsftpd = subprocess.Popen(["/usr/sbin/vsftpd", config])
        processes.append(vsftpd)
        wait_for_port(vsftpd_port, vsftpd, "vsftpd")

        pyftpd_log = os.path.join(work, "pyftpd.log")
        port_file = os.path.join(work, "pyftpd.port")
        pyftpd = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "pyftpd_server.py"),
             root, port_file, pyftpd_log], stderr=subprocess.DEVNULL)
        processes.append(pyftpd)
        deadline = time.time() + 10
        while not os.path.exists(port_file) and time.time() < deadline:
            time.sleep(0.05)
        pyftpd_port = int(open(port_file).read())
        wait_for_port(pyftpd_port, pyftpd, "pyftpdlib")

        order = walk_order(root)
        expected = os.path.join(work, "expected")
        folder_commands = ["LIST -al /"] + ["LIST -al " + p for p in order]
        save_expected(os.path.join(expected, "vsftpd"), vsftpd_port, "anonymous", "guest",
                      folder_commands + ["LIST -alR /"])
        save_expected(os.path.join(expected, "pyftpd"), pyftpd_port, "anonymous", "guest",
                      ["LIST /"] + ["LIST " + p for p in order])
        with open(os.path.join(expected, "walk_order.txt"), "w") as out:
            out.write("".join(p + "\n" for p in order))
        with open(os.path.join(expected, "tree.txt"), "w") as out:
            out.write("".join(line + "\n" for line in tree_description(root)))
        open(pyftpd_log, "a").close()

        env = dict(os.environ)
        env.update({
            "SCV_FTP_EXPECTED": outside(expected),
            "SCV_VSFTPD_PORT": str(vsftpd_port),
            "SCV_VSFTPD_LOG": outside(vsftpd_log),
            "SCV_PYFTPD_PORT": str(pyftpd_port),
            "SCV_PYFTPD_LOG": outside(pyftpd_log),
        })
        if local_user:
            env["SCV_FTP_LOCAL_USER"] = LOCAL_USER
            env["SCV_FTP_LOCAL_PASSWORD"] = LOCAL_PASSWORD
        command = ([emulator] if emulator else []) + [executable] + test_args
        return subprocess.run(command, env=env).returncode
    finally:
        for process in processes:
            process.terminate()
        for process in processes:
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

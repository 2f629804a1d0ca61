#!/usr/bin/python3
"""Treevox's FTP listing against lftp and a bare floor, on vsftpd over loopback.

Usage (as root, after scripts/build native): /usr/bin/python3 bench/ftp_bench.py [RUNS]

Two generated trees are served by vsftpd (anonymous, ls_recurse_enable=YES):
- 2,000 folders (20 of 99 subfolders, two small files in each), listed folder by folder by
  the engine (passive, one PASV and one LIST -al per folder), by lftp's `find /` with its
  cache off, and by a floor: a few lines of ftplib code that send PASV and one LIST per
  folder and nothing else, from a folder list it already knows;
- 100,000 entries (100 folders of 999 files), listed by one recursive LIST -alR by the
  engine (with the parse of the listing file into the tree) and by lftp's `ls -alR`.
Each figure is the fastest of RUNS runs (default 5); ratios are ours / theirs.
"""
import ftplib
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENGINE = os.path.join(TOP, "build", "native", "bench", "ftp_list_bench")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_walk_tree(root):
    folders = []
    for i in range(20):
        top = f"top{i:02d}"
        folders.append("/" + top + "/")
        for j in range(99):
            path = os.path.join(root, top, f"Sub{j:02d}")
            os.makedirs(path)
            folders.append(f"/{top}/Sub{j:02d}/")
            for name in ("a.txt", "B.dat"):
                with open(os.path.join(path, name), "wb") as out:
                    out.write(b"x" * (i + j))
    return folders


def make_wide_tree(root):
    for i in range(100):
        path = os.path.join(root, f"dir{i:03d}")
        os.makedirs(path)
        for j in range(999):
            open(os.path.join(path, f"file{j:04d}.txt"), "wb").close()


def start_vsftpd(work, root):
    port = free_port()
    empty = os.path.join(work, "empty-" + os.path.basename(root))
    os.makedirs(empty)
    os.chmod(empty, 0o555)
    config = os.path.join(work, os.path.basename(root) + ".conf")
    with open(config, "w") as out:
        out.write("\n".join([
            "listen=YES", "listen_ipv6=NO", "listen_address=127.0.0.1", f"listen_port={port}",
            "background=NO", "anonymous_enable=YES", f"anon_root={root}",
            "no_anon_password=YES", "local_enable=NO", "write_enable=NO",
            "pasv_enable=YES", "ls_recurse_enable=YES", "seccomp_sandbox=NO",
            f"secure_chroot_dir={empty}", "dirmessage_enable=NO", "xferlog_enable=NO",
            "max_per_ip=0", "max_clients=0", ""]))
    process = subprocess.Popen(["/usr/sbin/vsftpd", config])
    deadline = time.time() + 10
    while time.time() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return process, port
        except OSError:
            time.sleep(0.05)
    sys.exit("ftp_bench: vsftpd does not answer")


def engine(port, mode):
    out = subprocess.run([ENGINE, str(port), mode, "1"], capture_output=True, text=True,
                         check=True).stdout.split()
    return float(out[0]), int(out[1])


def lftp(port, command):
    script = (f"set cache:enable no; set ftp:list-options ''; set ftp:passive-mode yes; "
              f"open -u anonymous,guest ftp://127.0.0.1:{port}; {command}")
    start = time.perf_counter()
    subprocess.run(["lftp", "-c", script], stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def floor(port, folders):
    start = time.perf_counter()
    ftp = ftplib.FTP()
    ftp.connect("127.0.0.1", port)
    ftp.login("anonymous", "guest")
    ftp.voidcmd("TYPE I")
    for path in ["/"] + folders:
        with ftp.transfercmd("LIST -al " + path) as data:
            while data.recv(65536):
                pass
        ftp.voidresp()
    ftp.quit()
    return time.perf_counter() - start


def fastest(runs, measure):
    return min(measure() for _ in range(runs))


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    if not os.path.exists(ENGINE):
        sys.exit("ftp_bench: build the native configuration first")
    work = tempfile.mkdtemp(prefix="scv-ftp-bench-")
    os.chmod(work, 0o755)
    processes = []
    try:
        walk_root = os.path.join(work, "walk")
        wide_root = os.path.join(work, "wide")
        folders = make_walk_tree(walk_root)
        make_wide_tree(wide_root)
        for folder, _, _ in list(os.walk(work)):
            os.chmod(folder, 0o755)
        walk_server, walk_port = start_vsftpd(work, walk_root)
        wide_server, wide_port = start_vsftpd(work, wide_root)
        processes += [walk_server, wide_server]

        ours_walk = fastest(runs, lambda: engine(walk_port, "walk")[0])
        lftp_walk = fastest(runs, lambda: lftp(walk_port, "find / > /dev/null"))
        floor_walk = fastest(runs, lambda: floor(walk_port, folders))
        ours_wide = fastest(runs, lambda: engine(wide_port, "recursive")[0])
        lftp_wide = fastest(runs, lambda: lftp(wide_port, "ls -alR / > /dev/null"))
        walk_entries = engine(walk_port, "walk")[1]
        wide_entries = engine(wide_port, "recursive")[1]

        count = len(folders)
        print(f"folder by folder, {count} folders ({walk_entries} entries), fastest of {runs}:")
        print(f"  treevox engine  {ours_walk:7.3f} s  {ours_walk / count * 1000:6.3f} ms/folder")
        print(f"  lftp find       {lftp_walk:7.3f} s  {lftp_walk / count * 1000:6.3f} ms/folder")
        print(f"  PASV+LIST floor {floor_walk:7.3f} s  {floor_walk / count * 1000:6.3f} ms/folder")
        print(f"  ratio ours/lftp  {ours_walk / lftp_walk:5.2f}  (target <= 1.00)")
        print(f"  ratio ours/floor {ours_walk / floor_walk:5.2f}  (target <= 1.25)")
        print(f"recursive LIST -alR, {wide_entries} entries, fastest of {runs}:")
        print(f"  treevox engine  {ours_wide:7.3f} s (with the parse into the tree)")
        print(f"  lftp ls -alR    {lftp_wide:7.3f} s")
        print(f"  ratio ours/lftp  {ours_wide / lftp_wide:5.2f}  (target <= 1.00)")
    finally:
        for process in processes:
            process.terminate()
            process.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

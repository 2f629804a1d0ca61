#!/usr/bin/python3
"""treevox over TLS against lftp over TLS, on vsftpd over loopback demanding TLS.

Usage (as root, after scripts/build native): /usr/bin/python3 bench/ftp_tls_bench.py [RUNS]

The 2,000-folder tree of ftp_bench.py is served by vsftpd with explicit TLS forced for the
logon and the data (its default require_ssl_reuse=YES, a certificate of a test CA made here
with openssl), and walked folder by folder, every data connection a TLS session resumed from
the control connection's: by `treevox --tls --cacert CA --per-folder` (one connection, and
eight), writing its list report to /dev/null, and by lftp's `find /` with ftp:ssl-force,
ftp:ssl-protect-data and the same CA file. Then the same tree from our slow server
(tests/treevox/slow_ftp_server.py, pyftpdlib demanding TLS, every reply held 10 ms):
`--connections 8` against one connection. Each figure is the fastest of RUNS runs (default
3); ratios are ours / lftp and eight connections / one.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TREEVOX = os.path.join(TOP, "build", "native", "bin", "treevox")
sys.path.insert(0, os.path.join(TOP, "bench"))
sys.path.insert(0, os.path.join(TOP, "tests", "treevox"))
from ftp_bench import fastest, make_walk_tree  # noqa: E402
from tls_test import make_certificates, tls_settings  # noqa: E402
from connections_test import Vsftpd  # noqa: E402

SLOW_SERVER = os.path.join(TOP, "tests", "treevox", "slow_ftp_server.py")


def treevox(port, ca, *options):
    start = time.perf_counter()
    subprocess.run([TREEVOX, "--tls", "--cacert", ca, "--per-folder", "--report", "list",
                    "-o", "/dev/null", *options, "ftp://127.0.0.1:%d/" % port], check=True)
    return time.perf_counter() - start


def lftp(port, ca):
    script = (f"set cache:enable no; set ftp:list-options ''; set ftp:passive-mode yes; "
              f"set ftp:ssl-force true; set ftp:ssl-protect-data true; set ssl:ca-file {ca}; "
              f"open -u anonymous,guest ftp://127.0.0.1:{port}; find / > /dev/null")
    start = time.perf_counter()
    subprocess.run(["lftp", "-c", script], stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    if not os.path.exists(TREEVOX):
        sys.exit("ftp_tls_bench: build the native configuration first")
    work = tempfile.mkdtemp(prefix="scv-ftp-tls-bench-")
    os.chmod(work, 0o755)
    server = None
    try:
        root = os.path.join(work, "walk")
        count = len(make_walk_tree(root))
        for folder, _, _ in list(os.walk(root)):
            os.chmod(folder, 0o755)
        certs = make_certificates(work)
        server = Vsftpd(work, root, "tls", "max_per_ip=0", "xferlog_enable=NO",
                        *tls_settings(certs["server.pem"], certs["server.key"]))
        ours = fastest(runs, lambda: treevox(server.port, certs["ca.pem"]))
        eight = fastest(runs, lambda: treevox(server.port, certs["ca.pem"], "--connections", "8"))
        theirs = fastest(runs, lambda: lftp(server.port, certs["ca.pem"]))
        print(f"folder by folder over TLS, {count} folders, fastest of {runs}:")
        print(f"  treevox --tls          {ours:7.3f} s  {ours / count * 1000:6.3f} ms/folder")
        print(f"  treevox --tls, 8 conn. {eight:7.3f} s  {eight / count * 1000:6.3f} ms/folder")
        print(f"  lftp find, TLS         {theirs:7.3f} s  {theirs / count * 1000:6.3f} ms/folder")
        print(f"  ratio ours/lftp         {ours / theirs:5.2f}  (target <= 1.00)")
        print(f"  ratio 8 connections/one {eight / ours:5.2f}")

        bundle = os.path.join(work, "bundle.pem")
        with open(bundle, "w") as out:
            for part in (certs["server.pem"], certs["server.key"]):
                with open(part) as f:
                    out.write(f.read())
        slow = subprocess.Popen(["/usr/bin/python3", SLOW_SERVER, root, "--delay", "10",
                                 "--tls", bundle], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
        try:
            port = int(slow.stdout.readline())
            one = fastest(runs, lambda: treevox(port, certs["ca.pem"]))
            eight = fastest(runs, lambda: treevox(port, certs["ca.pem"], "--connections", "8"))
        finally:
            slow.kill()
            slow.wait()
            slow.stdout.close()
        print(f"folder by folder over TLS, every reply held 10 ms, fastest of {runs}:")
        print(f"  one connection         {one:7.3f} s")
        print(f"  8 connections          {eight:7.3f} s")
        print(f"  ratio 8 connections/one {eight / one:5.3f}  (target <= 0.200)")
    finally:
        if server:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

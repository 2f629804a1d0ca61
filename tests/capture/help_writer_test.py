"""The help writer refuses what it cannot write correctly: each bad source ends with exit
status 1, a message naming the fault (and its line where it has one) and no output file.
    usage: help_writer_test.py
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.environ.get("SCV_SOURCE_DIR", os.path.normpath(os.path.join(HERE, "..", "..")))
WRITER = os.path.join(SOURCE_DIR, "capture", "app", "help", "make_hlp.py")

HEAD = "@title 帮助\n== main | 目录\n"
CASES = [
    # (name, source, expected words of the message)
    ("paragraph larger than a topic block", HEAD + "字" * 2100 + "\n",
     "does not fit in one topic block (4084 bytes)"),
    ("jump to a topic that does not exist", HEAD + "见 [[nowhere|别处]].\n",
     "line 3: jump to unknown topic 'nowhere'"),
    ("context number given twice", HEAD + "正文\n== a 1001 | 甲\n甲\n== b 1001 | 乙\n乙\n",
     "line 6: context number 1001 used twice"),
    ("topic name given twice", HEAD + "正文\n== MAIN | 又一个\n又\n", "line 4: topic 'MAIN' defined twice"),
    ("text without a GBK form", HEAD + "笑 \U0001F600\n", "line 3: '\U0001F600' has no GBK form"),
    ("title too long for the caption", "@title " + "标题" * 13 + "\n== main | 目录\n正文\n",
     "more than 50 bytes"),
    ("malformed topic line", HEAD + "== 目录\n", "line 3: a topic line is"),
    ("text before any topic", "@title 帮助\n正文\n", "line 2: text before the first topic"),
    ("no title", "== main | 目录\n正文\n", "no @title line"),
    ("more topics than one context page holds",
     HEAD + "".join(f"== t{i} | 题\n题\n" for i in range(255)), "256 topics: at most 255"),
]


def run(source, folder):
    path = os.path.join(folder, "source.txt")
    output = os.path.join(folder, "out.hlp")
    with open(path, "w", encoding="utf-8") as f:
        f.write(source)
    done = subprocess.run([sys.executable, WRITER, path, output], capture_output=True,
                          encoding="utf-8")
    return done.returncode, done.stderr, os.path.exists(output)


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        code, err, written = run(HEAD + "正文 [[main|目录]]\n", folder)
        if code != 0 or not written:
            print(f"FAIL: a good source is refused: {err.strip()}")
            failures += 1
        os.remove(os.path.join(folder, "out.hlp"))
        for name, source, expected in CASES:
            code, err, written = run(source, folder)
            if code != 1 or expected not in err or written:
                print(f"FAIL: {name}: exit {code}, output written {written}, said {err.strip()!r}")
                failures += 1
    print(f"{len(CASES) + 1 - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

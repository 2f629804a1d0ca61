#!/usr/bin/python3
"""Writes a Windows Help 3.1 file (the binary .HLP format that WinHelp and winhlp32 show)
from a small UTF-8 source; all text goes into the file as GBK bytes.

    usage: make_hlp.py SOURCE.txt OUTPUT.hlp

The source, one paragraph per line:

    # a comment line; blank lines are ignored
    @title Scrivel Pro 帮助
    == contents | Scrivel Pro 帮助
    ! 抓取屏幕
    按 Print Screen 开始抓取, 参见 [[modes|抓取模式]].
    == modes | 抓取模式
    ...
    == ctl_1001 1001 | 标签
    ...

"@title" names the file (the help window's caption). "== NAME [NUMBER...] | TITLE" starts a
topic: NAME is its context name (letters, digits, "_" and "."), each NUMBER is a context
number that maps to it (what HELP_CONTEXT and HELP_CONTEXTPOPUP ask for), TITLE its title.
The first topic is the contents topic. A line starting with "! " is a heading paragraph; any
other line is a body paragraph, in which "[[NAME|text]]" is a jump to topic NAME shown as
"text".

What is written: the file header, the internal file system with its directory as a one-page
B+ tree, and the internal files |SYSTEM (version 3.1, uncompressed; the title, the Simplified
Chinese charset and the main window's caption), |FONT (face "宋体", GB2312 charset), |TOPIC (topic headers
and display paragraphs in uncompressed 4 KiB blocks), |CONTEXT (context-name hashes to topic
offsets, a one-page B+ tree) and |CTXOMAP (context numbers to topic offsets).

Limits, each refused with a message naming the source line rather than written corrupt:
- one paragraph must fit in one topic block (4096 bytes less the 12-byte block header and
  the record headers): a record never spans two blocks; longer text must be split into more
  paragraphs;
- at most 255 context names (one 2 KiB leaf page of the |CONTEXT tree; more would need
  index pages) and 65535 context numbers (|CTXOMAP counts them in 16 bits);
- the title must fit the window caption's 50 bytes; every text must have a GBK form;
- no compression, pictures, tables, keywords or browse sequences.
"""
import re
import struct
import sys

# Topic blocks: 4 KiB each, a 12-byte header, then topic records. A topic position
# (TOPICPOS) is block << 14 plus the record's offset counted from the block start, header
# included; a topic offset (TOPICOFFSET) is block << 15 plus the characters of the block's
# display paragraphs before the point.
BLOCK_SIZE = 4096
BLOCK_HEADER = 12
LINK_HEADER = 21  # BlockSize, DataLen2, PrevBlock, NextBlock, DataLen1, RecordType
TOPIC_HEADER_DATA = 28  # the 3.1 topic header behind the link header
NONE = 0xFFFFFFFF

DIRECTORY_PAGE = 1024
CONTEXT_PAGE = 2048
BTREE_HEADER = 38
LEAF_HEADER = 8  # free bytes, entries, previous page, next page

RECORD_TOPIC_HEADER = 0x02
RECORD_DISPLAY = 0x20

FACE = "宋体"
CHARSET_GB2312 = 134
FONT_BODY, FONT_HEADING = 0, 1
SPACE_BELOW = 6


class HelpError(Exception):
    pass


def gbk(text, where):
    try:
        return text.encode("gbk")
    except UnicodeEncodeError as error:
        raise HelpError(f"{where}: {text[error.start:error.end]!r} has no GBK form") from None


def context_hash(name):
    """The hash WinHelp keys context names by: base 43 over a case-free letter code."""
    value = 0
    for c in name.upper():
        if "A" <= c <= "Z":
            code = ord(c) - ord("A") + 17
        elif "1" <= c <= "9":
            code = ord(c) - ord("0")
        elif c == "0":
            code = 10
        elif c == ".":
            code = 12
        elif c == "_":
            code = 13
        else:
            continue
        value = (value * 43 + code) & 0xFFFFFFFF
    return value - (1 << 32) if value & 0x80000000 else value


# Compressed numbers of the paragraph records: the low bit of the first byte tells the
# short form (one byte for a word, two for a long) from the long form.
def word_c(value):
    if not 0 <= value < 0x8000:
        raise HelpError(f"value {value} too large for a compressed word")
    return bytes([value * 2]) if value < 0x80 else struct.pack("<H", value * 2 + 1)


def short_c(value):
    if -0x40 <= value < 0x40:
        return bytes([(value + 0x40) * 2])
    return struct.pack("<H", (value + 0x4000) * 2 + 1)


def long_c(value):
    if -0x4000 <= value < 0x4000:
        return struct.pack("<H", (value + 0x4000) * 2)
    return struct.pack("<I", (value + 0x40000000) * 2 + 1)


# --- source ------------------------------------------------------------------------------

class Topic:
    def __init__(self, name, numbers, title, where):
        self.name, self.numbers, self.title, self.where = name, numbers, title, where
        self.paragraphs = []  # (heading, text, where)

JUMP = re.compile(r"\[\[([A-Za-z0-9_.]+)\|([^\]]+)\]\]")
TOPIC_LINE = re.compile(r"==\s*([A-Za-z0-9_.]+)((?:\s+\d+)*)\s*\|\s*(.+)$")


def parse_source(text):
    title, topics = None, []
    for number, line in enumerate(text.splitlines(), 1):
        where = f"line {number}"
        line = line.rstrip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("@title "):
            title = line[7:].strip()
            continue
        if line.startswith("=="):
            match = TOPIC_LINE.match(line)
            if not match:
                raise HelpError(f"{where}: a topic line is '== NAME [NUMBER...] | TITLE'")
            topics.append(Topic(match[1], [int(n) for n in match[2].split()], match[3].strip(),
                                where))
            continue
        if not topics:
            raise HelpError(f"{where}: text before the first topic")
        heading = line.startswith("! ")
        topics[-1].paragraphs.append((heading, line[2:] if heading else line, where))
    if title is None:
        raise HelpError("no @title line")
    if not topics:
        raise HelpError("no topic")
    return title, topics


# --- topic records -----------------------------------------------------------------------


def display_record(heading, text, where, names):
    """A display paragraph: the format list (LinkData1) and the text (LinkData2). Each text
    piece ends in a NUL that stands for the next format command."""
    formats = bytearray([0x80]) + struct.pack("<H", FONT_HEADING if heading else FONT_BODY)
    texts = bytearray(b"\0")
    pos = 0
    for match in JUMP.finditer(text):
        if match[1].lower() not in names:
            raise HelpError(f"{where}: jump to unknown topic {match[1]!r}")
        texts += gbk(text[pos:match.start()], where) + b"\0"
        formats += b"\xe3" + struct.pack("<i", context_hash(match[1]))  # jump, by hash
        texts += gbk(match[2], where) + b"\0"
        formats += b"\x89"  # end of the hotspot
        pos = match.end()
    texts += gbk(text[pos:], where) + b"\0"
    formats += b"\x82\xff"  # end of paragraph, end of the format list
    # Paragraph settings: two unknown bytes, an id, the bits saying which settings follow
    # (0x0004: space below), then those settings.
    head = long_c(len(texts)) + word_c(len(texts))
    head += b"\x00\x80" + struct.pack("<HH", 0, 0x0004) + short_c(SPACE_BELOW)
    return head + formats, bytes(texts)


def build_topic_file(topics, names):
    """Lays the records into blocks. Returns the |TOPIC bytes and each topic's offset."""
    records = []  # (topic index or None, record type, link data 1, link data 2, where)
    for index, topic in enumerate(topics):
        title = gbk(topic.title, topic.where) + b"\0"
        records.append((index, RECORD_TOPIC_HEADER, None, title, topic.where))
        for heading, text, where in topic.paragraphs:
            data1, data2 = display_record(heading, text, where, names)
            records.append((None, RECORD_DISPLAY, data1, data2, where))

    capacity = BLOCK_SIZE - BLOCK_HEADER
    placed = []  # (block, offset in the block's data, record size)
    block, used, chars = 0, 0, 0
    char_before = []
    for record in records:
        data1 = record[2] if record[2] is not None else bytes(TOPIC_HEADER_DATA)
        size = LINK_HEADER + len(data1) + len(record[3])
        if size > capacity:
            raise HelpError(f"{record[4]}: a paragraph of {size} bytes does not fit in one "
                            f"topic block ({capacity} bytes); split it")
        if used + size > capacity:
            block, used, chars = block + 1, 0, 0
        placed.append((block, used, size))
        char_before.append(chars)
        if record[1] == RECORD_DISPLAY:
            chars += len(record[3])  # under 4 KiB a block, so within the 15 bits it has
        used += size

    def topic_pos(i):
        return NONE if i is None or i >= len(placed) else \
            (placed[i][0] << 14) + BLOCK_HEADER + placed[i][1]

    header_indices = [i for i, r in enumerate(records) if r[0] is not None]
    offsets = [(placed[i][0] << 15) + char_before[i] for i in header_indices]

    # Each block header: the last record of the blocks before, the first record of this one,
    # the last topic header so far.
    blocks = [bytearray(BLOCK_SIZE) for _ in range(block + 1)]
    for b in range(block + 1):
        first = next(i for i, p in enumerate(placed) if p[0] == b)
        before_last = [i for i, p in enumerate(placed) if p[0] < b]
        headers_so_far = [i for i in header_indices if placed[i][0] <= b]
        last_header = topic_pos(headers_so_far[-1]) if headers_so_far else NONE
        struct.pack_into("<III", blocks[b], 0,
                         topic_pos(before_last[-1]) if before_last else NONE,
                         topic_pos(first), last_header)

    for i, record in enumerate(records):
        topic_index, kind, data1, data2, _ = record
        if kind == RECORD_TOPIC_HEADER:
            n = header_indices.index(i)
            end = header_indices[n + 1] if n + 1 < len(header_indices) else len(records)
            topic_size = sum(placed[j][2] for j in range(i, end))
            data1 = struct.pack("<IiiIIII", topic_size, -1, -1, topic_index, NONE,
                                topic_pos(i + 1) if i + 1 < end else NONE,
                                topic_pos(end) if end < len(records) else NONE)
        link = struct.pack("<IIIIIB", LINK_HEADER + len(data1) + len(data2), len(data2),
                           topic_pos(i - 1) if i else NONE,
                           topic_pos(i + 1) if i + 1 < len(records) else NONE,
                           LINK_HEADER + len(data1), kind)
        b, offset, size = placed[i]
        blocks[b][BLOCK_HEADER + offset:BLOCK_HEADER + offset + size] = link + data1 + data2
    return b"".join(blocks), offsets


# --- other internal files ----------------------------------------------------------------


def system_file(title):
    data = struct.pack("<HHHIH", 0x036C, 21, 1, 0, 0)  # magic, 3.1, no compression

    def record(kind, payload):
        return struct.pack("<HH", kind, len(payload)) + payload

    data += record(1, gbk(title, "@title") + b"\0")
    data += record(11, struct.pack("<H", CHARSET_GB2312))
    # The main window: name and caption given (flags 0x0002 | 0x0004), the rest default.
    caption = gbk(title, "@title")
    if len(caption) > 50:
        raise HelpError("@title: more than 50 bytes do not fit in the window caption")
    data += record(6, struct.pack("<H10s9s51s5h3sB3sB", 0x0006, b"", b"main", caption,
                                  0, 0, 0, 0, 0, b"", 0, b"", 0))
    return data


def font_file():
    faces = [gbk(FACE, "font").ljust(20, b"\0")]
    # attributes (1 bold, 2 italic, 4 underline), half points, family (3 swiss), face,
    # foreground, background: body text black, headings larger and dark blue
    descriptors = [struct.pack("<BBBH3s3s", 0, 18, 3, 0, b"\0\0\0", b"\xff\xff\xff"),
                   struct.pack("<BBBH3s3s", 0, 24, 3, 0, b"\0\0\x80", b"\xff\xff\xff")]
    head = struct.pack("<HHHH", len(faces), len(descriptors), 8, 8 + 20 * len(faces))
    return head + b"".join(faces) + b"".join(descriptors)


def btree(structure, page_size, entries, directory=False):
    """A B+ tree with one leaf page holding the sorted, already encoded entries."""
    body = b"".join(entries)
    if LEAF_HEADER + len(body) > page_size:
        raise HelpError(f"{len(entries)} entries do not fit in one {page_size}-byte page")
    flags = 0x0402 if directory else 0x0002
    head = struct.pack("<HHH16sHHHhHHI", 0x293B, flags, page_size, structure.encode(), 0, 0, 0,
                       -1, 1, 1, len(entries))
    leaf = struct.pack("<HHhh", page_size - LEAF_HEADER - len(body), len(entries), -1, -1)
    return head + (leaf + body).ljust(page_size, b"\0")


def context_file(topics, offsets):
    if len(topics) > (CONTEXT_PAGE - LEAF_HEADER) // 8:
        raise HelpError(f"{len(topics)} topics: at most {(CONTEXT_PAGE - LEAF_HEADER) // 8}")
    keyed = {}
    for topic, offset in zip(topics, offsets):
        key = context_hash(topic.name)
        if key in keyed:
            raise HelpError(f"{topic.where}: context name {topic.name!r} hashes like another")
        keyed[key] = offset
    entries = [struct.pack("<iI", key, keyed[key]) for key in sorted(keyed)]
    return btree("L4", CONTEXT_PAGE, entries)


def map_file(topics, offsets):
    pairs = {}
    for topic, offset in zip(topics, offsets):
        for number in topic.numbers:
            if number in pairs or number > 0xFFFFFFFF:
                raise HelpError(f"{topic.where}: context number {number} used twice or too large")
            pairs[number] = offset
    if len(pairs) > 0xFFFF:
        raise HelpError("more than 65535 context numbers")
    return struct.pack("<H", len(pairs)) + b"".join(
        struct.pack("<II", n, pairs[n]) for n in sorted(pairs))


def help_file(files):
    """The file header, the directory and the internal files, each behind its 9-byte
    header (reserved space, used space, flags)."""
    def internal(data):
        return struct.pack("<IIB", len(data) + 9, len(data), 4) + data

    names = sorted(files)  # the directory's keys are compared byte by byte
    offset = 16 + 9 + BTREE_HEADER + DIRECTORY_PAGE  # the files follow the directory
    placed, body = {}, b""
    for name in names:
        placed[name] = offset + len(body)
        body += internal(files[name])
    entries = [name.encode() + b"\0" + struct.pack("<I", placed[name]) for name in names]
    directory = internal(btree("z4", DIRECTORY_PAGE, entries, directory=True))
    total = 16 + len(directory) + len(body)
    return struct.pack("<IIiI", 0x00035F3F, 16, -1, total) + directory + body


def build(source_text):
    title, topics = parse_source(source_text)
    names = {}
    for topic in topics:
        if topic.name.lower() in names:
            raise HelpError(f"{topic.where}: topic {topic.name!r} defined twice")
        names[topic.name.lower()] = topic
    topic_data, offsets = build_topic_file(topics, names)
    return help_file({
        "|SYSTEM": system_file(title),
        "|FONT": font_file(),
        "|TOPIC": topic_data,
        "|CONTEXT": context_file(topics, offsets),
        "|CTXOMAP": map_file(topics, offsets),
    })


def main(argv):
    if len(argv) != 3:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    try:
        with open(argv[1], encoding="utf-8") as f:
            data = build(f.read())
    except (HelpError, OSError, UnicodeDecodeError) as error:
        print(f"make_hlp: {argv[1]}: {error}", file=sys.stderr)
        return 1
    with open(argv[2], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

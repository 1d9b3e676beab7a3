#!/usr/bin/env python3
"""Writes the book-file fuzz seeds that hold texts spelled two or three ways in
code page 932 (NEC-selected and IBM extensions, NEC row 13 and JIS symbols):
one small book, and one past 65,536 entries (see the input forms in
book_file_fuzz.cpp). Run from tests/fuzz."""

REC = 252
FIELDS = [(0, 11), (11, 30), (41, 20), (61, 30), (91, 20), (111, 30), (141, 11), (152, 100)]


def record(base, **fields):
    buf = bytearray(base)
    for name, value in fields.items():
        off, width = FIELDS[int(name[1:]) - 1]
        b = value if isinstance(value, bytes) else value.encode("cp932")
        assert len(b) <= width
        buf[off:off + width] = b + b" " * (width - len(b))
    return bytes(buf)


HASHI = "橋".encode("cp932")
TAKAHASHI = [b"\xee\xe0" + HASHI, b"\xfb\xfc" + HASHI]  # 髙: NEC-selected, IBM
ONE = [b"\x87\x54", b"\xfa\x4a"]  # Ⅰ: NEC row 13, IBM
NOT = [b"\x81\xca", b"\xee\xf9", b"\xfa\x54"]  # ￢: JIS, NEC-selected, IBM
UNION = [b"\x81\xbe", b"\x87\x9c"]  # ∪: JIS, NEC row 13


def header(entries):
    return record(bytes(REC), F2="3月期末", F5="3", F6="2024年度", F7=str(entries),
                  F8=b"\x87\x9c" + "商会".encode("cp932"))


def accounts():
    rec = bytes(REC)
    out = []
    for name, c1, c2, code in [("現金", "資産", "流動資産", "1111"),
                               (TAKAHASHI[0], "負債", "流動負債", "2111"),
                               (b"\xfa\x54" + "勘定".encode("cp932"), "費用", "販売費", "5111")]:
        rec = record(rec, F2=c1, F3="0", F4=c2, F6="", F7=code, F8=name)
        out.append(rec)
    return out, rec


def rows(last, count):
    """Rows naming 髙橋 and ￢勘定 in every spelling, with 適用 and the part of
    the 優先番号 after its date digits spelled both ways too."""
    out = []
    rec = last
    for i in range(count):
        s = i % 2
        date = "2024/04/0%d" % (1 + i % 3)
        digits = date.replace("/", "").encode()
        rec = record(rec, F1=date, F2="現金", F3="1,000", F4=TAKAHASHI[s], F5="1,000",
                     F6="第".encode("cp932") + ONE[s] + UNION[s], F7=digits + b"111")
        if i % 3 == 1:
            rec = record(rec, F7=digits + ONE[s])
        if i % 3 == 2:
            rec = record(rec, F2=NOT[i % 3] + "勘定".encode("cp932"), F4="現金",
                         F6=NOT[(i + 1) % 3])
        out.append(rec)
    return out


accts, last = accounts()
# The compact form: byte 0 odd, byte 1 the account records, then the header,
# the accounts and the journal records; with bit 1 of byte 0 also set, the
# journal records given repeat up to the header's count.
with open("corpus/book_file/duplicate_spellings_small", "wb") as f:
    f.write(b"\x01" + bytes([len(accts)]) + header(6) + b"".join(accts) +
            b"".join(rows(last, 6)))
# Past 65,536 entries: too slow for the smoke run's mutations, so among the
# seeds that are replayed once and fed to long runs.
with open("large_seeds/book_file/duplicate_spellings_70000_entries", "wb") as f:
    f.write(b"\x03" + bytes([len(accts)]) + header(70000) + b"".join(accts) +
            b"".join(rows(last, 6)))

#!/usr/bin/env python3
"""Counts the frames a demodulator got right and the false ones.

  modem_score.py ours|atest OUTPUT EXPECTED

OUTPUT is modem_decode's output (frame in hex last on each line) or `atest -h`'s (hex dumps).
EXPECTED is a file of frames in hex, one a line, or `gen_packets` for Dire Wolf's test frames
("WB2OSZ-15>TEST:,The quick brown fox jumps over the lazy dog!  NNNN of 0100").
Prints: right false (a frame counts once however often it came).
"""
import re
import sys


def ours(text):
    return [bytes.fromhex(line.split()[-1]) for line in text.splitlines() if line.strip()]


def atest(text):
    frames, current = [], None
    for line in re.sub(r'\x1b\[[0-9;]*[a-zA-Z]', '', text).splitlines():
        m = re.match(r'\s+[0-9a-f]{3}:  ((?:[0-9a-f]{2} ?)+)', line)
        if m:
            current = (current or b'') + bytes.fromhex(m.group(1))
        elif current is not None:
            frames.append(current)
            current = None
    if current is not None:
        frames.append(current)
    return frames


GEN_PACKETS_HEADER = bytes.fromhex('A88AA6A84040E0AE84649EA6B4FF03F0')


def right(frame, expected):
    if expected is None:
        return frame.startswith(GEN_PACKETS_HEADER) and re.fullmatch(
            rb',The quick brown fox jumps over the lazy dog!  \d{4} of 0100',
            frame[len(GEN_PACKETS_HEADER):]) is not None
    return frame in expected


def main():
    kind, output, expected_path = sys.argv[1:4]
    frames = (ours if kind == 'ours' else atest)(open(output, errors='replace').read())
    expected = None
    if expected_path != 'gen_packets':
        expected = {bytes.fromhex(line.strip()) for line in open(expected_path) if line.strip()}
    good = {f for f in frames if right(f, expected)}
    false = [f for f in frames if not right(f, expected)]
    print(len(good), len(false))


main()

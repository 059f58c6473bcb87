#!/usr/bin/python3
"""Writes a memo of SIZE bytes or a line more as Velmora keeps it: CP932, CR LF between lines, lines of
kanji, kana and ASCII such as a long-kept Japanese memo holds.
usage: makememo.py SIZE FILE"""
import sys

size, path = int(sys.argv[1]), sys.argv[2]
memo = bytearray()
line = 1
while len(memo) < size:
    text = (f"{line:6} 会議メモ：次回の打ち合わせは金曜日の午後三時から。"
            f"ｶﾀｶﾅ and ASCII text, item {line % 97}\r\n")
    memo += text.encode("cp932")
    line += 1
with open(path, "wb") as file:
    file.write(memo)

#!/usr/bin/env python3
"""Reads memo texts (memo.txt files and windows read back) against the words typed into them.

    sync_text.py --ledger FILE... [--seed FILE] [--reads M=DIR...] [--start EPOCH]
                 --json OUT NAME=PATH...

A ledger line is "EPOCH MACHINE WORD seen|unseen|unread|untyped": a word typed on MACHINE, and
whether that machine's window showed it right after (or could not be read, or the word could
not be typed at all); DIR/WORD.txt is that read of M's window. Writes one JSON object per text
to OUT and prints a summary a person can read, with, for each word seen but missing at the
end, when each machine's window showed it and when it went. A word is a letter and two digits
(a01, b17), typed on a line of its own, so each line of a text should be a seed line, a marker
line or one word. A word is counted wherever it stands, glued to another or not; the glued
lines are listed apart.
"""
import argparse
import json
import re
import sys

BLOCK_BEGIN = "===== 他の端末で変更された内容 ====="
BLOCK_END = "===== ここまで ====="
# Words are a letter and two digits, so that a word glued to another is still found in it.
WORD = re.compile(r"[a-z][0-9]{2}")


def decode(data):
    # memo.txt is CP932 unless it holds what CP932 cannot; a window read back is UTF-8.
    # CP932's Japanese bytes are not valid UTF-8, so UTF-8 is tried first.
    for encoding in ("utf-8", "cp932"):
        try:
            return data.decode(encoding)
        except UnicodeDecodeError:
            pass
    return data.decode("cp932", "replace")


def occurrences(text, word):
    return WORD.findall(text).count(word)


def analyse(name, data, words, seen, seed):
    text = decode(data)
    lines = text.replace("\r\n", "\n").split("\n")
    ends_with_break = text.endswith("\n")
    if ends_with_break:
        lines.pop()
    counts = {w: occurrences(text, w) for w in words}
    fragments, glued, duplicates = [], [], []
    met = {}
    blank = 0
    for line in lines:
        if line == "":
            blank += 1
            continue
        if line in (BLOCK_BEGIN, BLOCK_END):
            continue
        met[line] = met.get(line, 0) + 1
        if line in seed or line in words:
            continue
        found = WORD.findall(line)
        rest = WORD.sub("", line).strip()
        if len(found) >= 2 or (found and rest):
            glued.append(line)
        else:
            fragments.append(line)
    duplicates = sorted(line for line, n in met.items() if n > 1)
    return {
        "name": name,
        "lines": len(lines),
        "final_break": ends_with_break,
        "missing_seen": sorted(w for w in seen if counts[w] == 0),
        "missing_unseen": sorted(w for w in words if w not in seen and counts[w] == 0),
        "repeated": sorted(w for w in words if counts[w] > 1),
        "fragments": fragments,
        "glued": glued,
        "duplicates": duplicates,
        "blank_lines": blank,
        "blocks": sum(1 for line in lines if line == BLOCK_BEGIN),
        "block_ends": sum(1 for line in lines if line == BLOCK_END),
        "seed_missing": sorted(s for s in seed if met.get(s, 0) == 0),
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ledger", nargs="+", required=True)
    parser.add_argument("--seed")
    parser.add_argument("--reads", nargs="*", default=[])
    parser.add_argument("--start", type=float, default=0)
    parser.add_argument("--json", required=True)
    parser.add_argument("texts", nargs="+")
    args = parser.parse_args()

    words, seen, typed, unread, untyped = [], set(), {}, 0, []
    for path in args.ledger:
        with open(path) as ledger:
            for entry in ledger:
                when, machine, word, state = entry.split()
                if state == "untyped":
                    untyped.append(word)
                    continue
                words.append(word)
                typed.setdefault(machine, []).append((float(when), word))
                if state == "seen":
                    seen.add(word)
                unread += state == "unread"
    seed = set()
    if args.seed:
        with open(args.seed, "rb") as f:
            seed = {line for line in decode(f.read()).replace("\r\n", "\n").split("\n") if line}

    results = []
    for item in args.texts:
        name, path = item.split("=", 1)
        with open(path, "rb") as f:
            results.append(analyse(name, f.read(), words, seen, seed))
    with open(args.json, "w") as out:
        json.dump(results, out, ensure_ascii=False, indent=1)

    print(f"  {len(words)} words typed, {len(seen)} seen in the typing window right after"
          + (f" ({unread} reads of the window failed)" if unread else "")
          + (f"; not typed, for want of a window: {' '.join(untyped)}" if untyped else ""))
    shown = {}
    for r in results:
        key = json.dumps({k: v for k, v in r.items() if k != "name"}, sort_keys=True)
        if key in shown:
            print(f"  {r['name']}: as {shown[key]}")
            continue
        shown[key] = r["name"]
        problems = [f"{key}={r[key]}" for key in ("missing_seen", "missing_unseen", "repeated",
                                                  "fragments", "glued", "duplicates",
                                                  "blank_lines", "seed_missing") if r[key]]
        print(f"  {r['name']}: {r['lines']} lines, {r['blocks']} marker blocks, "
              f"final break {'yes' if r['final_break'] else 'no'}"
              + ("; " + "; ".join(problems) if problems else ""))
    lost = sorted({w for r in results for w in r["missing_seen"]})
    for word in lost:
        print(f"  lost {word}: " + "; ".join(history(word, typed, args.reads, args.start)))


def history(word, typed, reads, start):
    """Where each machine's window showed WORD, from its reads after each word it typed."""
    out = []
    for item in reads:
        machine, folder = item.split("=", 1)
        spans, inside = [], None
        for when, after in typed.get(machine, []):
            try:
                with open(f"{folder}/{after}.txt", "rb") as f:
                    has = occurrences(decode(f.read()), word) > 0
            except OSError:
                continue
            if has and inside is None:
                inside = when
            elif not has and inside is not None:
                spans.append(f"shown +{inside - start:.1f}s, gone +{when - start:.1f}s")
                inside = None
        if inside is not None:
            spans.append(f"shown +{inside - start:.1f}s to the end of the typing")
        out.append(f"{machine}: " + (", ".join(spans) if spans else "never shown"))
    return out


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The programs' help as the documents show it: every fenced block of
README.md and docs/*.md that lists a --help option is the --help text of the
program it names, line for line, and each program's help is shown in one of
them, so that what a reader is shown is what the program says.
  help_text_test.py SOURCE_DIR PROGRAM...
"""
import difflib
import os
import re
import subprocess
import sys


def fenced_blocks(path):
    """(line number, text) of each ``` block of a Markdown file."""
    blocks, inside, start, lines = [], False, 0, []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.startswith("```"):
                if inside:
                    blocks.append((start, "".join(lines)))
                inside, start, lines = not inside, number + 1, []
            elif inside:
                lines.append(line)
    return blocks


def main():
    source, programs = sys.argv[1], sys.argv[2:]
    helps = {}
    for program in programs:
        run = subprocess.run([program, "--help"], capture_output=True, text=True)
        if run.returncode != 0 or run.stderr:
            print(f"FAIL: {program} --help ended with status {run.returncode}: {run.stderr}")
            return 1
        helps[os.path.basename(program)] = run.stdout
    documents = [os.path.join(source, "README.md")]
    docs = os.path.join(source, "docs")
    documents += sorted(os.path.join(docs, n) for n in os.listdir(docs) if n.endswith(".md"))

    failures, shown = [], set()
    for document in documents:
        where = os.path.relpath(document, source)
        for line, text in fenced_blocks(document):
            if not re.search(r"^\s+--help\s", text, re.M):
                continue
            first = text.split("\n", 1)[0]
            named = [n for n in helps if re.search(r"(^|\s)" + re.escape(n) + r"(\s|$)", first)]
            name = max(named, key=len) if named else next(iter(helps))
            if text == helps[name]:
                shown.add(name)
                continue
            diff = difflib.unified_diff(text.splitlines(), helps[name].splitlines(),
                                        f"{where}, line {line}", f"{name} --help", lineterm="")
            failures.append(f"{where}, line {line}: the block is not {name} --help's text:\n" + "\n".join(diff))
    for name in helps:
        if name not in shown:
            failures.append(f"{name} --help is shown in none of the documents")
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        return 1
    print("PASS: " + ", ".join(f"{n} --help" for n in helps) + " shown as the programs print it")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The manual pages against the programs they describe.
    man_test.py PROGRAM PAGE [PROGRAM PAGE]...
For each program: its page describes every option its --help lists, and no
option --help does not list; it has the sections a reader looks for (what it
is, how it is called, the options, the exit statuses, the files, examples);
its header names the version --version says; and man renders it without a
warning (where man is installed)."""
import os
import re
import shutil
import subprocess
import sys

SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "FILES", "EXAMPLES"]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def plain(roff):
    """A line of roff as the reader sees its words: macros, fonts and the
    escaped minus taken away."""
    roff = re.sub(r"^\.[A-Z]+\s*", "", roff)
    roff = re.sub(r"\\f[BIRP]", "", roff)
    return roff.replace("\\-", "-").replace('"', "").replace("\\e", "\\")


def help_options(program):
    """The options --help lists: the first word of each line indented by
    two spaces that starts with '-'."""
    run = subprocess.run([program, "--help"], capture_output=True, text=True)
    check(run.returncode == 0, f"{program} --help ended with status {run.returncode}")
    return {m.group(1) for m in re.finditer(r"^  (-\S*)", run.stdout, re.MULTILINE)}


def page_sections(lines):
    """The page's sections: each .SH title with its lines."""
    sections, title = {}, None
    for line in lines:
        if line.startswith(".SH "):
            title = plain(line).strip()
            sections[title] = []
        elif title is not None:
            sections[title].append(line)
    return sections


def page_options(options_section):
    """The options the page describes: the first word of each tag (the line
    after .TP) of its OPTIONS section."""
    tags = [options_section[i + 1] for i, line in enumerate(options_section[:-1]) if line.strip() == ".TP"]
    return {plain(tag).split()[0] for tag in tags if plain(tag).split()}


def check_page(program, page):
    name = os.path.basename(program)
    lines = open(page, encoding="utf-8").read().splitlines()
    sections = page_sections(lines)
    for section in SECTIONS:
        check(section in sections, f"{page} has no {section} section")

    listed = help_options(program)
    check(listed, f"{program} --help lists no options")
    described = page_options(sections.get("OPTIONS", []))
    for option in sorted(listed - described):
        failures.append(f"{page} does not describe {option}, which {name} --help lists")
    for option in sorted(described - listed):
        failures.append(f"{page} describes {option}, which {name} --help does not list")

    header = next((line for line in lines if line.startswith(".TH ")), "")
    fields = re.findall(r'"([^"]*)"|(\S+)', header)
    fields = [quoted or bare for quoted, bare in fields]
    run = subprocess.run([program, "--version"], capture_output=True, text=True)
    version = run.stdout.strip().split(" ")[-1] if run.returncode == 0 else None
    check(version, f"{name} --version ended with status {run.returncode}: {run.stderr}")
    check(len(fields) >= 5 and fields[4] == f"pointchip {version}",
          f"{page}'s header is {header!r}: not of pointchip {version}, the version {name} --version says")

    man = shutil.which("man")
    if man:
        render = subprocess.run([man, "--warnings", "-E", "UTF-8", "-l", page], capture_output=True, text=True,
                                env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0"))
        check(render.returncode == 0 and not render.stderr.strip(), f"man renders {page} with: {render.stderr}")


def main():
    args = sys.argv[1:]
    if not args or len(args) % 2:
        print(__doc__)
        return 2
    for program, page in zip(args[::2], args[1::2]):
        check_page(program, page)
    if failures:
        print("FAIL: " + "\n      ".join(failures))
        return 1
    print("PASS: each manual page describes every option of its program's --help and no other, has its sections, "
          "names the program's version and renders without a warning")
    return 0


if __name__ == "__main__":
    sys.exit(main())

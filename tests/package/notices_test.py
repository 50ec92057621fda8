#!/usr/bin/env python3
"""The notices in the console's package (apps/pointchip/LICENSE.txt of the
zip scripts/wii.sh makes) against what boot.dol links.
    notices_test.py LINK_MAP ZIP LICENSE CATALOGUE_LICENSE NOTICES_TABLE
Every archive whose members the link map shows taken into the program, and
every start-up object it loads from the SDK or the compiler, is named under a
notice; each notice carries a licence text or a note, and where the SDK's
LICENSES/ folder is there (beside libogc/, as in the bundled SDK), the
licence file NOTICES_TABLE (platform/wii/notices.txt) gives it, as it stands.
The file starts with pointchip's licence (LICENSE) and carries the CHIP-8
database's MIT notice (CATALOGUE_LICENSE). Exit status 77 (skipped) without
the zip or the link map."""
import os
import re
import sys
import zipfile

NOTICES = "apps/pointchip/LICENSE.txt"
RULE = "=" * 72

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def linked(link_map):
    """The archives the link took members from, and the objects it loaded
    by an absolute path (the SDK's and the compiler's, not the program's
    own), each by its path."""
    text = open(link_map, encoding="utf-8", errors="replace").read()
    archives = set(re.findall(r"^(/\S+?\.a)\(", text, re.MULTILINE))
    objects = set(re.findall(r"^LOAD (/\S+\.o)$", text, re.MULTILINE))
    return archives | objects


def notices(text):
    """The notices: for each heading (a name and its "In boot.dol:" line
    between two rules), the files it names and the text under it."""
    parts = text.split(RULE + "\n")
    found = []
    # After the first rule: heading, text, heading, text, ...
    for heading, body in zip(parts[1::2], parts[2::2]):
        lines = heading.strip().split("\n")
        files = []
        if lines and lines[-1].startswith("In boot.dol: "):
            files = [f.strip() for f in lines[-1].removeprefix("In boot.dol: ").split(",")]
        found.append((lines[0], files, body))
    return found


def sdk_licences(paths):
    """The SDK's LICENSES/ folder: beside libogc/, found from libogc.a's
    path (.../libogc/lib/wii/libogc.a), or None where it is not there."""
    for path in paths:
        if path.endswith("/libogc/lib/wii/libogc.a"):
            folder = os.path.join(path[: -len("/libogc/lib/wii/libogc.a")], "LICENSES")
            return folder if os.path.isdir(folder) else None
    return None


def main():
    link_map, package, licence, catalogue, table = sys.argv[1:6]
    for path, what in ((package, "console package"), (link_map, "link map")):
        if not os.path.isfile(path):
            print(f"SKIP: no {what} at {path} (scripts/wii.sh builds it)")
            return 77
    with zipfile.ZipFile(package) as archive:
        if not check(NOTICES in archive.namelist(), f"the package holds no {NOTICES}"):
            print("FAIL: " + "\n      ".join(failures))
            return 1
        text = archive.read(NOTICES).decode("utf-8")

    own = open(licence, encoding="utf-8").read()
    check(own in text.split(RULE)[0], f"{NOTICES} does not start with pointchip's licence, LICENSE")
    check(open(catalogue, encoding="utf-8").read() in text, f"{NOTICES} does not carry the CHIP-8 database's notice")

    found = notices(text)
    covered = {f: (name, body) for name, files, body in found for f in files}
    paths = linked(link_map)
    check(any(p.endswith("/libogc.a") for p in paths), f"the link map {link_map} shows no libogc.a taken in")
    for path in sorted(paths):
        check(os.path.basename(path) in covered, f"boot.dol links {path}, which no notice in {NOTICES} names")
    for name, files, body in found:
        check(body.strip(), f"the notice of {name} says nothing")

    # Each notice carries the SDK's licence file the table gives it, whole.
    folder = sdk_licences(paths)
    if folder:
        bodies = {name: body for name, files, body in found}
        for line in open(table, encoding="utf-8"):
            if not line.strip() or line.startswith("#"):
                continue
            name, licence_file = (field.strip() for field in line.split("|")[:2])
            if licence_file == "-":
                continue
            wanted = open(os.path.join(folder, licence_file), encoding="utf-8").read()
            check(wanted in bodies.get(name, ""), f"the notice of {name} is not the SDK's {licence_file} as it stands")

    if failures:
        print("FAIL: " + "\n      ".join(failures))
        return 1
    print(f"PASS: {NOTICES} starts with pointchip's licence, names under a notice each of the {len(paths)} archives "
          "and objects boot.dol links" + (", with the SDK's licence texts as they stand," if folder else ",") +
          " and carries the CHIP-8 database's notice")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The AppStream metainfo that software centres show of pointchip (made by
the build from data/, with the releases of CHANGELOG.md): every field they
need is there and agrees with what it names (the desktop entry it launches,
the MIME type it opens, the project's version, licence and home), and
Debian's appstreamcli passes it without errors or warnings.
    metainfo_test.py METAINFO DESKTOP_ENTRY MIME_XML VERSION HOMEPAGE
Exit status 77 (skipped) when appstreamcli is not installed, once every
other check has passed."""
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def text(root, path):
    element = root.find(path)
    return "" if element is None or element.text is None else " ".join(element.text.split())


def desktop_entry(path):
    entry = {}
    for line in open(path, encoding="utf-8"):
        if "=" in line and not line.startswith("#"):
            key, value = line.rstrip("\n").split("=", 1)
            entry.setdefault(key, value)
    return entry


def version_key(version):
    return [int(part) if part.isdigit() else part for part in version.replace("-", ".").split(".")]


def main():
    metainfo, desktop, mime, version, homepage = sys.argv[1:6]
    root = ET.parse(metainfo).getroot()
    check(root.tag == "component" and root.get("type") == "desktop-application",
          "the root is not a component of type desktop-application")

    # The fields a software centre needs, each with something in it.
    for field in ("id", "name", "summary", "metadata_license", "project_license", "developer_name"):
        check(text(root, field), f"no <{field}>")
    check(root.find("description/p") is not None, "no <description> with a paragraph")
    # pointchip's licence (LICENSE), by its SPDX identifier.
    check(text(root, "project_license") == "MIT", f"the project's licence is {text(root, 'project_license')!r}, not MIT")

    # Its id in reverse-DNS form, from the project's home, and the file named for it.
    cid = text(root, "id")
    check(os.path.basename(metainfo) == cid + ".metainfo.xml",
          f"the file is named {os.path.basename(metainfo)}, not {cid}.metainfo.xml")
    owner, repository = homepage.rstrip("/").split("/")[-2:]
    check(homepage.startswith("https://github.com/") and cid == f"io.github.{owner}.{repository}",
          f"the id {cid} is not the reverse-DNS form of the project's home {homepage}")
    listed = text(root, "url[@type='homepage']")
    check(listed == homepage, f"the homepage is {listed!r}, not the project's {homepage}")

    # What it launches and opens: the installed desktop entry and its MIME type.
    launchable = root.find("launchable[@type='desktop-id']")
    check(launchable is not None and launchable.text == os.path.basename(desktop),
          f"it does not launch the desktop entry {os.path.basename(desktop)}")
    entry = desktop_entry(desktop)
    check(text(root, "name") == entry.get("Name"), f"its name is not the desktop entry's {entry.get('Name')!r}")
    mime_types = [m.get("type") for m in ET.parse(mime).getroot()
                  if m.tag.endswith("mime-type")]
    provided = [m.text for m in root.findall("provides/mediatype")]
    check(provided and provided == mime_types,
          f"it provides the media types {provided}, the MIME file defines {mime_types}")
    for m in provided:
        check(m in entry.get("MimeType", "").split(";"), f"the desktop entry does not open {m}")
    binaries = sorted(b.text for b in root.findall("provides/binary"))
    check(binaries == ["pointchip", "pointchip-card"], f"it provides the binaries {binaries}")

    rating = root.find("content_rating")
    check(rating is not None and rating.get("type") == "oars-1.1", "no <content_rating type=\"oars-1.1\">")

    # The newest release is the project's version.
    releases = [r.get("version") for r in root.findall("releases/release")]
    if check(releases, "no release"):
        newest = max(releases, key=version_key)
        check(newest == version, f"the newest release is {newest}, the project's version {version}")
        check(all(r.get("date") for r in root.findall("releases/release")), "a release has no date")

    if failures:
        print("FAIL: " + "\n      ".join(failures))
        return 1
    tool = shutil.which("appstreamcli")
    if tool is None:
        print("SKIP: appstreamcli is not installed (Debian package appstream): the metainfo is not validated")
        return 77
    # Errors and warnings fail; the pedantic notes are shown for a reader.
    run = subprocess.run([tool, "validate", "--no-net", "--pedantic", metainfo], capture_output=True, text=True)
    print(run.stdout + run.stderr, end="")
    if run.returncode != 0:
        print("FAIL: appstreamcli validate --no-net finds errors or warnings")
        return 1
    print("PASS: the metainfo has every field, agrees with the desktop entry, the MIME type, the version "
          "and the home, and appstreamcli passes it")
    return 0


if __name__ == "__main__":
    sys.exit(main())

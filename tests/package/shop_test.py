#!/usr/bin/env python3
"""The Open Shop Channel's manifest of the console's package,
platform/wii/pointchip.oscmeta, and the package it describes.
    shop_test.py manifest MANIFEST META_XML ICON VERSION HOMEPAGE
        its fields, each present and of the values the shop takes; its name,
        author and version as the Homebrew Channel's meta.xml gives them, whose
        long description names the peripherals it lists and the game folders;
        its source the project's home; the icon 128 by 48
    shop_test.py package MANIFEST ZIP VERSION
        the package (made by scripts/wii.sh) as the shop takes it: named as the
        source's file, holding apps/SLUG/ with boot.dol, meta.xml of the
        project's version and the icon 128 by 48 (exit status 77 without it)"""
import fnmatch
import json
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zipfile

CATEGORIES = {"demos", "emulators", "games", "media", "utilities"}
PERIPHERALS = {"Wii Remote", "Nunchuk", "Classic Controller", "GameCube Controller", "SDHC", "USB Keyboard",
               "Wii Zapper"}
PLATFORMS = {"wii", "vwii", "wii_mini"}
FORMATS = {"7z", "zip", "bztar", "gztar", "tar", "xztar", "rar"}
INFORMATION = {"name", "author", "category", "peripherals", "version"}
INFORMATION_OPTIONAL = {"author_preferred_contacts", "authors", "contributors", "supported_platforms", "flags",
                        "notices"}
SOURCES = {"github_release": ({"type", "format", "repository", "file"}, {"additional_files"}),
           "url": ({"type", "format", "location"}, {"user-agent"})}
# How meta.xml's long description names what the manifest lists among the
# peripherals (the others by their own names, in any case).
DESCRIBED = {"SDHC": "SD card", "USB Keyboard": "USB keyboard", "Wii Zapper": "Zapper"}
# What else an owner reads there: where the games are, on either device.
DESCRIPTION_NAMES = ["USB stick", "CHIP8", "SCHIP"]
# The Homebrew Channel draws the icon at this size.
ICON_SIZE = (128, 48)

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def png_size(data):
    """Width and height from a PNG's header, or None if it is no PNG."""
    if len(data) < 24 or data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def check_icon(name, data):
    """The icon (a PNG's bytes) is of the size the Homebrew Channel draws."""
    size = png_size(data)
    check(size == ICON_SIZE, f"{name} is {size}, not a PNG of {ICON_SIZE[0]} by {ICON_SIZE[1]}")


def keys(name, found, required, optional):
    missing = sorted(required - found.keys())
    unknown = sorted(found.keys() - required - optional)
    check(not missing, f"{name} lacks {', '.join(missing)}")
    check(not unknown, f"{name} has fields the shop does not know: {', '.join(unknown)}")


def word_list(name, value, allowed, most=lambda item: 1):
    if not check(isinstance(value, list) and value, f"{name} is not a list of at least one"):
        return
    for item in value:
        check(item in allowed, f"{name} holds {item!r}, not one of {sorted(allowed)}")
    for item in set(map(str, value)):
        check(value.count(item) <= most(item), f"{name} holds {item!r} {value.count(item)} times")


def manifest_fields(manifest):
    """The manifest's fields and their values; returns the source's file names."""
    check(isinstance(manifest, dict), "the manifest is not a JSON object")
    keys("the manifest", manifest, {"information", "source"}, {"treatments"})
    info = manifest.get("information", {})
    source = manifest.get("source", {})
    if not check(isinstance(info, dict) and isinstance(source, dict), "information or source is not an object"):
        return []
    keys("information", info, INFORMATION, INFORMATION_OPTIONAL)
    for field in ("name", "author", "version"):
        check(isinstance(info.get(field), str) and info.get(field, "").strip(), f"information.{field} is empty")
    check(info.get("category") in CATEGORIES, f"the category {info.get('category')!r} is not one of {sorted(CATEGORIES)}")
    # Up to four Wii Remotes; every other peripheral once.
    word_list("peripherals", info.get("peripherals"), PERIPHERALS, lambda p: 4 if p == "Wii Remote" else 1)
    if "supported_platforms" in info:
        word_list("supported_platforms", info["supported_platforms"], PLATFORMS)

    kind = source.get("type")
    if not check(kind in SOURCES, f"the source's type {kind!r} is not one of {sorted(SOURCES)}"):
        return []
    keys(f"the {kind} source", source, *SOURCES[kind])
    check(source.get("format") in FORMATS, f"the source's format {source.get('format')!r} is not one of {sorted(FORMATS)}")
    if kind == "url":
        check(re.fullmatch(r"https?://\S+", str(source.get("location", ""))), "the url source's location is no URL")
        return [os.path.basename(str(source.get("location", "")))]
    check(re.fullmatch(r"[A-Za-z0-9-]+/[A-Za-z0-9._-]+", str(source.get("repository", ""))),
          f"the repository {source.get('repository')!r} is not username/repository")
    files = source.get("file")
    files = files if isinstance(files, list) else [files]
    check(files and all(isinstance(f, str) and f for f in files), "the source's file is not a name or list of names")
    return [f for f in files if isinstance(f, str)]


def meta_fields(data):
    root = ET.fromstring(data)
    check(root.tag == "app", "meta.xml's root is not <app>")
    return {child.tag: (child.text or "").strip() for child in root}


def manifest_test(path, meta_xml, icon, version, homepage):
    manifest = json.load(open(path, encoding="utf-8"))
    manifest_fields(manifest)
    info = manifest.get("information", {}) if isinstance(manifest, dict) else {}
    source = manifest.get("source", {}) if isinstance(manifest, dict) else {}
    meta = meta_fields(open(meta_xml, "rb").read())
    check(info.get("name") == meta.get("name"), f"the manifest names {info.get('name')!r}, meta.xml {meta.get('name')!r}")
    check(info.get("author") == meta.get("coder"),
          f"the manifest's author is {info.get('author')!r}, meta.xml's coder {meta.get('coder')!r}")
    # "auto" takes the version from the package's meta.xml, which scripts/wii.sh
    # fills with the project's; an explicit one must be the project's.
    if info.get("version") == "auto":
        check(meta.get("version") in ("@VERSION@", version),
              f"meta.xml's version is {meta.get('version')!r}: neither the project's {version} nor filled in with it")
    else:
        check(info.get("version") == version, f"the manifest's version {info.get('version')!r} is not the project's {version}")
    # The long description tells an owner what the shop's listing says it
    # takes, and where the games go.
    description = meta.get("long_description", "").lower()
    for name in [DESCRIBED.get(p, p) for p in info.get("peripherals", [])] + DESCRIPTION_NAMES:
        check(name.lower() in description, f"meta.xml's long description does not name {name!r}")
    if source.get("type") == "github_release":
        check(homepage == "https://github.com/" + str(source.get("repository")),
              f"the repository {source.get('repository')!r} is not the project's home {homepage}")
    check_icon(icon, open(icon, "rb").read())
    return "PASS: the manifest has every field the shop needs, of the values it takes, agrees with meta.xml (whose " \
           "long description names its peripherals and the game folders) and names the project's home; the icon is " \
           "128 by 48"


def package_test(path, package, version):
    if not os.path.isfile(package):
        print(f"SKIP: no console package at {package} (scripts/wii.sh builds it)")
        sys.exit(77)
    manifest = json.load(open(path, encoding="utf-8"))
    files = manifest_fields(manifest)
    name = os.path.basename(package)
    check(any(fnmatch.fnmatchcase(name, f) for f in files), f"the source's file {files} does not match {name}")
    check(name.endswith(".zip") == (manifest.get("source", {}).get("format") == "zip"),
          f"{name} is not of the source's format {manifest.get('source', {}).get('format')!r}")
    # The slug is the manifest's name: the shop installs apps/SLUG/.
    slug = os.path.basename(path).removesuffix(".oscmeta")
    app = f"apps/{slug}/"
    with zipfile.ZipFile(package) as archive:
        entries = archive.namelist()
        for f in ("boot.dol", "meta.xml", "icon.png"):
            check(app + f in entries, f"{name} holds no {app}{f}")
        others = sorted({e.split("/")[1] for e in entries if e.startswith("apps/") and e.count("/") >= 2} - {slug})
        check(not others, f"{name} holds other apps: {others}")
        if app + "boot.dol" in entries:
            # A DOL's header: 18 section offsets, addresses and sizes, the
            # BSS and the entry point, 0x100 bytes; its first text section
            # starts past it.
            dol = archive.read(app + "boot.dol")
            check(len(dol) > 0x100 and struct.unpack(">I", dol[:4])[0] >= 0x100,
                  f"{app}boot.dol is no DOL ({len(dol)} bytes)")
        if app + "meta.xml" in entries:
            meta = meta_fields(archive.read(app + "meta.xml"))
            check(meta.get("version") == version, f"{app}meta.xml's version is {meta.get('version')!r}, not {version}")
            check(meta.get("name") == manifest.get("information", {}).get("name"),
                  f"{app}meta.xml names {meta.get('name')!r}")
            check(re.fullmatch(r"\d{14}", meta.get("release_date", "")), f"{app}meta.xml's release date is "
                  f"{meta.get('release_date')!r}, not YYYYmmddHHMMSS")
        if app + "icon.png" in entries:
            check_icon(app + "icon.png", archive.read(app + "icon.png"))
    return f"PASS: {name} is the source's file and holds {app}boot.dol, meta.xml of version {version} and the " \
           "icon 128 by 48"


def main():
    mode, args = sys.argv[1], sys.argv[2:]
    passed = manifest_test(*args) if mode == "manifest" else package_test(*args)
    if failures:
        print("FAIL: " + "\n      ".join(failures))
        return 1
    print(passed)
    return 0


if __name__ == "__main__":
    sys.exit(main())

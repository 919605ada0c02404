#!/usr/bin/python3
"""Writes a vCard file back as a contact program does, with vobject, Python's vCard library:
each card parsed and serialised again by vobject (its own order of properties, its own escaping
and folding), empty properties dropped, the cards sorted by name. With --drop-extensions the
X- properties go too.

usage: vobject_rewrite.py IN.vcf OUT.vcf [--drop-extensions]"""

import sys

import vobject


def is_empty(line):
    value = line.value
    if isinstance(value, list):
        return all(v == "" for v in value)
    return str(value).strip(" ;") == ""


def main(source, target, drop_extensions):
    with open(source, encoding="utf-8") as f:
        cards = list(vobject.readComponents(f.read()))
    for card in cards:
        for line in list(card.getChildren()):
            if line.name == "VERSION":
                continue
            if is_empty(line) or (drop_extensions and line.name.startswith("X-")):
                card.remove(line)
    cards.sort(key=lambda card: card.fn.value)
    with open(target, "w", encoding="utf-8", newline="") as f:
        for card in cards:
            f.write(card.serialize())


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], "--drop-extensions" in sys.argv[3:])

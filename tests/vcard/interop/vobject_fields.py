#!/usr/bin/python3
"""Reads a vCard file with vobject, Python's vCard library, and prints what it read of each card,
one property a line, so that a test can compare it field by field with what it exported.

Each card starts with "card"; then "NAME value" lines in a fixed order, only for the properties
the card has. A line end inside a value is written as the two characters "\\n"."""

import sys

import vobject


def shown(value):
    return str(value).replace("\r\n", "\n").replace("\n", "\\n")


def main(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    out = []
    for card in vobject.readComponents(text):
        out.append("card")

        def lines(name):
            return card.contents.get(name, [])

        for name in ("uid", "fn", "x-kalepo-title"):
            for line in lines(name):
                out.append(f"{name} {shown(line.value)}")
        for line in lines("tel"):
            types = ",".join(sorted(t.lower() for t in line.params.get("TYPE", [])))
            out.append(f"tel {types} {shown(line.value)}")
        for name in ("email", "url"):
            for line in lines(name):
                out.append(f"{name} {shown(line.value)}")
        for line in lines("adr"):
            out.append(f"adr {shown(line.value.street)}")
        for name in ("label", "note"):
            for line in lines(name):
                out.append(f"{name} {shown(line.value)}")
        for line in lines("categories"):
            out.append("categories " + ",".join(shown(v) for v in line.value))
        for name in ("x-kalepo-order", "x-kalepo-parent"):
            for line in lines(name):
                out.append(f"{name} {shown(line.value)}")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])

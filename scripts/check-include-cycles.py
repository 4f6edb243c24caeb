#!/usr/bin/env python3
"""Fails when the folders of a source tree include each other in a loop.

Each folder that holds code is a node; a file's #include "..." of a file in
another folder is an edge. Every subsystem folder includes
launcher/window1.h, so a loop through the launcher would tie them all
together; the shared leaves (text, widgets, preferences, platform) sit
below. Prints each loop with the includes that close it.

Usage: check-include-cycles.py SRC_DIR"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_edges(root):
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                files[os.path.relpath(path, root)] = path
    edges = {}
    for rel, path in files.items():
        with open(path, encoding="utf-8", errors="replace") as source:
            text = source.read()
        for included in INCLUDE.findall(text):
            # Includes are written from the source root; one beside the
            # including file is taken too.
            beside = os.path.normpath(os.path.join(os.path.dirname(rel), included))
            target = beside if beside in files else included
            if target not in files:
                continue
            a, b = os.path.dirname(rel) or ".", os.path.dirname(target) or "."
            if a != b:
                edges.setdefault(a, {}).setdefault(b, []).append(f"{rel} -> {target}")
    return edges


def strongly_connected(edges):
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in edges.get(v, {}):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


def main():
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        sys.exit(__doc__)
    edges = folder_edges(sys.argv[1])
    loops = strongly_connected(edges)
    for component in loops:
        print("folders that include each other:", ", ".join(component))
        for a in component:
            for b in sorted(edges.get(a, {})):
                if b in component:
                    for line in edges[a][b]:
                        print("   ", line)
    if loops:
        return 1
    print(f"no include loop between the {len(edges)} folders that include others")
    return 0


if __name__ == "__main__":
    sys.exit(main())

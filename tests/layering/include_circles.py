#!/usr/bin/env python3
"""Fails when the files of a source folder include each other in a circle.

A file pair (X.h with X.cpp) counts as one unit: the pages of the main
window are pairs, and a page whose source includes the window's header
while the window's source includes the page's header closes a circle even
though no header includes another. Prints every circle found, with the
include lines that close it, and exits 1; exits 0 when there is none.

Usage: include_circles.py SOURCE_ROOT FOLDER   (e.g. src ui)
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def units(root, folder):
    """Each unit (path without extension, from root) with the units of the
    folder it includes and where."""
    graph = {}
    for directory, _, files in os.walk(os.path.join(root, folder)):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(directory, name)
            unit = os.path.splitext(os.path.relpath(path, root))[0]
            edges = graph.setdefault(unit, {})
            with open(path, encoding="utf-8") as source:
                for match in INCLUDE.finditer(source.read()):
                    target = os.path.splitext(match.group(1))[0]
                    if target != unit and target.startswith(folder + "/"):
                        edges.setdefault(target, os.path.relpath(path, root))
    return graph


def circles(graph):
    """The strongly connected components of more than one unit (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(unit):
        index[unit] = low[unit] = counter[0]
        counter[0] += 1
        stack.append(unit)
        on_stack.add(unit)
        for target in graph.get(unit, {}):
            if target not in graph:
                continue
            if target not in index:
                visit(target)
                low[unit] = min(low[unit], low[target])
            elif target in on_stack:
                low[unit] = min(low[unit], index[target])
        if low[unit] == index[unit]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == unit:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for unit in sorted(graph):
        if unit not in index:
            visit(unit)
    return found


def main():
    root, folder = sys.argv[1], sys.argv[2]
    graph = units(root, folder)
    found = circles(graph)
    for component in found:
        print("include circle of %d units:" % len(component))
        members = set(component)
        for unit in component:
            for target, where in sorted(graph[unit].items()):
                if target in members:
                    print("  %s includes %s.h" % (where, target))
    if found:
        return 1
    print("no include circle among %d units of %s/%s" % (len(graph), root, folder))
    return 0


if __name__ == "__main__":
    sys.exit(main())

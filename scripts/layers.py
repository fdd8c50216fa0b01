#!/usr/bin/env python3
"""Checks the project's layering against the table of allowed arrows (cmake/layers.txt).

Two readings, one table. The text: every `#include "..."` of a tracked C++ file and every link list
of the CMake files (the DEPS and PRIVATE_DEPS of the project's target helpers,
target_link_libraries) is an arrow from the unit that holds the file or defines the target to the
unit of what it names; these are reported with the file and line that spell them, and an include
of another unit's `internal/` header too. The build (scripts/layers_build.py, in build/asan unless
--build names another folder, which it brings up to date first): the headers each object really
read and the link items CMake resolved for each target, whatever spelled them; an arrow the text
already named is not repeated. An arrow the table does not allow, and a link to a target that does
not exist, make the exit status 1.

The table: one line per unit, `UNIT [FOLDER ...] : USES ...`. A unit is a folder (the UNIT
itself unless FOLDERs are listed, for a unit spread over several folders); a file belongs to the
unit of the longest folder that holds it. A unit may use what it lists and everything those
units may use. The table itself must have no cycle.
"""

import argparse
import os
import re
import subprocess
import sys

import layers_build

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # --root DIR checks another tree
TABLE = os.path.join("cmake", "layers.txt")
BUILD = os.path.join("build", "asan")  # the sanitizer build of `scripts/dev test`
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc")
DATA = "tests/data/"  # test inputs, the layering check's own small tree among them
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


class Table:
    def __init__(self, path):
        self.folders = {}  # folder -> unit
        self.uses = {}  # unit -> units it lists
        self.problems = []
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            for number, raw in enumerate(f, 1):
                line = raw.split("#", 1)[0].strip()
                if not line:
                    continue
                if ":" not in line:
                    self.problems.append(f"{path}:{number}: expected 'UNIT [FOLDER ...] : USES ...'")
                    continue
                head, tail = line.split(":", 1)
                names = head.split()
                unit, folders = names[0], names[1:] or names[:1]
                if unit in self.uses:
                    self.problems.append(f"{path}:{number}: unit {unit} is listed twice")
                self.uses[unit] = tail.split()
                for folder in folders:
                    self.folders[folder.rstrip("/")] = unit
        for unit, used in self.uses.items():
            for u in used:
                if u not in self.uses:
                    self.problems.append(f"{path}: {unit} uses {u}, which is no unit of the table")
        self.reach = {u: self._closure(u) for u in self.uses}
        for unit, reached in self.reach.items():
            if unit in reached:
                self.problems.append(f"{path}: {unit} reaches itself: the table has a cycle")

    def _closure(self, unit):
        seen, todo = set(), list(self.uses.get(unit, []))
        while todo:
            u = todo.pop()
            if u in seen or u not in self.uses:
                continue
            seen.add(u)
            todo.extend(self.uses[u])
        return seen

    def unit_of(self, path):
        folder = os.path.dirname(path)
        while folder:
            if folder in self.folders:
                return self.folders[folder]
            folder = os.path.dirname(folder)
        return None

    def allows(self, source, target):
        return source == target or target in self.reach.get(source, set())


def tracked_files():
    """The files git knows (tracked, or new and not ignored); outside a checkout every file but
    those of build folders."""
    listing = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"],
                             cwd=ROOT, capture_output=True, text=True)
    if listing.returncode == 0 and os.path.isdir(os.path.join(ROOT, ".git")):
        paths = listing.stdout.splitlines()
    else:
        paths = []
        for d, folders, names in os.walk(ROOT):
            folders[:] = [f for f in folders
                          if not os.path.isfile(os.path.join(d, f, "CMakeCache.txt"))]
            paths += [os.path.relpath(os.path.join(d, f), ROOT) for f in names]
    return sorted(p for p in paths
                  if not p.startswith(DATA) and os.path.isfile(os.path.join(ROOT, p)))


def check_includes(table, files, problems, reported):
    """`reported` gets the arrows (unit, unit) of the includes reported."""
    for path in files:
        if not path.endswith(SOURCE_ENDINGS):
            continue
        source = table.unit_of(path)
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                included = m.group(1)
                if not os.path.exists(os.path.join(ROOT, included)):
                    continue  # a system or generated header
                target = table.unit_of(included)
                where = f"{path}:{number}"
                if source is None:
                    problems.append(f"{where}: {path} lies in no unit of {TABLE}")
                elif target is None:
                    problems.append(f"{where}: {included} lies in no unit of {TABLE}")
                elif "/internal/" in included and target != source:
                    problems.append(f"{where}: {source} includes {included}, internal to {target}")
                elif not table.allows(source, target):
                    problems.append(f"{where}: {source} may not include {included} ({target})")
                    reported.add((source, target))


# The project's own target helpers and CMake's link command, with the keywords that end or
# switch a list of targets.
DEFINERS = ("gc_library", "gc_executable", "gc_test", "gc_benchmark", "add_library",
            "add_executable")
LIST_WORDS = {"DEPS", "PRIVATE_DEPS"}
LINK_WORDS = {"PUBLIC", "PRIVATE", "INTERFACE"}
OTHER_WORDS = {"SOURCES", "TIMEOUT", "STATIC", "SHARED", "OBJECT", "IMPORTED", "ALIAS"}


def cmake_calls(path):
    """(command, [(word, line)], line) for every call of a CMake file, comments dropped."""
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        text = f.read()
    calls, i, line = [], 0, 1
    call = re.compile(r"([A-Za-z_][A-Za-z0-9_]*)\s*\(")
    while i < len(text):
        if text[i] == "#":
            j = text.find("\n", i)
            i = len(text) if j < 0 else j
            continue
        if text[i] == "\n":
            line += 1
            i += 1
            continue
        m = call.match(text, i)
        if not m or (i > 0 and (text[i - 1].isalnum() or text[i - 1] == "_")):
            i += 1
            continue
        start_line, depth, j, words, word, word_line = line, 1, m.end(), [], "", line
        while j < len(text) and depth:
            c = text[j]
            if c == "#":
                k = text.find("\n", j)
                j = len(text) if k < 0 else k
                continue
            if c in "()":
                depth += 1 if c == "(" else -1
            if c.isspace() or c in "()":
                if word:
                    words.append((word, word_line))
                    word = ""
                if c == "\n":
                    line += 1
            else:
                if not word:
                    word_line = line
                word += c
            j += 1
        calls.append((m.group(1), words, start_line))
        i = j
    return calls


def check_links(table, files, problems, reported):
    """`reported` gets the links (target, target) reported; returns the unit of each target
    defined."""
    defined = {}  # target -> (unit, where)
    links = []  # (target, dependency, where)
    for path in files:
        if os.path.basename(path) != "CMakeLists.txt" and not path.endswith(".cmake"):
            continue
        unit = table.unit_of(path)
        for command, words, line in cmake_calls(path):
            if not words:
                continue
            name = words[0][0]
            if command in DEFINERS and not name.startswith("$"):
                defined[name] = (unit, f"{path}:{line}")
            if command in DEFINERS and command.startswith("gc_"):
                in_list = False
                for word, wline in words[1:]:
                    if word in LIST_WORDS:
                        in_list = True
                    elif word in OTHER_WORDS or word in LINK_WORDS:
                        in_list = False
                    elif in_list:
                        links.append((name, word, f"{path}:{wline}"))
            elif command == "target_link_libraries":
                for word, wline in words[1:]:
                    if word not in LINK_WORDS:
                        links.append((name, word, f"{path}:{wline}"))
    for target, dependency, where in links:
        if "::" in dependency or dependency.startswith("$") or dependency.startswith("-"):
            continue  # an imported package, a generator expression or a flag
        if target not in defined:
            continue  # a helper's own parameter, not a project target
        if dependency not in defined:
            problems.append(f"{where}: {target} links {dependency}, which is no target")
            continue
        source, target_unit = defined[target][0], defined[dependency][0]
        if source is None or target_unit is None:
            problems.append(f"{where}: {target} or {dependency} lies in no unit of {TABLE}")
        elif not table.allows(source, target_unit):
            problems.append(f"{where}: {target} ({source}) may not link {dependency} ({target_unit})")
            reported.add((target, dependency))
    return {name: unit for name, (unit, _) in defined.items()}


def main():
    global ROOT
    parser = argparse.ArgumentParser(description="Checks the layering against cmake/layers.txt.")
    parser.add_argument("--root", help="the tree to check (this one by default)")
    parser.add_argument("--build", help=f"its configured build to read (ROOT/{BUILD} by default)")
    args = parser.parse_args()
    if args.root:
        ROOT = os.path.abspath(args.root)
    build = os.path.abspath(args.build) if args.build else os.path.join(ROOT, BUILD)
    shown = os.path.relpath(build, ROOT) if build.startswith(ROOT + os.sep) else build
    table = Table(TABLE)
    problems = list(table.problems)
    files = tracked_files()
    arrows, links = set(), set()
    check_includes(table, files, problems, arrows)
    defined = check_links(table, files, problems, links)
    if layers_build.refresh(build, shown, problems):
        layers_build.check_reads(table, ROOT, build, shown, arrows, problems)
        layers_build.check_links(table, build, defined, links, problems)
    for p in problems:
        print(p)
    if problems:
        print(f"layers: {len(problems)} problem(s) against {TABLE}")
        return 1
    print(f"layers: every include and link follows {TABLE}, in the sources and in {shown}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

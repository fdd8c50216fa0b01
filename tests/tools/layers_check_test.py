#!/usr/bin/env python3
"""The layering check (scripts/layers.py) against the ways a forbidden dependency still builds.

Each case adds one dependency of the engine on content (or of the engine's tests on content) to a
copy of a small project (tests/data/layers_build, with the project's cmake/Targets.cmake), builds
it, runs the check and expects it to fail on a line that names the forbidden arrow. The copy is
built before the check runs, so a check that reads only the sources can be given with --check and
shows what it lets through.

usage: layers_check_test.py [--check SCRIPT] [--cxx COMPILER] [--verbose] [CASE ...]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIXTURE = os.path.join(ROOT, "tests", "data", "layers_build")
BUILD = os.path.join("build", "asan")  # where the check looks by default
ENGINE_ON_CONTENT = r"engine/core\b.*\bmay not\b.*\bcontent\b"
TESTS_ON_CONTENT = r"tests/engine\b.*\bmay not\b.*\bcontent\b"


def prepend(text):
    return lambda old: text + old


def append(text):
    return lambda old: old + text


def write(text):
    return lambda old: text


def include_in_log(line):
    return {"engine/core/Log.cpp": prepend(line + "\n")}


def engine_cmake(text):
    return {"engine/core/CMakeLists.txt": write(text)}


# (name, {path: edit of its text}, a pattern the check's output must match on one line)
CASES = [
    ("include relative to the file", include_in_log('#include "../../content/AAPath.h"'),
     ENGINE_ON_CONTENT),
    ("include through dot-dot", include_in_log('#include "engine/core/../../content/AAPath.h"'),
     ENGINE_ON_CONTENT),
    ("include in angle brackets", include_in_log("#include <content/AAPath.h>"),
     ENGINE_ON_CONTENT),
    ("include through a macro",
     include_in_log('#define GC_PATH_HEADER "content/AAPath.h"\n#include GC_PATH_HEADER'),
     ENGINE_ON_CONTENT),
    ("include in an .inl file",
     {"engine/core/Log.inl": write('#include "content/AAPath.h"\n'),
      "engine/core/Log.cpp": prepend('#include "engine/core/Log.inl"\n')},
     ENGINE_ON_CONTENT),
    ("test data header included by a test",
     {"tests/data/probe/Paths.h": write('#pragma once\n\n#include "content/AAPath.h"\n'),
      "tests/engine/LogTest.cpp": prepend('#include "tests/data/probe/Paths.h"\n')},
     TESTS_ON_CONTENT),
    ("link through a variable",
     engine_cmake("set(PATHS content)\n"
                  "gc_library(engine_core SOURCES Log.cpp)\n"
                  "target_link_libraries(engine_core PUBLIC ${PATHS})\n"),
     ENGINE_ON_CONTENT),
    ("DEPS through a variable",
     engine_cmake("set(PATHS content)\ngc_library(engine_core SOURCES Log.cpp DEPS ${PATHS})\n"),
     ENGINE_ON_CONTENT),
    ("link in a generator expression",
     engine_cmake("gc_library(engine_core SOURCES Log.cpp DEPS $<LINK_ONLY:content>)\n"),
     ENGINE_ON_CONTENT),
    ("link interface set as a property",
     engine_cmake("gc_library(engine_core SOURCES Log.cpp)\n"
                  "set_property(TARGET engine_core APPEND PROPERTY\n"
                  "             INTERFACE_LINK_LIBRARIES content)\n"),
     ENGINE_ON_CONTENT),
    ("link for the whole directory",
     engine_cmake("link_libraries(content)\ngc_library(engine_core SOURCES Log.cpp)\n"),
     ENGINE_ON_CONTENT),
    ("include directory of another folder",
     {**engine_cmake("gc_library(engine_core SOURCES Log.cpp)\n"
                     "target_include_directories(engine_core PRIVATE\n"
                     "                           ${PROJECT_SOURCE_DIR}/content)\n"),
      **include_in_log('#include "AAPath.h"')},
     ENGINE_ON_CONTENT),
]


def run(args, cwd, what):
    done = subprocess.run(args, cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"{what} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return done


class Tree:
    """A copy of the fixture under git (the check lists files through git), configured once."""

    def __init__(self, where, cxx):
        self.path = os.path.join(where, "tree")
        shutil.copytree(FIXTURE, self.path)
        shutil.copy(os.path.join(ROOT, "cmake", "Targets.cmake"), os.path.join(self.path, "cmake"))
        with open(os.path.join(self.path, ".gitignore"), "w", encoding="utf-8") as f:
            f.write("/build/\n")
        run(["git", "init", "-q"], self.path, "git init")
        run(["git", "add", "-A"], self.path, "git add")
        run(["git", "-c", "user.name=layers", "-c", "user.email=layers@localhost", "commit", "-qm",
             "fixture"], self.path, "git commit")
        configure = ["cmake", "-G", "Ninja", "-S", ".", "-B", BUILD, "-DCMAKE_BUILD_TYPE=Debug"]
        if cxx:
            configure.append(f"-DCMAKE_CXX_COMPILER={cxx}")
        run(configure, self.path, "configure")

    def reset(self):
        run(["git", "checkout", "-q", "--", "."], self.path, "git checkout")
        run(["git", "clean", "-qfd"], self.path, "git clean")  # the ignored build stays

    def apply(self, edits):
        for rel, edit in edits.items():
            path = os.path.join(self.path, rel)
            old = ""
            if os.path.exists(path):
                with open(path, encoding="utf-8") as f:
                    old = f.read()
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(edit(old))

    def build(self):
        run(["ninja", "-C", BUILD], self.path, "build")

    def check(self, script):
        done = subprocess.run([sys.executable, script, "--root", self.path], capture_output=True,
                              text=True)
        return done.returncode, done.stdout + done.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", default=os.path.join(ROOT, "scripts", "layers.py"))
    parser.add_argument("--cxx", default="")
    parser.add_argument("--verbose", action="store_true", help="the check's output of every case")
    parser.add_argument("cases", nargs="*", help="only the cases whose name contains one of these")
    args = parser.parse_args()
    cases = [c for c in CASES if not args.cases or any(s in c[0] for s in args.cases)]
    failed = []
    with tempfile.TemporaryDirectory(prefix="layers-check-") as where:
        tree = Tree(where, args.cxx)
        # The fixture as it is follows its table: a case below fails for its own edit only.
        tree.build()
        status, output = tree.check(args.check)
        if status != 0:
            print(f"[unchanged fixture] the check fails ({status}):\n{output}")
            return 1
        for name, edits, arrow in cases:
            tree.reset()
            tree.apply(edits)
            try:
                tree.build()
            except RuntimeError as e:
                failed.append(name)
                print(f"[{name}] the case does not build: {e}")
                continue
            status, output = tree.check(args.check)
            named = any(re.search(arrow, line) for line in output.splitlines())
            if status == 1 and named:
                print(f"[{name}] ok")
                if args.verbose:
                    print("".join(f"[{name}]   {line}\n" for line in output.splitlines()))
                continue
            failed.append(name)
            print(f"[{name}] expected exit status 1 and a line matching '{arrow}', got {status}:")
            print("".join(f"[{name}]   {line}\n" for line in output.splitlines()))
    if failed:
        names = ", ".join(failed)
        print(f"layers_check_test: {len(failed)} of {len(cases)} case(s) failed: {names}")
        return 1
    print(f"layers_check_test: {len(cases)} case(s) passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

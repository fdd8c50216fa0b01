"""The layering check's second half: what a configured and built tree resolved (scripts/layers.py).

The compiler and CMake know what the text of the files only suggests. Every header an object read
(its depfile, kept by ninja: `ninja -t deps`) is an arrow from the unit of the object's source to
the header's unit, whatever spelled the include (a relative path, angle brackets, a macro, an
include directory, a header of another kind). Every link item of a target (CMake's --graphviz
output: the link implementation and the link interface of each target, variables and generator
expressions resolved) is an arrow from the unit of the folder that defines the target to the unit
of the target it names (CMake's file API codemodel gives each target's folder, its kind and the
call that linked it). Headers and libraries outside the tree, and files of the build folder
itself, are no unit's; a program that a test runs is built first, not linked.
"""

import glob
import json
import os
import re
import shlex
import shutil
import subprocess

QUERY = os.path.join(".cmake", "api", "v1", "query", "client-layers", "codemodel-v2")
REPLY = os.path.join(".cmake", "api", "v1", "reply")
GRAPH = os.path.join("layers", "links.dot")


def _run(args, what, problems):
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode == 0:
        return True
    lines = [l for l in (done.stdout + done.stderr).splitlines() if not re.match(r"\[\d+/\d+\]", l)]
    tail = "\n".join(lines[-40:])
    problems.append(f"{what} failed ({done.returncode}); its last lines:\n{tail}")
    return False


def refresh(build, shown, problems):
    """Asks CMake for the codemodel and the link graph, then brings the build up to date."""
    if not os.path.isfile(os.path.join(build, "build.ninja")):
        problems.append(f"{shown}: no configured build to read (scripts/dev layers configures and "
                        "builds it)")
        return False
    query = os.path.join(build, QUERY)
    os.makedirs(os.path.dirname(query), exist_ok=True)
    open(query, "a", encoding="utf-8").close()
    graph = os.path.join(build, GRAPH)
    shutil.rmtree(os.path.dirname(graph), ignore_errors=True)
    os.makedirs(os.path.dirname(graph))
    return (_run(["cmake", f"--graphviz={graph}", build], f"cmake in {shown}", problems) and
            _run(["ninja", "-C", build], f"the build in {shown}", problems))


class Tree:
    """Paths as the table names them: relative to the root, None outside it or in the build."""

    def __init__(self, root, build):
        self.root = os.path.realpath(root)
        self.build = os.path.realpath(build)
        self._seen = {}

    def relative(self, path, base):
        key = (path, base)
        if key not in self._seen:
            full = os.path.realpath(os.path.join(base, path))
            inside = full.startswith(self.root + os.sep) and not (
                full == self.build or full.startswith(self.build + os.sep))
            self._seen[key] = os.path.relpath(full, self.root) if inside else None
        return self._seen[key]


def _object_sources(build, tree, problems):
    """object (as ninja names it) -> source path, from the compile database."""
    path = os.path.join(build, "compile_commands.json")
    if not os.path.isfile(path):
        problems.append(f"{path}: missing (the project sets CMAKE_EXPORT_COMPILE_COMMANDS)")
        return {}
    with open(path, encoding="utf-8") as f:
        entries = json.load(f)
    objects = {}
    for e in entries:
        output = e.get("output")  # CMake writes it from 3.27 on; the -o of the command before
        if output is None:
            words = e.get("arguments") or shlex.split(e.get("command", ""))
            output = next((words[i + 1] for i, w in enumerate(words[:-1]) if w == "-o"), None)
        if output is None:
            problems.append(f"{path}: no object named for {e['file']}")
            continue
        out = os.path.relpath(os.path.join(e["directory"], output), build)
        objects[out] = tree.relative(e["file"], e["directory"])
    return objects


def _ninja_deps(build, problems):
    """object -> (valid, [paths as ninja recorded them, relative to the build folder])."""
    done = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True)
    if done.returncode != 0:
        problems.append(f"ninja -t deps in {build} failed: {done.stderr.strip()}")
        return {}
    deps, current = {}, None
    head = re.compile(r"^(\S.*): #deps \d+, deps mtime \d+ \((\w+)\)$")
    for line in done.stdout.splitlines():
        m = head.match(line)
        if m:
            current = []
            deps[m.group(1)] = (m.group(2) == "VALID", current)
        elif line.startswith("    ") and current is not None:
            current.append(line.strip())
    return deps


def check_reads(table, root, build, shown, reported, problems):
    """Every header each object read, against the unit of the object's source.

    `reported` holds the arrows (unit, unit) the include lines already name with file and line;
    they are not repeated."""
    tree = Tree(root, build)
    recorded = _ninja_deps(build, problems)
    arrows = {}  # (unit, unit) -> (first source, the header it read, every source)
    outside = set()
    for obj, source in sorted(_object_sources(build, tree, problems).items()):
        if source is None:
            continue  # a source the build wrote
        if obj not in recorded or not recorded[obj][0]:
            problems.append(f"{shown}/{obj}: no valid record of the headers it read (build it)")
            continue
        unit = table.unit_of(source)
        if unit is None:
            outside.add(source)
            continue
        for header in recorded[obj][1]:
            rel = tree.relative(header, build)
            if rel is None or rel == source:
                continue
            used = table.unit_of(rel)
            if used is None:
                outside.add(rel)
            elif not table.allows(unit, used) and (unit, used) not in reported:
                arrows.setdefault((unit, used), (source, rel, set()))[2].add(source)
    for (unit, used), (source, header, sources) in sorted(arrows.items()):
        more = len(sources) - 1
        also = f" ({more} more source(s) of {unit} read {used} too)" if more else ""
        problems.append(f"{source}: {unit} may not use {used}: compiling it read {header}{also}")
    for path in sorted(outside):
        problems.append(f"{path}: compiled or read by the build, but lies in no unit of the table")


def _codemodel(build, problems):
    """name -> the target's object in the file API's codemodel reply."""
    indexes = sorted(glob.glob(os.path.join(build, REPLY, "index-*.json")))
    if not indexes:
        problems.append(f"{build}: CMake wrote no file API reply")
        return {}
    with open(indexes[-1], encoding="utf-8") as f:
        index = json.load(f)
    try:
        model_file = index["reply"]["client-layers"]["codemodel-v2"]["jsonFile"]
    except KeyError:
        problems.append(f"{indexes[-1]}: no codemodel-v2 reply for the layering check")
        return {}
    with open(os.path.join(build, REPLY, model_file), encoding="utf-8") as f:
        model = json.load(f)
    targets = {}
    for entry in model["configurations"][0]["targets"]:
        with open(os.path.join(build, REPLY, entry["jsonFile"]), encoding="utf-8") as f:
            targets[entry["name"]] = json.load(f)
    return targets


def _frames(target, backtrace):
    """file:line of each call a backtrace of the file API goes through, innermost first."""
    graph = target.get("backtraceGraph", {})
    nodes, files = graph.get("nodes", []), graph.get("files", [])
    frames = []
    while backtrace is not None and backtrace < len(nodes):
        node = nodes[backtrace]
        if "line" in node:
            frames.append(f"{files[node['file']]}:{node['line']}")
        backtrace = node.get("parent")
    return frames


def _listfile(target):
    folder = target["paths"]["source"]
    return "CMakeLists.txt" if folder == "." else f"{folder}/CMakeLists.txt"


def _call_site(target, backtrace):
    """The call in a CMakeLists.txt that a backtrace goes through (not the helper's own line)."""
    frames = _frames(target, backtrace)
    for frame in frames:
        if os.path.basename(frame.rsplit(":", 1)[0]) == "CMakeLists.txt":
            return frame
    return frames[0] if frames else _listfile(target)


def _link_site(targets, by_id, source, used):
    """Where `source` was made to link `used`: the backtrace of that dependency; else (a cycle of
    static libraries keeps one direction, a link interface none) the call in the source's own
    CMakeLists.txt that put `used` on some program's link line; else where `source` is made."""
    target = targets[source]
    for d in target.get("dependencies", []):
        if by_id.get(d["id"]) == used and "backtrace" in d:
            return _call_site(target, d["backtrace"])
    artifacts = {os.path.normpath(a["path"]) for a in targets[used].get("artifacts", [])}
    own = _listfile(target) + ":"
    for other in targets.values():
        for fragment in other.get("link", {}).get("commandFragments", []):
            if (fragment.get("role") == "libraries" and "backtrace" in fragment and
                    os.path.normpath(fragment["fragment"]) in artifacts):
                for frame in _frames(other, fragment["backtrace"]):
                    if frame.startswith(own):
                        return frame
    return _call_site(target, target.get("backtrace"))


def _graph_edges(build, problems):
    """(name, name, style) of every link item in CMake's graph of the targets, and the names of
    its interface libraries."""
    path = os.path.join(build, GRAPH)
    if not os.path.isfile(path):
        problems.append(f"{path}: CMake wrote no link graph")
        return [], set()
    names, edges, interfaces = {}, [], set()
    node = re.compile(r'^\s*"(node\d+)" \[ label = "((?:[^"\\]|\\.)*)", shape = (\w+) \];')
    edge = re.compile(r'^\s*"(node\d+)" -> "(node\d+)"(?: \[ style = (\w+) \])?')
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = node.match(line)
            if m:
                names[m.group(1)] = m.group(2)
                if m.group(3) == "pentagon":
                    interfaces.add(m.group(2))
                continue
            m = edge.match(line)
            if m:
                edges.append((m.group(1), m.group(2), m.group(3) or "solid"))
    return [(names[a], names[b], style) for a, b, style in edges
            if a in names and b in names], interfaces


def _definition(targets, name):
    target = targets.get(name)
    return _call_site(target, target.get("backtrace")) if target else f"the target {name}"


def _unit_of_target(table, target):
    return table.unit_of(_listfile(target))


def check_links(table, build, defined, reported, problems):
    """Every target's own link items (a path of allowed steps is allowed, so what a target links
    through others is judged step by step).

    `defined` gives the unit of each target that the CMake files name where they define it: the
    codemodel leaves out interface libraries without sources, whose unit comes from there.
    `reported` holds the (target, target) links the CMake files already name with file and line."""
    targets = _codemodel(build, problems)
    if not targets:
        return
    by_id = {t["id"]: name for name, t in targets.items()}
    edges, interfaces = _graph_edges(build, problems)
    units = {name: _unit_of_target(table, t) for name, t in targets.items()}
    for name in interfaces:
        if name not in targets and "::" not in name:  # the project's own, not a package's
            units[name] = defined.get(name)
    for source, used, style in edges:
        if source not in units or source == used:
            continue  # an imported target's own items
        if used not in units:
            if not ("::" in used or "/" in used or used.startswith("-")):
                problems.append(f"{_definition(targets, source)}: {source} links {used}, which is "
                                "no target")
            continue
        if used in targets and targets[used]["type"] in ("EXECUTABLE", "UTILITY"):
            continue  # a program a test runs, built first (add_dependencies)
        unit, used_unit = units[source], units[used]
        if unit is None or used_unit is None:
            problems.append(f"{_definition(targets, source)}: {source} or {used} lies in no unit "
                            "of the table")
        elif not table.allows(unit, used_unit) and (source, used) not in reported:
            where = (_link_site(targets, by_id, source, used)
                     if source in targets and used in targets else _definition(targets, source))
            if style == "dashed":  # the link interface only: what links the target gets it
                problems.append(f"{where}: {source} ({unit}) may not pass {used} ({used_unit}) "
                                "on to what links it (its link interface)")
            else:
                problems.append(f"{where}: {source} ({unit}) may not link {used} ({used_unit})")

#!/usr/bin/env python3
"""Checks that clang accepts the translation units of the named targets.

Reads a build folder's compile_commands.json (made by any compiler), and runs
each command of the named targets again with clang++ and -fsyntax-only:
every declaration and template is checked as clang compiles it, and nothing
is generated. The fuzzing configuration builds with clang while the normal
build uses GCC, so a construct only GCC accepts shows here first.

Usage: clang-syntax-check.py CLANGXX BUILD_DIR TARGET...
Runs two units at a time.
Exits 1 when clang rejects a unit, 2 when a target has no unit.
"""

import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile


def units(build_dir, targets):
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        commands = json.load(f)
    found = {target: [] for target in targets}
    for entry in commands:
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        output = arguments[arguments.index("-o") + 1] if "-o" in arguments else entry.get("output", "")
        match = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
        if match and match.group(1) in found:
            found[match.group(1)].append((entry["directory"], arguments))
    return found


def clang_command(clangxx, arguments, scratch):
    """The unit's command for clang: no output, and a precompiled header
    included as its plain text, since the one beside it is GCC's."""
    command = [clangxx, "-fsyntax-only", "-w"]
    rest = iter(arguments[1:])
    for argument in rest:
        if argument == "-o":
            next(rest)
        elif argument == "-include":
            header = next(rest)
            command += ["-include", plain_copy(header, scratch) if os.path.exists(header + ".gch") else header]
        elif argument not in ("-c", "-Winvalid-pch"):
            command.append(argument)
    return command


def plain_copy(header, scratch):
    copy = os.path.join(scratch, re.sub(r"[^A-Za-z0-9_.]", "_", header))
    if not os.path.exists(copy):
        with open(header, encoding="utf-8") as source, open(copy, "w", encoding="utf-8") as target:
            target.write(source.read())
    return copy


def check(clangxx, directory, arguments, scratch):
    result = subprocess.run(clang_command(clangxx, arguments, scratch), cwd=directory, capture_output=True, text=True)
    return result.returncode, arguments[-1], result.stderr


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    clangxx, build_dir, targets = sys.argv[1], sys.argv[2], sys.argv[3:]
    found = units(build_dir, targets)
    empty = [target for target, listed in found.items() if not listed]
    if empty:
        print("No translation units for: " + " ".join(empty), file=sys.stderr)
        return 2
    # A source several targets compile (the seed replayer of every fuzz
    # target) is checked once.
    jobs = list({job[1][-1]: job for listed in found.values() for job in listed}.values())
    failed = 0
    with tempfile.TemporaryDirectory() as scratch, concurrent.futures.ThreadPoolExecutor(
        max_workers=2
    ) as pool:
        for code, source, errors in pool.map(lambda job: check(clangxx, *job, scratch), jobs):
            if code != 0:
                failed += 1
                print(f"clang rejects {source}:\n{errors}", file=sys.stderr)
    print(f"{len(jobs) - failed} of {len(jobs)} units of {len(targets)} targets pass clang's syntax check")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Samples mutants of zonpel's sources and reports how many the tests kill.

    bench/mutants.py [--sample N] [--seed S] [--jobs J] [--keep DIR] FOLDER...
    bench/mutants.py --replay LOG [--jobs J] [--keep DIR]

    e.g. bench/mutants.py --sample 130 src/host_posix src/host_linux src/images src/drives \
         src/archives src/text

The committed tree (git HEAD) is unpacked into a scratch directory and built there once;
each mutant changes one place of one file (a comparison, a logical operator, a constant, a
returned truth value, a cell of a table), is rebuilt and run under ctest (fuzz targets left
out, each test bounded). A mutant is killed when a test fails or the build refuses it; one
that does not compile is not counted. Survivors are listed with their place, so that each
can be looked at: some change nothing that a user could see (equivalent mutants).
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

# (pattern, replacement): each match of a pattern is one candidate place.
# Binary operators stand between spaces (clang-format), which tells a comparison from a
# template's brackets.
OPERATORS = [
    (r"(?<= )==(?= )", "!="),
    (r"(?<= )!=(?= )", "=="),
    (r"(?<= )<=(?= )", "<"),
    (r"(?<= )>=(?= )", ">"),
    (r"(?<= )<(?= )", "<="),
    (r"(?<= )>(?= )", ">="),
    (r"(?<= )&&(?= )", "||"),
    (r"(?<= )\|\|(?= )", "&&"),
    (r"\breturn true;", "return false;"),
    (r"\breturn false;", "return true;"),
    (r"(?<![\w.])(0x[0-9A-Fa-f]+|\d+)(?![\w.])", None),  # a constant: one more
]

SKIPPED_LINE = re.compile(r"^\s*(#|//|/\*|\*)")
# A generated table has thousands of cells: at most this many places of one file are drawn
# from, so that a table weighs like a file.
MOST_OF_ONE_FILE = 150


def constant_plus_one(text):
    value = int(text, 16) if text.lower().startswith("0x") else int(text)
    if text.lower().startswith("0x"):
        return "0x%0*X" % (len(text) - 2, value + 1)
    return str(value + 1)


def places(root, folders):
    found = []
    for folder in folders:
        for directory, folders_in, names in os.walk(os.path.join(root, folder)):
            folders_in.sort()
            for name in sorted(names):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.relpath(os.path.join(directory, name), root)
                with open(os.path.join(root, path), encoding="utf-8") as f:
                    lines = f.read().split("\n")
                of_file = []
                for number, line in enumerate(lines):
                    if SKIPPED_LINE.match(line) or "template <" in line or "#include" in line:
                        continue
                    code = line.split("//")[0]
                    # Text in quotes is no code: its operators are letters of a message.
                    code = re.sub(r'"(\\.|[^"\\])*"', lambda m: " " * len(m.group(0)), code)
                    for pattern, replacement in OPERATORS:
                        for match in re.finditer(pattern, code):
                            new = replacement or constant_plus_one(match.group(0))
                            of_file.append((path, number, match.start(), match.group(0), new))
                random.Random(path).shuffle(of_file)
                found.extend(sorted(of_file[:MOST_OF_ONE_FILE]))
    return found


def run(command, cwd, timeout):
    try:
        return subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=timeout).returncode
    except subprocess.TimeoutExpired:
        return -1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folders", nargs="*")
    parser.add_argument("--sample", type=int, default=100)
    parser.add_argument("--seed", type=int, default=27)
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--keep", help="build in this directory and leave it")
    parser.add_argument("--replay", help="try again the survivors that an earlier run listed "
                        "in this file (its \"survived:\" lines), instead of a new sample")
    args = parser.parse_args()

    repo = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True,
                          text=True, check=True).stdout.strip()
    scratch = args.keep or tempfile.mkdtemp(prefix="zonpel-mutants-")
    tree = os.path.join(scratch, "tree")
    # The tree is HEAD's; a kept one is brought to HEAD again (files gone from HEAD go
    # too), its build kept.
    os.makedirs(tree, exist_ok=True)
    for name in os.listdir(tree):
        if name == "build":
            continue
        path = os.path.join(tree, name)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        else:
            os.remove(path)
    archive = subprocess.run(["git", "archive", "HEAD"], cwd=repo, capture_output=True,
                             check=True).stdout
    subprocess.run(["tar", "-x", "-C", tree], input=archive, check=True)
    build = os.path.join(tree, "build")
    launcher = ["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"] if shutil.which("ccache") else []
    subprocess.run(["cmake", "-S", tree, "-B", build, "-DBUILD_TESTING=ON"] + launcher,
                   stdout=subprocess.DEVNULL, check=True)
    build_command = ["cmake", "--build", build, "-j%d" % args.jobs]
    test_command = ["ctest", "--test-dir", build, "-j%d" % args.jobs, "-LE", "fuzz",
                    "--timeout", "30", "--stop-on-failure"]
    rerun_command = ["ctest", "--test-dir", build, "-j%d" % args.jobs, "--timeout", "30",
                     "--rerun-failed"]

    def tests_fail():
        # A test that fails once and passes when run again alone failed by its timing on a
        # busy machine, not by the mutant.
        return run(test_command, tree, 900) != 0 and run(rerun_command, tree, 900) != 0

    if run(build_command, tree, 1800) != 0:
        sys.exit("the unchanged tree does not build")
    if tests_fail():
        # Tests that fail in the unchanged tree (one that depends on where the tree lies, say)
        # can kill nothing: they are left out, and named.
        failed_log = os.path.join(build, "Testing", "Temporary", "LastTestsFailed.log")
        names = [line.strip().split(":", 1)[1] for line in open(failed_log) if ":" in line]
        print("left out, failing unchanged: " + ", ".join(names), file=sys.stderr, flush=True)
        excluded = "^(" + "|".join(re.escape(n) for n in names) + ")$"
        test_command += ["-E", excluded]
        rerun_command += ["-E", excluded]
        if tests_fail():
            sys.exit("the unchanged tree does not pass its tests")

    if args.replay:
        # "survived: path:line:column: old -> new   code", where the place still holds old.
        candidates = []
        pattern = re.compile(r"survived: ([^:]+):(\d+):(\d+): (\S+) -> (.+?)   ")
        for text in open(args.replay, encoding="utf-8"):
            m = pattern.match(text)
            if not m:
                continue
            path, number, column, old, new = (m.group(1), int(m.group(2)) - 1,
                                              int(m.group(3)) - 1, m.group(4), m.group(5))
            full = os.path.join(tree, path)
            if not os.path.exists(full):
                continue
            with open(full, encoding="utf-8") as f:
                lines = f.read().split("\n")
            if number < len(lines) and lines[number][column:column + len(old)] == old:
                candidates.append((path, number, column, old, new))
        args.sample = len(candidates)
    else:
        candidates = places(tree, args.folders)
        random.Random(args.seed).shuffle(candidates)
    killed = survived = unbuilt = 0
    survivors = []
    for path, number, column, old, new in candidates:
        if killed + survived >= args.sample:
            break
        full = os.path.join(tree, path)
        with open(full, encoding="utf-8") as f:
            original = f.read()
        lines = original.split("\n")
        line = lines[number]
        lines[number] = line[:column] + new + line[column + len(old):]
        with open(full, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        try:
            built = run(build_command, tree, 600)
            if built != 0:
                unbuilt += 1
                continue
            if tests_fail():
                killed += 1
            else:
                survived += 1
                survivors.append("%s:%d:%d: %s -> %s   %s" % (path, number + 1, column + 1, old,
                                                              new, line.strip()))
                print("survived: " + survivors[-1], file=sys.stderr, flush=True)
        finally:
            with open(full, "w", encoding="utf-8") as f:
                f.write(original)
        print("%d killed, %d survived, %d did not build" % (killed, survived, unbuilt),
              file=sys.stderr, flush=True)
    total = killed + survived
    print("mutants: %d, killed: %d (%.0f%%), survived: %d, not built: %d" %
          (total, killed, 100.0 * killed / max(total, 1), survived, unbuilt))
    for s in survivors:
        print("survived: " + s)
    if not args.keep:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()

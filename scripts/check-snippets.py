#!/usr/bin/env python3
"""Builds every C++ block (```cpp) of the README and of docs/ against an
installed kessel, so that a snippet that no longer compiles fails the test
command (scripts/install-check.sh runs it).

    check-snippets.py --prefix PREFIX --work DIR [FILE.md ...]

A block is built in a file of its own, with only the headers it includes
itself, through pkg-config's flags for kessel, and linked:
  - a block with `int main(` is built as it stands;
  - a block that declares at file scope (a line starting with `class `,
    `struct `, `namespace `, `template` or `TEST(`) gets an empty main;
  - any other block is the body of main, its #include lines moved above.
An HTML comment on the line right before the fence says more:
  <!-- prelude: CODE -->  code put before the block, in the block's own scope
                          (its #include lines go to the top), for names the
                          text around the block explains;
  <!-- excerpt: PATH -->  the block is an excerpt of PATH (from the top of the
                          checkout), a file the test command builds: every
                          line of the block must appear in PATH, in order
                          (comments and spacing aside; a line "..." stands for
                          lines left out). The block itself is not built.
Compiler messages name the Markdown file and line of the block.
Prints one line per block and "N snippets built, N failed"; exit 1 on a failure.
"""
import argparse
import concurrent.futures
import glob
import os
import re
import subprocess
import sys

FILE_SCOPE = re.compile(r"^(class |struct |namespace |template|TEST\()")
DIRECTIVE = re.compile(r"^\s*<!--\s*(prelude|excerpt):\s*(.*?)\s*-->\s*$", re.S)


def blocks(path):
    """(line of the first code line, code, directive kind, directive text) per ```cpp block."""
    lines = open(path, encoding="utf-8").read().split("\n")
    found = []
    i = 0
    while i < len(lines):
        if lines[i].strip() == "```cpp":
            start = i + 1
            j = start
            while j < len(lines) and lines[j].strip() != "```":
                j += 1
            kind = text = None
            # The directive: an HTML comment ending on the line before the fence.
            k = i - 1
            if k >= 0 and lines[k].rstrip().endswith("-->"):
                m = k
                while m >= 0 and "<!--" not in lines[m]:
                    m -= 1
                match = DIRECTIVE.match("\n".join(lines[m:k + 1])) if m >= 0 else None
                if match:
                    kind, text = match.group(1), match.group(2)
            found.append((start + 1, "\n".join(lines[start:j]), kind, text))
            i = j + 1
        else:
            i += 1
    return found


def normalise(line):
    line = re.sub(r"(^|\s)//.*$", "", line)
    return " ".join(line.split())


def check_excerpt(root, doc, line, code, target):
    path = os.path.join(root, target)
    if not os.path.isfile(path):
        return "%s:%d: the excerpt names %s, which does not exist" % (doc, line, target)
    source = [normalise(l) for l in open(path, encoding="utf-8").read().split("\n")]
    source = [l for l in source if l]
    at = 0
    for n, raw in enumerate(code.split("\n")):
        want = normalise(raw)
        if not want or want == "...":
            continue
        while at < len(source) and source[at] != want:
            at += 1
        if at == len(source):
            return "%s:%d: not in %s (or out of order): %s" % (doc, line + n, target, raw.strip())
        at += 1
    return None


def split_includes(code):
    includes = [l for l in code.split("\n") if l.lstrip().startswith("#")]
    body = "\n".join("" if l.lstrip().startswith("#") else l for l in code.split("\n"))
    return includes, body


def source_of(doc, line, code, prelude):
    includes, body = split_includes(code)
    pre_includes, pre_body = split_includes(prelude or "")
    head = "\n".join(pre_includes + includes) + "\n"
    # Kept in place (blanked includes keep the line numbers true).
    at = '#line %d "%s"\n' % (line, doc)
    if "int main(" in code:
        return head + pre_body + "\n" + at + body + "\n"
    if any(FILE_SCOPE.match(l) for l in code.split("\n")):
        return head + pre_body + "\n" + at + body + "\nint main() {}\n"
    return head + "int main() {\n" + pre_body + "\n" + at + body + "\n}\n"


def build(job):
    doc, line, source, out, flags = job
    src = out + ".cpp"
    with open(src, "w", encoding="utf-8") as f:
        f.write(source)
    cmd = ["c++", src] + ([] if "-fsyntax-only" in flags else ["-o", out]) + [ "-Wno-unused-variable", "-Wno-unused-but-set-variable"] + flags
    result = subprocess.run(cmd, capture_output=True, text=True)
    return doc, line, result.returncode, result.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix")
    # Headers of the checkout, compile only: for a quick check while writing.
    parser.add_argument("--syntax-only", action="store_true")
    parser.add_argument("--work", required=True)
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    os.chdir(root)
    files = args.files or ["README.md"] + sorted(glob.glob("docs/*.md"))
    if args.syntax_only:
        return check(files, args.work, root, ["-std=c++20", "-I" + root, "-fsyntax-only"])
    if not args.prefix:
        parser.error("--prefix is needed")
    env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(args.prefix, "lib", "pkgconfig"))
    pc = subprocess.run(["pkg-config", "--cflags", "--libs", "kessel"], capture_output=True, text=True, env=env)
    if pc.returncode != 0:
        print("check-snippets: pkg-config does not know kessel: " + pc.stderr.strip(), file=sys.stderr)
        return 1
    libdir = subprocess.run(["pkg-config", "--variable=libdir", "kessel"], capture_output=True, text=True,
                            env=env).stdout.strip()
    flags = pc.stdout.split() + ["-Wl,-rpath," + libdir]
    return check(files, args.work, root, flags)


def check(files, work, root, flags):
    os.makedirs(work, exist_ok=True)

    failures = []
    built = 0
    jobs = []
    for doc in files:
        for n, (line, code, kind, text) in enumerate(blocks(doc)):
            if kind == "excerpt":
                error = check_excerpt(root, doc, line, code, text)
                if error:
                    failures.append(error)
                else:
                    built += 1
                    print("%s:%d: excerpt of %s" % (doc, line, text))
                continue
            name = re.sub(r"[^A-Za-z0-9]+", "_", doc) + "_%d" % line
            jobs.append((doc, line, source_of(doc, line, code, text if kind == "prelude" else None),
                         os.path.join(work, name), flags))
    workers = int(os.environ.get("KESSEL_JOBS", "4"))
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        for doc, line, code, errors in pool.map(build, jobs):
            if code == 0:
                built += 1
                print("%s:%d: built" % (doc, line))
            else:
                failures.append("%s:%d: does not build:\n%s" % (doc, line, errors))
    for f in failures:
        print("check-snippets: " + f, file=sys.stderr)
    print("%d snippets built, %d failed" % (built, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

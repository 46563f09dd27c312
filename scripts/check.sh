#!/usr/bin/env bash
# Code checks, as CI runs them: every C++ file formatted by the project's .clang-format, and
# clang-tidy (the project's .clang-tidy) on the C++ sources a change touches.
#   scripts/check.sh [BASE]   BASE: the commit to compare with (default: the parent commit)
# Needs a configured native build (build/default/compile_commands.json) for clang-tidy.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
echo "-- format"
# A file's formatting depends only on its content, .clang-format and the clang-format version:
# a content once found formatted is remembered, so that a rerun checks only what changed. The
# record is kept in the user's cache folder, shared by every clone and worktree (a fresh clone
# checks nothing it has seen before). One file per run, two at a time per processor:
# clang-format 14 can crash part-way through a list.
cache_root="${XDG_CACHE_HOME:-${HOME:+$HOME/.cache}}"
checked="${cache_root:-build}/tessaro-dd/format-checked/$( (git hash-object .clang-format; clang-format --version) |
    md5sum | cut -c1-16)"
mkdir -p "$checked"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
mapfile -t hashes < <(printf '%s\n' "${files[@]}" | git hash-object --stdin-paths)
pending=()
for i in "${!files[@]}"; do
    [ -e "$checked/${hashes[$i]}" ] || pending+=("${hashes[$i]} ${files[$i]}")
done
if [ ${#pending[@]} -gt 0 ]; then
    mapfile -t unformatted < <(printf '%s\n' "${pending[@]}" | xargs -L1 -P"$(($(nproc) * 2))" sh -c \
        'if clang-format --dry-run --Werror "$2" 2>/dev/null; then touch "$0/$1"; else echo "$2"; fi' \
        "$checked")
    for f in "${unformatted[@]}"; do
        clang-format --dry-run --Werror "$f" 2>&1 | head -5 || true
        echo "   not formatted: $f (run clang-format -i on it)"
        status=1
    done
fi

echo "-- clang-tidy on changed sources"
base="${1:-HEAD~1}"
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
    echo "   no commit $base to compare with; skipped"
    exit $status
fi
if [ ! -f build/default/compile_commands.json ]; then
    cmake --preset default >/dev/null
fi
# One database for clang-tidy: the native build's and, when it is configured, the fuzz build's,
# without the tests' precompiled header (GCC's, which clang cannot read; the test sources
# include what they use).
db=build/tidy
mkdir -p "$db"
python3 - "$db/compile_commands.json" build/default/compile_commands.json \
    build/fuzz/compile_commands.json <<'PY'
import json, os, re, sys
out, sources = sys.argv[1], sys.argv[2:]
entries = []
for path in sources:
    if os.path.exists(path):
        entries += json.load(open(path))
for e in entries:
    e["command"] = re.sub(r" -Winvalid-pch| -include \S*cmake_pch\.hxx", "", e["command"])
json.dump(entries, open(out, "w"), indent=0)
PY
# Windows-only sources are not in the native compilation database.
mapfile -t changed < <(git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' |
    grep -v -E '^(component/com|tests/com|bench/com)/' || true)
if [ ${#changed[@]} -eq 0 ]; then
    echo "   no changed C++ sources"
    exit $status
fi
# A file's findings depend only on what the compiler sees (its text with every header it
# includes), its compile command, .clang-tidy and the clang-tidy version: a file whose
# preprocessed text and command were once found clean is remembered like a formatted file, so
# a rerun checks only what changed. One file at a time per processor: clang-tidy is heavy.
tidy_clean="${cache_root:-build}/tessaro-dd/tidy-clean/$( (git hash-object .clang-tidy; clang-tidy --version) |
    md5sum | cut -c1-16)"
mkdir -p "$tidy_clean"
mapfile -t keyed < <(python3 - "$db/compile_commands.json" "$PWD" "${changed[@]}" <<'PY'
import hashlib, json, shlex, subprocess, sys
db, root, files = sys.argv[1], sys.argv[2], sys.argv[3:]
entries = {e["file"]: e for e in json.load(open(db))}
for f in files:
    e = entries.get(f"{root}/{f}")
    if e is None:
        print(f"- {f}")
        continue
    # The same command, preprocessing only, with no output or dependency file of its own.
    args, drop = [], False
    for a in shlex.split(e["command"]):
        if drop:
            drop = False
        elif a in ("-o", "-MT", "-MF"):
            drop = True
        elif a not in ("-c", "-MD"):
            args.append(a)
    seen = subprocess.run(args + ["-E"], cwd=e["directory"], capture_output=True)
    # Without the checkout's own folder, so that every clone shares what was found clean.
    here = root.encode()
    key = "x" if seen.returncode else hashlib.md5(
        e["command"].encode().replace(here, b"") + seen.stdout.replace(here, b"")).hexdigest()
    print(f"{key} {f}")
PY
)
pending=()
for line in "${keyed[@]}"; do
    key=${line%% *}
    f=${line#* }
    if [ "$key" = - ]; then
        echo "   not in a configured build, skipped: $f"
    elif [ "$key" = x ] || [ ! -e "$tidy_clean/$key" ]; then
        pending+=("$key $f")
    fi
done
if [ ${#pending[@]} -gt 0 ] &&
    ! printf '%s\n' "${pending[@]}" | xargs -L1 -P"$(nproc)" sh -c \
        'if found=$(clang-tidy -p "$1" --quiet "$3" 2>/dev/null); then
             [ "$2" = x ] || touch "$0/$2"
         else
             printf "%s\n   clang-tidy: %s\n" "$found" "$3"; exit 1
         fi' "$tidy_clean" "$db"; then
    status=1
fi
exit $status

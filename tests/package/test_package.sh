#!/usr/bin/env bash
# The Debian package as a user gets it: made from the build, checked with
# lintian (no errors), unpacked into a scratch folder; there every program
# on the PATH answers --version (every edition through the logger command),
# every manual page renders with man -l without a warning and names every
# option its program's --help lists, and the bash completion files parse.
#
#   bash tests/package/test_package.sh BUILD-DIR [EDITION...]
# With the editions of the build's list, the logger command must start
# exactly those, and its manual page name each.
# Exits 77 (skipped) without dpkg-deb or dpkg-shlibdeps; says which checks it
# left out when lintian or man is missing.
set -u
build=${1:?usage: test_package.sh BUILD-DIR}
build=$(cd "$build" && pwd)
shift
listed="$*"
command -v dpkg-deb >/dev/null 2>&1 || { echo "SKIP: dpkg-deb is not installed"; exit 77; }
command -v dpkg-shlibdeps >/dev/null 2>&1 || { echo "SKIP: dpkg-dev is not installed"; exit 77; }
command -v cpack >/dev/null 2>&1 || { echo "SKIP: cpack is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
skipped=""

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(tail -20 "$work/cpack.log")"
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no package made: $(tail -20 "$work/cpack.log")"

if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || fail "lintian: $(cat "$work/lintian.log")"
else
  skipped="$skipped lintian"
fi
dpkg-deb -I "$deb" | grep -q "^ Depends: .*libc6" || fail "the package declares no dependencies"

root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
for f in usr/bin/fieldlogger usr/bin/vxupload usr/bin/vxexport usr/bin/vxlive \
  usr/share/doc/fieldlogger/copyright usr/share/bash-completion/completions/fieldlogger \
  usr/share/bash-completion/completions/vxlive; do
  [ -e "$root/$f" ] || fail "$f is not in the package"
done
editions=$("$root/usr/bin/fieldlogger" --list) || fail "fieldlogger --list"
if [ -n "$listed" ]; then
  [ "$(echo $editions)" = "$listed" ] || fail "fieldlogger --list: $(echo $editions), not the build's $listed"
else
  [ "$(echo "$editions" | wc -l)" -ge 18 ] || fail "not every edition: $editions"
fi

# --version, each from the scratch folder.
"$root/usr/bin/vxupload" --version | grep -q "^vxupload [0-9]" || fail "vxupload --version"
"$root/usr/bin/fieldlogger" --version | grep -q "^fieldlogger [0-9]" || fail "fieldlogger --version"
for e in $editions; do
  "$root/usr/bin/fieldlogger" "$e" --version | grep -q "^$e " || fail "fieldlogger $e --version"
done
gis=$(find "$root/usr" -name vxexport-gis -type f)
[ -n "$gis" ] && "$gis" --version | grep -q "^vxexport" || fail "vxexport-gis is not installed beside the editions"
"$root/usr/bin/vxexport" --crs utm -f xyz "$root/no-such-file" 2>&1 | grep -q "cannot start" &&
  fail "the installed vxexport does not find vxexport-gis"
"$root/usr/bin/fieldlogger" vx57alg --version | grep -q "^VX57alg " || fail "an edition in lower case"
"$root/usr/bin/fieldlogger" --list-ports=plain >/dev/null || fail "fieldlogger --list-ports=plain"
"$root/usr/bin/fieldlogger" ../bin/vxupload --version 2>/dev/null && fail "a path taken for an edition"
if "$root/usr/bin/vxexport" --help | grep -q -- "--version"; then
  "$root/usr/bin/vxexport" --version | grep -Eq "^vxexport (\(fieldlogger\) )?[0-9]" || fail "vxexport --version"
else
  skipped="$skipped vxexport-version"
fi

# The manual pages: they render without a warning, and each names every
# long option its program's --help lists.
export MANWIDTH=80 LANG=C.UTF-8
command -v man >/dev/null 2>&1 || skipped="$skipped man"
"$root/usr/bin/vxlive" --version | grep -q "^vxlive (fieldlogger) [0-9]" || fail "vxlive --version"
helper=$(find "$root/usr" -name vxlive-background -type f)
[ -n "$helper" ] && "$helper" --version | grep -q "^vxlive-background" ||
  fail "vxlive-background is not installed beside the editions"
for page in fieldlogger vxupload vxexport vxlive; do
  command -v man >/dev/null 2>&1 || break
  file="$root/usr/share/man/man1/$page.1.gz"
  [ -f "$file" ] || fail "no manual page for $page"
  man --warnings -l "$file" >"$work/$page.txt" 2>"$work/$page.warn" || fail "man -l $page"
  [ -s "$work/$page.warn" ] && fail "man -l $page: $(cat "$work/$page.warn")"
  grep -q "^NAME" "$work/$page.txt" || fail "$page's manual page has no NAME"
  case $page in
    fieldlogger) help=$("$root/usr/bin/fieldlogger" VX57alg --help; "$root/usr/bin/fieldlogger" --help) ;;
    *) help=$("$root/usr/bin/$page" --help) ;;
  esac
  for opt in $(echo "$help" | grep -o -- '--[a-z][a-z0-9-]*' | sort -u); do
    grep -q -- "$opt" "$work/$page.txt" || fail "$page's manual page does not name $opt"
  done
done
if command -v man >/dev/null 2>&1; then
  for e in $editions; do
    grep -qw -- "$e" "$work/fieldlogger.txt" || fail "fieldlogger's manual page does not name the edition $e"
  done
fi

for f in "$root"/usr/share/bash-completion/completions/*; do
  bash -n "$f" || fail "$(basename "$f")'s completion does not parse"
done
# What the completion offers, with bash-completion's helpers, as a shell
# would call it: what must be offered, then the words as bash splits them
# (":" and "=" are words of their own).
if [ -f /usr/share/bash-completion/bash_completion ]; then
  PATH="$root/usr/bin:$PATH" bash -c '
    . /usr/share/bash-completion/bash_completion
    for c in vxupload vxexport vxlive fieldlogger; do . "$1/usr/share/bash-completion/completions/$c"; done
    compopt() { :; }  # only a completion that bash itself runs may set options
    offered() {
      COMP_WORDS=("${@:2}"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      COMP_LINE="${COMP_WORDS[*]}"; COMP_LINE=${COMP_LINE// : /:}; COMP_LINE=${COMP_LINE// = /=}; COMP_POINT=${#COMP_LINE}
      COMPREPLY=()
      "$(complete -p "$2" | sed "s/.*-F \([^ ]*\).*/\1/")" "$2" "${COMP_WORDS[COMP_CWORD]}" \
        "${COMP_WORDS[COMP_CWORD - 1]}"
      [[ " ${COMPREPLY[*]} " == *" $1 "* ]] || { echo "$* -> ${COMPREPLY[*]}"; exit 1; }
    }
    offered --max-speed= vxupload --max
    offered 19200 vxupload -s 1
    offered --quiet vxupload --q
    offered geojson vxexport -f ge
    offered --deleted vxexport --del
    offered VX57alg fieldlogger VX57a
    offered --zoom= fieldlogger VX42pro --zo
    offered gps fieldlogger VX42pro --com2 sim : g
    offered meter fieldlogger VX42pro --com1 = sim : m
    offered svg vxexport --format = s
    offered --listen= vxlive --li
    offered local vxlive --crs = lo
  ' completion "$root" >"$work/completion.log" 2>&1 ||
    fail "bash completion: $(cat "$work/completion.log")"
else
  skipped="$skipped bash-completion"
fi

echo "package: $(basename "$deb"), $(echo $editions | wc -w) editions, --version and manual pages"
if [ -n "$skipped" ]; then echo "SKIPPED:$skipped (not installed or not built yet)"; fi

#!/usr/bin/env bash
# The two Debian packages as a user gets them: made from the build, checked
# with lintian (no errors), the logger's without GDAL among its
# dependencies and recommending the GIS one, which depends on it. The
# logger's is unpacked alone into a scratch folder first: there every
# program on the PATH answers --version (every edition through the logger
# command), and vxexport names the GIS package for a run that needs it but
# still calls a typo in -f an unknown format. Then the GIS package is
# unpacked beside it, and vxexport finds vxexport-gis (also with /proc
# hidden, as in a chroot, where the machine lets the test hide it). Every manual page
# renders with man -l without a warning, is clean to mandoc -T lint and
# names every option its program's --help lists; the bash completion files
# parse, and complete every option of every program's --help.
#
#   bash tests/package/test_package.sh BUILD-DIR [EDITION...]
# With the editions of the build's list, the logger command must start
# exactly those, and its manual page name each.
# Exits 77 (skipped) without dpkg-deb or dpkg-shlibdeps; says which checks it
# left out when lintian, man, mandoc or bash-completion is missing.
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
export XDG_CONFIG_HOME=$work/.no-config  # the user's own configuration plays no part
fail() { echo "FAIL: $*"; exit 1; }
skipped=""

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(tail -20 "$work/cpack.log")"
deb=$(ls "$work"/out/fieldlogger_*.deb 2>/dev/null | head -1)
gisdeb=$(ls "$work"/out/fieldlogger-gis_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] && [ -n "$gisdeb" ] || fail "not both packages made: $(ls "$work/out") $(tail -20 "$work/cpack.log")"

if command -v lintian >/dev/null 2>&1; then
  for d in "$deb" "$gisdeb"; do
    lintian --fail-on error "$d" >"$work/lintian.log" 2>&1 || fail "lintian: $(cat "$work/lintian.log")"
  done
else
  skipped="$skipped lintian"
fi
field() { dpkg-deb -f "$1" "$2"; }
field "$deb" Depends | grep -q "libc6" || fail "the logger's package declares no dependencies"
field "$deb" Depends | grep -q "libgdal" && fail "the logger's package depends on GDAL: $(field "$deb" Depends)"
field "$deb" Recommends | grep -q "^fieldlogger-gis" || fail "the logger's package does not recommend fieldlogger-gis"
field "$gisdeb" Depends | grep -q "fieldlogger (= " || fail "fieldlogger-gis does not depend on fieldlogger"
field "$gisdeb" Depends | grep -q "libgdal" || fail "fieldlogger-gis does not depend on GDAL"

root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
for f in usr/bin/fieldlogger usr/bin/vxupload usr/bin/vxexport usr/bin/vxlive \
  usr/share/doc/fieldlogger/copyright usr/share/bash-completion/completions/fieldlogger \
  usr/share/bash-completion/completions/vxlive usr/share/man/man1/vxexport.1.gz; do
  [ -e "$root/$f" ] || fail "$f is not in the logger's package"
done
[ -z "$(find "$root" -name vxexport-gis -o -name vxlive-background)" ] ||
  fail "a program that links GDAL is in the logger's package"
dpkg-deb -c "$gisdeb" >"$work/gis.txt" || fail "dpkg-deb -c fieldlogger-gis"
grep -q "/usr/libexec/fieldlogger/vxexport-gis$" "$work/gis.txt" || fail "vxexport-gis is not in fieldlogger-gis"
editions=$("$root/usr/bin/fieldlogger" --list | sed "/^$/,\$d") || fail "fieldlogger --list"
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
"$root/usr/bin/fieldlogger" vx57alg --version | grep -q "^VX57alg " || fail "an edition in lower case"
"$root/usr/bin/fieldlogger" --list-ports=plain >/dev/null || fail "fieldlogger --list-ports=plain"
"$root/usr/bin/fieldlogger" ../bin/vxupload --version 2>/dev/null && fail "a path taken for an edition"
"$root/usr/bin/vxexport" --version | grep -Eq "^vxexport \(fieldlogger\) [0-9]" || fail "vxexport --version"
"$root/usr/bin/vxlive" --version | grep -q "^vxlive (fieldlogger) [0-9]" || fail "vxlive --version"

# Without the GIS package: what needs it names it; a typo stays a typo.
printf 'T$-0123\r\n' >"$work/a.R57"
while IFS='|' read -r status said args; do
  # shellcheck disable=SC2086
  "$root/usr/bin/vxexport" $args "$work/a.R57" >/dev/null 2>"$work/err.txt"
  rc=$?
  [ "$rc" = "$status" ] || fail "vxexport $args without fieldlogger-gis: exit $rc, wanted $status: $(cat "$work/err.txt")"
  grep -qF -- "$said" "$work/err.txt" || fail "vxexport $args without fieldlogger-gis: $(cat "$work/err.txt")"
done <<'CASES'
1|-f gpkg needs PROJ and GDAL: install the fieldlogger-gis package|-f gpkg -o x.gpkg
1|-f 'KML' needs PROJ and GDAL: install the fieldlogger-gis package|-f KML -o x.kml
1|--crs utm needs PROJ and GDAL: install the fieldlogger-gis package|--crs utm
1|a map in the survey's UTM zone|-f map -o x.svg
2|no format named 'gpgk'|-f gpgk -o x.gpkg
CASES

dpkg-deb -x "$gisdeb" "$root" || fail "dpkg-deb -x fieldlogger-gis"
gis=$(find "$root/usr" -name vxexport-gis -type f)
[ -n "$gis" ] && "$gis" --version | grep -q "^vxexport" || fail "vxexport-gis is not installed beside the editions"
helper=$(find "$root/usr" -name vxlive-background -type f)
[ -n "$helper" ] && "$helper" --version | grep -q "^vxlive-background" ||
  fail "vxlive-background is not installed beside the editions"
"$root/usr/bin/vxexport" --crs utm -f xyz "$root/no-such-file" 2>&1 | grep -q "fieldlogger-gis" &&
  fail "the installed vxexport does not find vxexport-gis"
# Without /proc (a chroot): found from the name it was started by, along PATH.
if unshare -m sh -c 'mount -t tmpfs none /proc' 2>/dev/null; then
  said=$(cd "$work" && PATH="/nonexistent:$root/usr/bin:$PATH" unshare -m sh -c \
    'mount -t tmpfs none /proc && vxexport --crs utm -f xyz no-such-file' 2>&1)
  case $said in
    *"no-such-file: cannot open"*) ;;
    *) fail "without /proc, vxexport does not find vxexport-gis: $said" ;;
  esac
else
  skipped="$skipped without-proc"
fi

# The manual pages: they render without a warning, and each names every
# long option its program's --help lists.
export MANWIDTH=80 LANG=C.UTF-8
command -v man >/dev/null 2>&1 || skipped="$skipped man"
command -v mandoc >/dev/null 2>&1 || skipped="$skipped mandoc"
helps() {
  case $1 in
    fieldlogger) "$root/usr/bin/fieldlogger" VX57alg --help; "$root/usr/bin/fieldlogger" --help ;;
    *) "$root/usr/bin/$1" --help ;;
  esac
}
for page in fieldlogger vxupload vxexport vxlive; do
  file="$root/usr/share/man/man1/$page.1.gz"
  [ -f "$file" ] || fail "no manual page for $page"
  if command -v mandoc >/dev/null 2>&1; then
    zcat "$file" >"$work/$page.1"
    lint=$(mandoc -T lint -W style "$work/$page.1" 2>&1)
    [ -z "$lint" ] || fail "mandoc -T lint $page: $lint"
  fi
  command -v man >/dev/null 2>&1 || continue
  man --warnings -l "$file" >"$work/$page.txt" 2>"$work/$page.warn" || fail "man -l $page"
  [ -s "$work/$page.warn" ] && fail "man -l $page: $(cat "$work/$page.warn")"
  grep -q "^NAME" "$work/$page.txt" || fail "$page's manual page has no NAME"
  for opt in $(helps "$page" | grep -o -- '--[a-z][a-z0-9-]*' | sort -u); do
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
# (":" and "=" are words of their own). Every option of every program's
# --help is offered when its beginning is typed.
if [ -f /usr/share/bash-completion/bash_completion ]; then
  {
    for p in vxupload vxexport vxlive; do
      for opt in $(helps "$p" | grep -o -- '--[a-z][a-z0-9-]*' | sort -u); do
        echo "option $opt $p ${opt:0:4}"
      done
    done
    for opt in $("$root/usr/bin/fieldlogger" --help | grep -o -- '--[a-z][a-z0-9-]*' | sort -u); do
      case $opt in --list | --list-ports | --config | --help | --version) echo "option $opt fieldlogger ${opt:0:4}" ;; esac
    done
    for opt in $("$root/usr/bin/fieldlogger" VX57alg --help | grep -o -- '--[a-z][a-z0-9-]*' | sort -u); do
      echo "option $opt fieldlogger VX57alg ${opt:0:4}"
      echo "option $opt VX42pro ${opt:0:4}"
    done
  } >"$work/options.txt"
  PATH="$root/usr/bin:$PATH" bash -c '
    . /usr/share/bash-completion/bash_completion
    for c in vxupload vxexport vxlive fieldlogger; do . "$1/usr/share/bash-completion/completions/$c"; done
    compopt() { :; }  # only a completion that bash itself runs may set options
    complete_words() {
      COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      COMP_LINE="${COMP_WORDS[*]}"; COMP_LINE=${COMP_LINE// : /:}; COMP_LINE=${COMP_LINE// = /=}; COMP_POINT=${#COMP_LINE}
      COMPREPLY=()
      "$(complete -p "$1" | sed "s/.*-F \([^ ]*\).*/\1/")" "$1" "${COMP_WORDS[COMP_CWORD]}" \
        "${COMP_WORDS[COMP_CWORD - 1]}"
    }
    offered() {
      complete_words "${@:2}"
      [[ " ${COMPREPLY[*]} " == *" $1 "* ]] || { echo "$* -> ${COMPREPLY[*]}"; exit 1; }
    }
    while read -r _ opt words; do
      complete_words $words
      [[ " ${COMPREPLY[*]} " == *" $opt "* || " ${COMPREPLY[*]} " == *" $opt= "* ]] ||
        { echo "$opt is not offered for: $words -> ${COMPREPLY[*]}"; exit 1; }
    done <"$2"
    offered --max-speed= vxupload --max
    offered 19200 vxupload -s 1
    offered --quiet vxupload --q
    offered geojson vxexport -f ge
    offered "ESRI\\ Shapefile" vxexport -f ES
    offered FlatGeobuf vxexport --format = Fl
    offered --deleted vxexport --del
    offered linear vxexport --algorithm l
    offered utm vxexport --crs u
    offered EPSG: vxexport --crs = E
    offered cond_V_mS_m vxexport --channel c
    offered VX57alg fieldlogger VX57a
    offered VX57alg fieldlogger --config f VX57a
    offered --zoom= fieldlogger VX42pro --zo
    offered --zoom= VX42pro --zo
    offered 3 fieldlogger VX42pro --zoom 3
    offered gps fieldlogger VX42pro --com2 sim : g
    offered meter fieldlogger VX42pro --com1 = sim : m
    offered meter fieldlogger --config f VX42pro --com1 = sim : m
    offered pty VX57alg --com3 p
    offered svg vxexport --format = s
    offered --listen= vxlive --li
    offered local vxlive --crs = lo
    complete_words fieldlogger VX57alg --com1 /dev/tty
    [[ " ${COMPREPLY[*]} " != *" /dev/tty1 "* ]] || { echo "--com1 offers the virtual consoles"; exit 1; }
  ' completion "$root" "$work/options.txt" >"$work/completion.log" 2>&1 ||
    fail "bash completion: $(cat "$work/completion.log")"
else
  skipped="$skipped bash-completion"
fi

echo "package: $(basename "$deb") and $(basename "$gisdeb"), $(echo $editions | wc -w) editions, --version, manual pages and completion"
if [ -n "$skipped" ]; then echo "SKIPPED:$skipped (not installed or not built yet)"; fi

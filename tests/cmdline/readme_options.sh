#!/usr/bin/env bash
# The README's tables of options name every option of every program's
# table (those described with another, --com2 by --com1's, aside).
#
#   bash tests/cmdline/readme_options.sh README BUILD-DIR
set -u
readme=${1:?usage: readme_options.sh README BUILD-DIR}
build=${2:?usage: readme_options.sh README BUILD-DIR}
status=0
for program in fieldlogger vxupload vxexport vxlive; do
  generator=$(find "$build" -name "${program}_docs" -type f -perm -u+x | head -1)
  [ -n "$generator" ] || { echo "FAIL: no ${program}_docs in $build"; exit 1; }
  for opt in $("$generator" names); do
    grep -q -- "\`$opt[=\` ]" "$readme" ||
      { echo "FAIL: the README does not name $program's $opt"; status=1; }
  done
done
[ $status = 0 ] && echo "README: every option of every program"
exit $status

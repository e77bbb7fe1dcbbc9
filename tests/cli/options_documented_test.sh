#!/usr/bin/env bash
# Each option is written in the tool's own table (its --help) and in its
# manual page: an option in one and not the other fails, for every companion
# tool, and for pairscore's usage line against its page.
#   usage: options_documented_test.sh PROGRAM_DIR SOURCE_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs=$(readlink -f "$1")
cd "$2" || exit 1
export DATADIR=data

# The long options --help defines: the first option of each of its option lines.
in_help() {
  "$programs/$1" --help | sed -n -E 's/^ +(-[a-zA-Z], )?(--[a-z][a-z0-9-]*).*/\2/p' | sort -u
}
# The options the page defines: those of the line after each .TP of its OPTIONS.
options_section() { awk '/^\.SH/ { on = ($2 == "OPTIONS") } on && previous == ".TP" { print } { previous = $0 }' "$1"; }
in_page() {
  options_section "man/$1.1" | sed 's/\\-/-/g' |
    grep -o -E -- '(^|[^a-z])--?[a-zA-Z][a-z0-9-]*' | grep -o -E -- '--?[a-zA-Z][a-z0-9-]*' | grep -- '^--' | sort -u
}
for tool in pairscore-table pairscore-residues pairscore-interface pairscore-count; do
  missing=$(comm -3 <(in_help $tool) <(in_page $tool) | tr -s ' \t\n' ' ')
  check "$tool: the options of --help are the options of its manual page${missing:+ (differ: $missing)}" test -z "$missing"
done
# pairscore's options are its usage line's.
usage=$("$programs/pairscore" 2>&1 >/dev/null | grep -o -E -- '\[-[a-zA-Z]+\]' | tr -d '[]' | sort -u)
page=$(options_section man/pairscore.1 | sed 's/\\-/-/g' | grep -o -E -- '-[a-zA-Z]+' |
  grep -v -E -- '^-(h|help)$' | sort -u)
check "pairscore: the options of its usage line are those of its manual page" test "$usage" = "$page" -a -n "$usage"
finish

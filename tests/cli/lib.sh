# Shared by the command-line tests (sourced): a scratch directory $work that
# is removed at exit, check NAME COMMAND... that counts a pass when the
# command succeeds, and finish, which prints the tally and fails on a failure.
# The tools the tests use (awk, sed, grep, man) behave the same in every environment.
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() {
  local name=$1
  shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $name"; fi
}
# in_source_tree DIR: runs the rest of a test from the source tree DIR, with
# its bundled potential and $d, the test fixtures.
in_source_tree() {
  cd "$1" || exit 1
  export DATADIR=data
  d=tests/data
}
finish() {
  echo "$passed passed, $failed failed"
  [[ $failed == 0 ]]
}
# readme_block FILE TEXT: the indented code block that follows the first line
# of FILE containing TEXT, without its indentation, so a test runs a recipe
# exactly as the README shows it.
readme_block() {
  awk -v text="$2" 'found == 0 && index($0, text) { found = 1; next }
    found == 1 && /^    / { in_block = 1; print substr($0, 5); next }
    found == 1 && in_block && /^$/ { print ""; next }
    found == 1 && in_block { exit }' "$1"
}

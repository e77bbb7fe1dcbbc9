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
finish() {
  echo "$passed passed, $failed failed"
  [[ $failed == 0 ]]
}

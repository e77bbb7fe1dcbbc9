#!/usr/bin/env bash
# Says how many tests a ctest run skipped, and why: each skipped test with
# the reason its output gives (a line of "skipped: ..." or GoogleTest's
# message after "Skipped").
#   usage: tools/skipped_tests.sh CTEST_OUTPUT BUILD_DIR
set -u
names=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$1")
if [[ -z $names ]]; then
  echo "== no test skipped"
  exit 0
fi
echo "== $(wc -l <<<"$names") tests skipped:"
log=$2/Testing/Temporary/LastTest.log
while IFS= read -r name; do
  reason=$(awk -v name="$name" '
    / Testing: / { on = (substr($0, index($0, " Testing: ") + 10) == name); output = 0; next }
    !on { next }
    /^Output:$/ { output = 1; next }
    /^<end of output>$/ { output = 0 }
    !output { next }
    after { print; exit }
    /: Skipped$/ { after = 1; next }
    tolower($0) ~ /skip/ && !/SKIPPED \]|Regex=|regular expression/ { print; exit }
    first == "" && /[^-[:space:]]/ { first = $0 }
    END { if (first != "") print first }' "$log" 2>/dev/null | head -1)
  echo "   $name: ${reason:-(no reason given)}"
done <<<"$names"

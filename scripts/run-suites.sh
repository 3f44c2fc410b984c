#!/bin/sh
# Runs each named test suite (`make test-NAME`) to its end, even when one before
# it failed, so that one red suite never hides the others; then prints one line
# per suite and one summary line of all of them. Exits 1 when any suite failed
# or could not be built.
#
#   scripts/run-suites.sh plain asan tsan dos
set -u
cd "$(dirname "$0")/.."
logs=build/logs
mkdir -p "$logs"

passed_all=0
failed_all=0
report=""
status=0
for suite in "$@"; do
  log="$logs/$suite.log"
  echo "==== suite $suite (log: $log)"
  # The suite's own output streams as it runs; its status comes through a file
  # since a pipeline's status is the last command's.
  { make --no-print-directory "test-$suite"; echo $? >"$log.status"; } 2>&1 | tee "$log"
  suite_status=$(cat "$log.status")
  rm -f "$log.status"
  # ctest's closing line: "100% tests passed, 0 tests failed out of 42"
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -n "$line" ]; then
    failed=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/')
    total=$(echo "$line" | sed -E 's/.*out of ([0-9]+).*/\1/')
    passed=$((total - failed))
    if [ "$suite_status" -ne 0 ] && [ "$failed" -eq 0 ]; then
      failed=1 # the suite's make failed after its tests: count it
    fi
    summary="$passed passed, $failed failed"
  else
    passed=0
    failed=1
    summary="did not run its tests (make test-$suite exited $suite_status)"
  fi
  [ "$failed" -ne 0 ] && status=1
  passed_all=$((passed_all + passed))
  failed_all=$((failed_all + failed))
  report="$report$(printf '  %-8s %s' "$suite" "$summary")
"
done

echo
echo "==== all suites"
printf '%s' "$report"
echo "total: $passed_all passed, $failed_all failed"
exit $status

#!/usr/bin/env bash
# Runs one test's command (wine with a test program, or a script that runs
# Windows programs) in the Wine environment CTest gave the test: when
# scripts/test.sh runs the tests side by side, CTest hands every test a slot of
# its "wine" resource (CTEST_RESOURCE_GROUP_0_WINE="id:<slot>,slots:1"), and
# <slots folder>/<slot>.env (wine_slots_start in scripts/wine-env.sh) names that
# slot's prefix and display. Without a slot the command runs in the caller's
# environment (scripts/wine-env.sh sourced), as in a run of one test at a time.
#   scripts/wine-test.sh <command> [arguments...]
set -euo pipefail
if [ -n "${CTEST_RESOURCE_GROUP_0_WINE:-}" ] && [ -n "${WINE_TEST_SLOTS:-}" ]; then
  slot=${CTEST_RESOURCE_GROUP_0_WINE#id:}
  slot=${slot%%,*}
  # shellcheck source=/dev/null
  source "$WINE_TEST_SLOTS/$slot.env"
fi
exec "$@"

#!/usr/bin/env bash
# Fuzzes the import's line splitting and value checks for a bounded time.
# Usage: bench/fuzz_import.sh [SECONDS]   (default 60; the same as bench/fuzz.sh fuzz_import)
set -euo pipefail
exec "$(dirname "$0")/fuzz.sh" fuzz_import "$@"

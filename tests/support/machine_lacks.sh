#!/bin/sh
# Stands in for tests the build could not register because this machine lacks something ($1).
# Run by a person it is a skip (status 77); under ./dev test (ZANDORIA_REQUIRE_ALL=1) a failure.
echo "this machine lacks $1"
if [ "${ZANDORIA_REQUIRE_ALL:-}" = 1 ]; then
    echo "ZANDORIA_REQUIRE_ALL=1: every test runs; install what packages.txt lists and configure again"
    exit 1
fi
exit 77

#!/bin/sh
# Runs the command in a new network namespace with only the loopback interface
# up; the command finds ORVEX_ISOLATED_NETWORK set to the namespace it got.
exec unshare --net sh -c 'ip link set lo up && ORVEX_ISOLATED_NETWORK=$(readlink /proc/self/ns/net) && export ORVEX_ISOLATED_NETWORK && exec "$@"' run-in-isolated-network "$@"

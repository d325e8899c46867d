#!/bin/sh
# Runs the command in a new network namespace with only the loopback interface up.
exec unshare --net sh -c 'ip link set lo up && exec "$@"' run-in-isolated-network "$@"

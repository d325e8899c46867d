#!/usr/bin/env bash
# Runs the player on the sample Data against the sample web services on
# loopback, as `make run` does:
#   run-with-services.sh PLAYER SERVICES SERVICES_DATA SCENARIO RUN_DIR [player option ...]
# The services listen on a port the system gives; the run's scenario is the
# service-root preference for that port followed by SCENARIO. The services
# stop when the player ends, whatever its exit status, which is this
# script's. The run's user data folder is RUN_DIR (screenshots in
# RUN_DIR/orvex3d/Documents), the services' log RUN_DIR/services.log; the
# tour's screenshots end up on one sheet, RUN_DIR/tour-sheet.png.
set -euo pipefail
if [ $# -lt 5 ]; then
  echo "usage: $0 PLAYER SERVICES SERVICES_DATA SCENARIO RUN_DIR [player option ...]" >&2
  exit 2
fi
player=$1 services=$2 servicesData=$3 scenario=$4 run=$5
shift 5
if [ ! -r "$scenario" ]; then
  echo "$0: cannot read the scenario $scenario" >&2
  exit 2
fi
documents=$run/orvex3d/Documents
mkdir -p "$documents"
portFile=$run/services.port
rm -f "$portFile" "$documents"/*.png

"$services" -data "$servicesData" -portFile "$portFile" -log "$run/services.log" &
servicesPid=$!
stopServices() {
  kill "$servicesPid" 2>/dev/null || true
  wait "$servicesPid" 2>/dev/null || true
}
trap stopServices EXIT

# The port file appears once the services listen (written whole, at once).
for _ in $(seq 200); do
  [ -s "$portFile" ] && break
  if ! kill -0 "$servicesPid" 2>/dev/null; then
    echo "$0: the sky services did not start (see $run/services.log)" >&2
    exit 1
  fi
  sleep 0.01
done
if [ ! -s "$portFile" ]; then
  echo "$0: the sky services wrote no port within two seconds" >&2
  exit 1
fi
port=$(cat "$portFile")
{
  echo "# Written by run-with-services.sh: the sample services of this run."
  echo "preference SkyServiceRoot http://127.0.0.1:$port"
  cat "$scenario"
} > "$run/run.scenario"

set +e
XDG_DATA_HOME=$run ORVEX_AUDIO_CAPTURE=$documents/mix.wav \
  "$player" -scenario "$run/run.scenario" "$@" 2>&1 | tee "$run/player.log"
status=${PIPESTATUS[0]}
set -e
echo "player exit status $status; its log: $run/player.log"
echo "screenshots and the audio mix: $documents"
echo "services' log: $run/services.log"
python3 "$(dirname "$0")/tour_sheet.py" "$documents" "$run/tour-sheet.png"
exit $status

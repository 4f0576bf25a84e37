#!/bin/sh
# Boots the User-Mode Linux guest once: Samba serving a share and two CIFS mounts of it on
# 127.0.0.1, then the given phases (see guest-job.sh) with the binaries of BUILD.
# usage: run.sh BUILD_DIR PHASE...   (environment: NETDRIVE_MODE, NETDRIVE_MOUNT_EXTRA,
#        NETDRIVE_TIMEOUT seconds, STRESS_N, STORE_FILTER, BENCH_N, NETDRIVE_DIR)
# Exit status 0 when every phase passed.
set -u
BUILD=$(cd "$1" && pwd); shift
HERE=$(cd "$(dirname "$0")" && pwd)
W=${NETDRIVE_DIR:-${TMPDIR:-/tmp}/rendax-netdrive}
"$HERE/setup.sh" "$W" || exit 1
rm -f "$W/results/rc"
cat > "$W/env" <<ENV
BUILD=$BUILD
MODE=${NETDRIVE_MODE:-none}
MOUNT_EXTRA=${NETDRIVE_MOUNT_EXTRA-actimeo=0}
STRESS_N=${STRESS_N:-300}
BENCH_N=${BENCH_N:-2000}
STORE_FILTER='${STORE_FILTER:-*}'
ENV
echo "$W/guest-job.sh $*" > "$W/job"
cd "$W"
timeout "${NETDRIVE_TIMEOUT:-900}" linux.uml mem=1800M rootfstype=hostfs rootflags=/ rw quiet \
  init="$W/guest-init.sh" con=null con0=null,fd:1 < /dev/null
echo "guest exit: $?"
[ "$(cat "$W/results/rc" 2>/dev/null)" = 0 ]

#!/usr/bin/env bash
# The program on a real network drive, as CI runs it: builds the programs the guest runs
# (without sanitizers: their memory layout does not fit the guest kernel), then boots the
# User-Mode Linux guest once for the share's checks, the store's multi-process tests over
# the share, the two-workstation stress and the start-up of two terminals.
# Exit status 0 when every phase passed.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/bootstrap.sh
build=build/netdrive
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRENDAX_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target store_tests store_netstress rendax2023
# The store's tests that run several processes on one table: locks, appends and updates
# seen by the other process, index files shared and rebuilt, pack, zap and copies (whole
# files renamed into place), catalogue opening, upgrade and the share check. Left out:
# the reorganisation of whole folders, the 20,000-record index test and the four-writer
# index test (minutes in the guest; the two-workstation stress below does the same), and
# the probe of lock bytes by a plain POSIX lock from the process that holds
# them, which the CIFS client counts as the holder's own (between processes, the case
# that matters, the same test passes).
export STORE_FILTER='Locks.*:ShareCheck.*:CatalogTest.*:TableIndex.AnotherProcessSeesNewKeys*:TableIndex.SeekExactSoftAndByPrefix:Table.DeletedRecordsAreHiddenOnRequestAndPackRemovesThem:Table.CopyToWritesAWholeNewTableOverTheOldOne:Table.OpeningMatchesTheFileNameIgnoringCase-CatalogTest.Reorganising*:CatalogTest.Reindexing*:CatalogTest.OfficeTablesDrop*:Locks.UseTheXBaseOffsets*'
export STRESS_N=${STRESS_N:-200}
export NETDRIVE_TIMEOUT=${NETDRIVE_TIMEOUT:-1200}
exec scripts/netdrive/run.sh "$build" lockcheck checkshare storetests stress app

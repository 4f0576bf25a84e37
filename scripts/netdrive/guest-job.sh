#!/bin/sh
# Runs inside the guest (started by guest-init.sh): Samba serving @W@/g/export on
# 127.0.0.1:4450, mounted twice through the CIFS client (mnt1, and mnt2 on its own
# connection: two workstations), then the phases named on the command line.
# Settings come from @W@/env: BUILD (a build folder of the program), MODE (Samba's oplock
# settings: none, kernel or default), MOUNT_EXTRA (client options), STRESS_N, STORE_FILTER.
# Each phase prints its verdict; the overall one goes to @W@/results/rc (0 = all passed).
W=@W@
G=$W/g
. $W/env
MODE=${MODE:-none}
R=$W/results
export RENDAX_UPDATE_URL=http://127.0.0.1:9/   # no traffic beyond this machine
STRESS=$BUILD/tests/store/store_netstress
APP=$BUILD/app/rendax2023
FAILED=""
fail() { echo "FAIL: $*"; FAILED="$FAILED $1"; }

mkdir -p $G/export $G/mnt1 $G/mnt2 $G/local $G/s/private $G/s/lock $G/s/state $G/s/cache $G/s/pid $G/s/ncalrpc $G/s/log
cp $W/private/passdb.tdb $G/s/private/
case $MODE in
  default) GX=""; SX="" ;;                      # Samba's defaults: leases on, kernel oplocks off
  kernel)  GX=""; SX="   kernel oplocks = yes" ;;
  none)    GX="   smb2 leases = no"; SX="   oplocks = no
   level2 oplocks = no" ;;
esac
sed -e "s#@G@#$G#g" $W/smb-guest.conf.in |
  awk -v g="$GX" -v s="$SX" '/@GLOBAL_EXTRA@/{print g; next} /@SHARE_EXTRA@/{print s; next} {print}' > $G/smb.conf
setsid smbd -s $G/smb.conf --foreground --no-process-group --debug-stdout > $G/s/log/smbd.out 2>&1 &
SMBD=$!
for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do ss -ltn | grep -q ':4450 ' && break; sleep 1; done
OPTS=port=4450,username=rtest,password=rtestpw,vers=3.1.1${MOUNT_EXTRA:+,$MOUNT_EXTRA}
mount -t cifs //127.0.0.1/share $G/mnt1 -o $OPTS || fail mount1
mount -t cifs //127.0.0.1/share $G/mnt2 -o $OPTS,nosharesock || fail mount2
echo "samba: $MODE; client options: $OPTS"
grep cifs /proc/mounts

# Runs a command, prints its time, keeps its status.
timed() { s=$(date +%s); "$@"; rc=$?; echo "  ($(( $(date +%s) - s )) s, rc=$rc)"; return $rc; }

[ -n "$FAILED" ] && set --   # no share, no phases
for PH in "$@"; do
  echo "=== phase $PH ($(date +%T))"
  case $PH in
  lockcheck)
    # Byte-range locks between the two workstations and between the server's own path
    # and a workstation.
    for pair in "mnt1 mnt2" "export mnt1" "mnt1 export"; do
      set -- $pair
      echo "--- A=$1 B=$2"
      python3 $W/lockcheck.py $G/$1/lc.bin $G/$2/lc.bin || fail lockcheck-$1-$2
    done ;;
  storetests)
    # The store's multi-process tests with their scratch folders on the share.
    mkdir -p $G/mnt1/tmp
    TMPDIR=$G/mnt1/tmp timed $BUILD/tests/store/store_tests --gtest_filter="${STORE_FILTER:-*}" \
      > $R/store_tests.log 2>&1 || fail storetests
    grep -E '^\[ +(OK|FAILED|PASSED) +\]|Failure|rror|s, rc=' $R/store_tests.log ;;
  stress)
    # Two processes doing locked increments and appends into one indexed table, through
    # two workstations and through the server's path and a workstation; then every record
    # and key checked on the server's path.
    N=${STRESS_N:-300}
    for sc in mnt1:mnt2 export:mnt1; do
      set -- $(echo $sc | tr : " ")
      D=st-$1-$2
      rm -rf $G/export/$D; mkdir -p $G/export/$D
      $STRESS init $G/mnt1/$D || fail stress-init
      echo "--- A through $1, B through $2: $N appends and $N increments each"
      timed sh -c "$STRESS work $G/$1/$D/T.dbf A $N $N 1 & a=\$!; $STRESS work $G/$2/$D/T.dbf B $N $N 2; b=\$?; wait \$a && [ \$b = 0 ]" ||
        fail stress-work-$1-$2
      $STRESS verify $G/export/$D $((2*N)) $((2*N)) || fail stress-verify-$1-$2
    done ;;
  app)
    # Two terminals starting at once through the two workstations: first on an empty base
    # folder (one of them may be told that the configuration is in use while the other
    # builds it, never a store error), then on the base they made (both start). Each
    # terminal's configuration record is there once.
    rm -rf $G/export/base; mkdir -p $G/export/base
    A="--headless --keys=ESC --answers=OK,OK,YES"
    for round in empty made; do
      echo "--- terminals 01 (mnt1) and 02 (mnt2) at once, $round base"
      DRendax2023=$G/mnt1/base TERMINAL=01 $APP $A --dump=$R/app-$round-01.txt > $R/app-$round-01.out 2>&1 &
      P1=$!
      DRendax2023=$G/mnt2/base TERMINAL=02 $APP $A --dump=$R/app-$round-02.txt > $R/app-$round-02.out 2>&1
      rc2=$?; wait $P1; rc1=$?
      for t in 01 02; do
        echo "terminal $t:"; sed -n '/message boxes/,/--- screen/p' $R/app-$round-$t.txt | grep -v '^Arquivo .* existe!$'
        cat $R/app-$round-$t.out
      done
      echo "exit status: 01 $rc1, 02 $rc2"
      if [ $round = empty ]; then [ $rc1 = 0 ] || [ $rc2 = 0 ] || fail app-$round-rc
      else [ $rc1 = 0 ] && [ $rc2 = 0 ] || fail app-$round-rc; fi
      ! grep -qiE 'cannot|damaged|denied|rename|truncated' $R/app-$round-01.txt $R/app-$round-02.txt ||
        fail app-$round-store-error
    done
    $STRESS terminals $G/export/base 01 02 || fail app-config ;;
  checkshare)
    # The program's own check of a shared folder gives its verdict on both workstations.
    mkdir -p $G/export/chk
    $APP --check-share=$G/mnt1/chk || fail checkshare-mnt1
    $APP --check-share=$G/mnt2/chk || fail checkshare-mnt2 ;;
  bench)
    # Shared appends and locked updates in the guest's own folder and on the share.
    N=${BENCH_N:-2000}
    rm -rf $G/local/b $G/export/b; mkdir -p $G/local/b $G/export/b
    $STRESS bench $G/local/b $N
    $STRESS bench $G/mnt1/b $N ;;
  *) fail "unknown-phase-$PH" ;;
  esac
done

umount $G/mnt2; umount $G/mnt1
kill $SMBD; wait $SMBD
echo "=== verdict:${FAILED:- all phases passed}"
[ -z "$FAILED" ]; echo $? > $R/rc

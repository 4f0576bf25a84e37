#!/bin/sh
# PID 1 of the User-Mode Linux guest (its root is this machine's / through hostfs): mounts
# the guest's own proc/sys/dev and a tmpfs for the server's share, brings up loopback,
# loads CIFS, runs the job and powers off.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mkdir -p /dev/pts /dev/shm; mount -t devpts devpts /dev/pts; mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs -o size=1200m tmpfs @W@/g
ip link set lo up
hostname localhost
echo @W@/guest-modprobe.sh > /proc/sys/kernel/modprobe
echo "guest kernel: $(uname -r)"
modprobe -d @W@/modroot cifs || echo "guest: cannot load cifs"
JOB=$(cat @W@/job 2>/dev/null)
[ -n "$JOB" ] && /bin/sh -c "$JOB"
echo "guest: job finished rc=$?"
sync
/usr/bin/python3 -c 'import ctypes; ctypes.CDLL(None).reboot(0x4321fedc)'

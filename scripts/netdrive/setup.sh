#!/bin/sh
# Prepares this machine for the network-drive guest (run as root; does nothing that is
# already done): the Samba user, the guest's working folder with its scripts, the link to
# the guest kernel's modules and Samba's password database.
# usage: setup.sh WORKDIR
set -eu
W=$1
HERE=$(cd "$(dirname "$0")" && pwd)

id rtest >/dev/null 2>&1 || useradd -M -s /usr/sbin/nologin rtest
mkdir -p "$W/private" "$W/pwstate" "$W/modroot/lib/modules" "$W/g" "$W/results"

# The guest's module loader looks under $W/modroot (the crypto modules CIFS needs load
# from there on demand).
for d in /usr/lib/uml/modules/*; do
  ln -sfn "$d" "$W/modroot/lib/modules/$(basename "$d")"
done

# The guest starts with no environment: its scripts carry the working folder in them.
for f in guest-init.sh guest-modprobe.sh guest-job.sh smb-guest.conf.in lockcheck.py; do
  sed "s#@W@#$W#g" "$HERE/$f" > "$W/$f"
done
chmod +x "$W/guest-init.sh" "$W/guest-modprobe.sh" "$W/guest-job.sh"

if [ ! -s "$W/private/passdb.tdb" ]; then
  cat > "$W/pw.conf" <<CONF
[global]
   passdb backend = tdbsam:$W/private/passdb.tdb
   private dir = $W/private
   lock directory = $W/pwstate
   state directory = $W/pwstate
   cache directory = $W/pwstate
   pid directory = $W/pwstate
   ncalrpc dir = $W/pwstate
   log file = $W/pwstate/log
CONF
  printf 'rtestpw\nrtestpw\n' | smbpasswd -c "$W/pw.conf" -s -a rtest >/dev/null
fi

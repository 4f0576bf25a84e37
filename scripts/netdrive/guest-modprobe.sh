#!/bin/sh
# The guest kernel's module loader: the guest's modules live under @W@/modroot.
exec /usr/sbin/modprobe -d @W@/modroot "$@"

#!/usr/bin/env bash
# Starts the Debian Firebird 3.0 server on 127.0.0.1:3050 when nothing listens
# there yet. Works without systemd; needs root.
set -euo pipefail

port_open() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

if port_open; then
  echo "Firebird already listens on 127.0.0.1:3050"
  exit 0
fi

conf=/etc/firebird/3.0/firebird.conf
# Bind to loopback only; the test and demo databases are local.
if ! grep -Eq '^\s*RemoteBindAddress\s*=\s*(127\.0\.0\.1|localhost)\s*$' "$conf"; then
  sed -i -E '/^\s*RemoteBindAddress\s*=/d' "$conf"
  echo 'RemoteBindAddress = 127.0.0.1' >>"$conf"
fi

# Event connections on a fixed port, refused at once where they cannot be
# made (tests behind a proxy of their own that forwards 3050 only), rather
# than a random one that the server waits on.
if ! grep -Eq '^\s*RemoteAuxPort\s*=\s*3051\s*$' "$conf"; then
  sed -i -E '/^\s*RemoteAuxPort\s*=/d' "$conf"
  echo 'RemoteAuxPort = 3051' >>"$conf"
fi

mkdir -p /run/firebird3.0
chown firebird:firebird /run/firebird3.0
chmod 0770 /run/firebird3.0

guard=/usr/sbin/fbguard
[ -x "$guard" ] || { echo "fbguard not found: install firebird3.0-server" >&2; exit 1; }
if command -v runuser >/dev/null; then
  runuser -u firebird -- "$guard" -daemon -forever -pidfile /run/firebird3.0/firebird.pid
else
  su -s /bin/sh firebird -c "$guard -daemon -forever -pidfile /run/firebird3.0/firebird.pid"
fi

for _ in $(seq 1 100); do
  port_open && { echo "Firebird started on 127.0.0.1:3050"; exit 0; }
  sleep 0.1
done
echo "Firebird did not open 127.0.0.1:3050 within 10 s" >&2
exit 1

#!/usr/bin/env bash
# Runs scripts/install-deps.sh against stand-in apt-get, dpkg-query, sudo and
# id commands first on PATH and checks the calls they record: as root apt-get
# runs directly, as a user every call goes through sudo and the non-interactive
# frontend survives sudo's reset of the environment.
# Usage: InstallDepsTest.sh PATH/TO/install-deps.sh
set -euo pipefail
script=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

make_stubs() { # $1 folder, $2 uid, $3 dpkg-query status of every package
    local bin=$1
    mkdir -p "$bin"
    cat >"$bin/id" <<STUB
#!/bin/sh
[ "\$1" = "-u" ] && { echo $2; exit 0; }
exec /usr/bin/id "\$@"
STUB
    cat >"$bin/dpkg-query" <<STUB
#!/bin/sh
printf '%s' '$3'
[ -n '$3' ]
STUB
    # sudo clears the environment like the real one does, then runs the command.
    cat >"$bin/sudo" <<'STUB'
#!/bin/sh
echo "sudo $*" >>"$ZZ_CALLS"
exec env -i PATH="$PATH" ZZ_CALLS="$ZZ_CALLS" ZZ_VIA_SUDO=1 "$@"
STUB
    cat >"$bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get via_sudo=${ZZ_VIA_SUDO:-0} frontend=${DEBIAN_FRONTEND:-unset} $1" >>"$ZZ_CALLS"
STUB
    chmod +x "$bin"/*
}

# name | uid | dpkg-query status | expected calls (one per line, sudo lines dropped)
check() {
    local name=$1 uid=$2 status=$3 expected=$4 expect_sudo=$5
    local dir=$tmp/$name
    make_stubs "$dir/bin" "$uid" "$status"
    : >"$dir/calls"
    if ! ZZ_CALLS=$dir/calls PATH="$dir/bin:$PATH" DEBIAN_FRONTEND= \
        bash "$script" >"$dir/out" 2>&1; then
        echo "FAIL $name: the script failed:"; cat "$dir/out"
        failures=$((failures + 1)); return
    fi
    local actual sudo_count
    actual=$(grep -v '^sudo ' "$dir/calls" || true)
    sudo_count=$(grep -c '^sudo ' "$dir/calls" || true)
    if [ "$actual" != "$expected" ] || [ "$sudo_count" != "$expect_sudo" ]; then
        echo "FAIL $name"
        echo "expected ($expect_sudo sudo calls):"; printf '%s\n' "$expected"
        echo "recorded:"; cat "$dir/calls"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

check root_missing 0 "" "apt-get via_sudo=0 frontend=noninteractive update
apt-get via_sudo=0 frontend=noninteractive install" 0
check user_missing 1000 "" "apt-get via_sudo=1 frontend=noninteractive update
apt-get via_sudo=1 frontend=noninteractive install" 2
check root_all_installed 0 "install ok installed" "" 0
check user_all_installed 1000 "install ok installed" "" 0

[ "$failures" -eq 0 ]

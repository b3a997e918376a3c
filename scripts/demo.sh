#!/usr/bin/env bash
# The whole server on this machine with one command: installs what is
# missing, starts the Firebird server, builds, creates a fresh demo Vantor
# database with routing modules, starts local SMTP and FTP servers, starts
# ZavuzaDa on that database and queues a few documents. Everything lands in
# demo/ (or $ZZ_DEMO_DIR). Runs until Ctrl+C, which stops all it started.
set -euo pipefail
source "$(dirname "$0")/demo/lib.sh"

started=() # process groups started by this run (each child runs under setsid)

stop_groups() {
    local pid
    for pid in "$@"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
    for _ in $(seq 1 30); do
        local alive=0
        for pid in "$@"; do kill -0 -- "-$pid" 2>/dev/null && alive=1; done
        [ $alive -eq 0 ] && return 0
        sleep 0.1
    done
    for pid in "$@"; do kill -KILL -- "-$pid" 2>/dev/null || true; done
}

# The program first, alone: it closes in order (its worker may finish a job,
# up to 12 s) while its X server still runs.
stop_program() {
    local pid
    pid=$(cat "$run/program.pid" 2>/dev/null) || return 0
    grep -qzxF "ZZ_DEMO_RUN=$run" "/proc/$pid/environ" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    for _ in $(seq 1 120); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
}

cleanup() {
    trap - EXIT INT TERM
    if [ ${#started[@]} -gt 0 ]; then
        printf '\n==> Stopping the demo (program, SMTP and FTP servers)\n'
        stop_program
        stop_groups "${started[@]}"
        rm -f "$run/pids"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Groups left running by an earlier demo in this folder; each carries the
# marker ZZ_DEMO_RUN=<this run folder> in its environment.
stop_leftovers() {
    [ -f "$run/pids" ] || return 0
    local pid old=()
    while read -r pid; do
        [ -n "$pid" ] && [ -r "/proc/$pid/environ" ] || continue
        grep -qzxF "ZZ_DEMO_RUN=$run" "/proc/$pid/environ" && old+=("$pid")
    done <"$run/pids"
    if [ ${#old[@]} -gt 0 ]; then
        say "Stopping the demo left running from an earlier start"
        stop_program
        stop_groups "${old[@]}"
    fi
    rm -f "$run/pids"
}

# Starts a command in a process group of its own, output into a log file.
start_group() {
    local log=$1
    shift
    ZZ_DEMO_RUN=$run setsid "$@" >"$log" 2>&1 </dev/null &
    started+=("$!")
    echo "$!" >>"$run/pids"
    last_pid=$!
}

# Waits for a peer's "PORT n" line.
wait_port() {
    local log=$1 pid=$2 port
    for _ in $(seq 1 150); do
        port=$(awk '/^PORT / { print $2; exit }' "$log")
        [ -n "$port" ] && { echo "$port"; return 0; }
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    cat "$log" >&2
    die "the server of $log did not start"
}

random_password() {
    local text
    text=$(head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
    printf '%s' "${text:0:16}"
}

mkdir -p "$run"
stop_leftovers

say "Packages, Firebird server, build"
"$root/scripts/install-deps.sh"
$SUDO "$root/scripts/start-firebird.sh"
BUILD_TARGET=zavuzada-demo "$root/scripts/build.sh"

say "Demo folder $demo"
rm -rf "${demo:?}/mail" "$demo/ftp" "$demo/TMP" "$demo/logs" "$demo/plugins" "$demo/php" \
    "$demo/config.ini" "$run"
mkdir -p "$run" "$logs" "$demo/mail" "$demo/ftp" "$demo/plugins" "$demo/php"

# The database file lies where the server's user can write; demo/db when it
# can reach it, else a folder under /var/tmp.
dbdir=$demo/db
mkdir -p "$dbdir"
$SUDO chown firebird:firebird "$dbdir"
if ! $SUDO runuser -u firebird -- test -w "$dbdir" 2>/dev/null; then
    dbdir=/var/tmp/zavuzada-demo
    $SUDO mkdir -p "$dbdir"
    $SUDO chown firebird:firebird "$dbdir"
fi
database=$dbdir/vantor.fdb
$SUDO rm -f "$database"
echo "$database" >"$run/database"

say "Vantor database $database (customers, suppliers, articles, document types, firm data)"
password=$(fb_password)
[ -n "$password" ] || die "no SYSDBA password (set ZZ_FB_PASSWORD)"
{
    printf "SET SQL DIALECT 1;\nCREATE DATABASE '127.0.0.1:%s' PAGE_SIZE 8192;\n" "$database"
    cat "$root/tests/support/db/hostdb.sql" # Windows-1250 already
    printf "\nCOMMIT;\n"
} >"$run/create.sql"
isql_file "$run/create.sql"
rm -f "$run/create.sql"

say "Local SMTP and FTP servers (what they receive stays in $demo/mail and $demo/ftp)"
SMTP_USER=demo SMTP_PASS=$(random_password)
FTP_USER=vantor FTP_PASS=$(random_password)
peers=$root/tests/support/peers
[ -f "$peers/smtp_peer.py" ] || die "tests/support/peers/smtp_peer.py is missing"
start_group "$run/smtp.out" "$python" "$peers/smtp_peer.py" --dir "$demo/mail" --auth LOGIN \
    --user "$SMTP_USER" --password "$SMTP_PASS"
SMTP_PORT=$(wait_port "$run/smtp.out" "$last_pid")
start_group "$run/ftp.out" "$python" "$peers/ftp_peer.py" --root "$demo/ftp" --user "$FTP_USER" \
    --password "$FTP_PASS" --log "$logs/ftp-commands.log"
FTP_PORT=$(wait_port "$run/ftp.out" "$last_pid")
echo "SMTP on 127.0.0.1:$SMTP_PORT, FTP on 127.0.0.1:$FTP_PORT"

say "config.ini and the schema, through the program's own code"
export ZAVUZADA_HOME=$demo
ZZ_DEMO_DATABASEIP=127.0.0.1 ZZ_DEMO_DATABASELOC=$database ZZ_DEMO_LOGIN=SYSDBA \
    ZZ_DEMO_PASSWORD=$password ZZ_DEMO_SMTPSRV=127.0.0.1 ZZ_DEMO_SMTPPORT=$SMTP_PORT \
    ZZ_DEMO_SMTPFROM=dokumenty@hurtpol.example.com ZZ_DEMO_SMTPLOGIN=$SMTP_USER \
    ZZ_DEMO_SMTPPASS=$SMTP_PASS "$build/scripts/demo/zavuzada-demo-setup" config >"$logs/setup.log"
"$build/scripts/demo/zavuzada-demo-setup" schema >>"$logs/setup.log" ||
    { cat "$logs/setup.log" >&2; die "schema installation failed"; }

say "Routing modules: WZ and OF of customer 1 by e-mail (PHP script), FV of customer 2 as ZIP by FTP (native plugin), ZD to supplier 1 by e-mail (native plugin)"
fill_template "$root/scripts/demo/routing.sql" SMTP_PORT SMTP_USER SMTP_PASS FTP_PORT FTP_USER \
    FTP_PASS | demo_isql >/dev/null
cp "$build/samples/sample_plugin.so" "$build/samples/sample_script.php" "$demo/plugins/"

# The window when the GUI program is built, else the headless worker.
# ZZ_DEMO_PROGRAM runs another copy instead, e.g. an installed one, which
# finds its generator child next to itself.
if [ -n "${ZZ_DEMO_PROGRAM:-}" ]; then
    program=$ZZ_DEMO_PROGRAM
else
    program=$build/bin/zavuzada
    export ZAVUZADA_GENERATOR=$build/bin/zavuzada-generator
fi
if [ -x "$program" ] && [[ $(ldd "$program" 2>/dev/null) == *libQt6Widgets* ]]; then
    # -F: the demo runs beside any other copy of the program on this machine.
    if [ -n "${DISPLAY:-}" ]; then
        say "Starting ZavuzaDa ($program) on display $DISPLAY"
        start_group "$logs/zavuzada.log" "$program" -F
        echo "$last_pid" >"$run/program.pid"
    else
        say "No display (\$DISPLAY is empty): the window runs on a virtual X server (xvfb-run)"
        start_group "$logs/zavuzada.log" xvfb-run -a -s "-screen 0 1024x768x24" \
            bash -c 'printf "DISPLAY=%s\nXAUTHORITY=%s\n" "$DISPLAY" "$XAUTHORITY" >"$1"
                     echo $$ >"$2"; exec "$3" -F' _ "$run/display.env" "$run/program.pid" "$program"
        echo "See it with: ./scripts/demo/screenshot.sh /tmp/zavuzada-demo.png"
    fi
else
    # No window program: its headless worker (installed next to it).
    if [ "$(basename "$program")" != zavuzada-server ]; then
        if [ -n "${ZZ_DEMO_PROGRAM:-}" ]; then
            program=$(dirname "$program")/zavuzada-server
        else
            program=$build/bin/zavuzada-server
        fi
    fi
    [ -x "$program" ] || die "neither the window program nor zavuzada-server was found"
    say "Starting the headless worker $program; its log: $logs/worker.log"
    start_group "$logs/worker.log" "$program"
    echo "$last_pid" >"$run/program.pid"
fi
leader_pid=$last_pid # the program, or xvfb-run around it
sleep 3
kill -0 "$leader_pid" 2>/dev/null || { tail -n 20 "$logs"/*.log >&2; die "the program ended at once"; }

say "Queuing documents as the ERP would (MAT_OEW/MAT_ROZ, MAT_OFE/MAT_OFP, MAT_DZA/MAT_DZP)"
number=$(queue_documents)
echo "WZ $number/26, FV $number/26, OF $number/26, ZD $number/26"

say "Waiting for the jobs to reach \"Dokumenty wysłane\" (ejsSent)"
last=""
for _ in $(seq 1 60); do
    counts=$(job_counts | sort | tr '\n' ' ')
    [ "$counts" != "$last" ] && echo "jobs: ${counts:-none yet}"
    last=$counts
    pending=$(job_counts | awk '$1 == "ejsIdle" || $1 == "ejsDone" { n += $2 } END { print n + 0 }')
    total=$(job_counts | awk '{ n += $2 } END { print n + 0 }')
    [ "$total" -ge 4 ] && [ "$pending" -eq 0 ] && break
    kill -0 "$leader_pid" 2>/dev/null || die "the program ended; see $logs"
    sleep 1
done
printf "SET HEADING OFF;\nSELECT '    job ' || JOBID || '  ' || DOKUMENT || '  kon ' || KON || '  ' || STATUS || '  ' || ERRMSG FROM VEX_JOB ORDER BY JOBID;\n" |
    demo_isql | sed '/^ *$/d; s/ *$//'

say "Delivered"
"$python" "$root/scripts/demo/show_results.py" "$demo/mail" "$demo/ftp"

cat <<EOT

The demo keeps running. Queue more documents with ./scripts/demo/queue.sh;
open "Konfiguracja" in the window to see the modules. Program folder: $demo
(config.ini, plugins/, php/, TMP/), logs in $logs.
Press Ctrl+C to stop everything.
EOT
wait "$leader_pid" || true

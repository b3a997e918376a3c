# Settings and helpers shared by the demo scripts (sourced, not run).
# ZZ_DEMO_DIR moves the demo folder (default: demo/ in the repository),
# BUILD_DIR the build, ZZ_PYTHON the interpreter of the SMTP and FTP peers,
# ZZ_FB_PASSWORD gives the SYSDBA password instead of the server's file.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
demo=${ZZ_DEMO_DIR:-$root/demo}
run=$demo/run
logs=$demo/logs
python=${ZZ_PYTHON:-/usr/bin/python3}
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

say() { printf '\n==> %s\n' "$*"; }
die() {
    printf 'demo: %s\n' "$*" >&2
    exit 1
}

# The SYSDBA password of the local server, never written anywhere by the demo
# except into the scrambled config.ini.
fb_password() {
    if [ -n "${ZZ_FB_PASSWORD:-}" ]; then
        printf '%s' "$ZZ_FB_PASSWORD"
        return
    fi
    $SUDO sed -n 's/^ISC_PASSWORD=//p' /etc/firebird/3.0/SYSDBA.password | head -n 1 |
        sed -e 's/^"\(.*\)"$/\1/' -e "s/^'\(.*\)'\$/\1/"
}

# Path of the demo database on the server (written by demo.sh).
db_location() { cat "$run/database"; }

# Runs a Windows-1250 SQL script file with isql (from a file: isql drops
# the bytes above 127 of a script read from standard input).
isql_file() {
    local password
    password=$(fb_password)
    ISC_USER=SYSDBA ISC_PASSWORD="$password" isql-fb -q -b -i "$1"
}

# Runs UTF-8 SQL from standard input on the demo database; the text travels
# as Windows-1250, like everything the ERP writes, and the output comes back
# as UTF-8.
demo_isql() {
    local script status=0
    script=$(mktemp "$run/sql.XXXXXX")
    { printf "SET SQL DIALECT 1;\nCONNECT '127.0.0.1:%s';\n" "$(db_location)"; cat; } |
        iconv -f UTF-8 -t CP1250 >"$script"
    isql_file "$script" 2>&1 | iconv -f CP1250 -t UTF-8 || status=$?
    rm -f "$script"
    return $status
}

# Replaces @NAME@ in a template by the value of the shell variable NAME
# (values used here are plain letters, digits and dots).
fill_template() {
    local text name
    text=$(cat "$1")
    for name in "${@:2}"; do
        text=${text//@$name@/${!name}}
    done
    printf '%s\n' "$text"
}

# Next free number for the symbols of queued documents.
next_document_number() {
    local file=$run/next-number number=101
    [ -f "$file" ] && number=$(cat "$file")
    echo $((number + 1)) >"$file"
    echo "$number"
}

# Inserts one set of documents (WZ, FV, OF, ZD) as the ERP would and wakes the
# worker at once; prints the symbols' number.
queue_documents() {
    local NO TODAY
    NO=$(next_document_number)
    TODAY=$(date +%Y%m%d)
    fill_template "$root/scripts/demo/documents.sql" NO TODAY | demo_isql >/dev/null
    # The wake-up event belongs to the worker's user and program folder.
    if [ -x "$build/bin/zavuzada-server" ]; then
        ZAVUZADA_HOME="$demo" "$build/bin/zavuzada-server" --wake || true
    fi
    echo "$NO"
}

# "STATUS COUNT" lines of the job table.
job_counts() {
    printf 'SET HEADING OFF;\nSELECT STATUS, COUNT(*) FROM VEX_JOB GROUP BY STATUS;\n' | demo_isql |
        awk 'NF == 2 { print $1, $2 }'
}

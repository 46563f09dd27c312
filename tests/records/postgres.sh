#!/bin/sh
# A throw-away PostgreSQL cluster for the records tests, in DIR, listening only on a Unix socket
# in DIR/socket (no TCP port):
#   postgres.sh start DIR   makes the cluster (initdb), starts it and makes the database "tessaro"
#   postgres.sh stop DIR    stops it and removes DIR
# Without a PostgreSQL server installed, start says so and the tests that need it skip. As root,
# the server runs as the user postgres, which PostgreSQL requires.
set -eu
command=$1
dir=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
as=""
[ "$(id -u)" = 0 ] && as="runuser -u postgres --"
case "$command" in
start)
    if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
        echo "no PostgreSQL server installed: the PostgreSQL records tests skip"
        exit 0
    fi
    if [ -d "$dir/data" ]; then
        $as "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    mkdir -p "$dir/socket"
    [ -n "$as" ] && chown -R postgres "$dir"
    $as "$bin/initdb" -D "$dir/data" -A trust -U tessaro >"$dir/initdb.log" 2>&1 ||
        { cat "$dir/initdb.log"; exit 1; }
    $as "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-k $dir/socket -c listen_addresses= -c fsync=off" start >/dev/null ||
        { cat "$dir/server.log"; exit 1; }
    $as "$bin/createdb" -h "$dir/socket" -U tessaro tessaro
    ;;
stop)
    if [ -n "$bin" ] && [ -d "$dir/data" ]; then
        $as "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
*)
    echo "usage: postgres.sh start|stop DIR" >&2
    exit 2
    ;;
esac

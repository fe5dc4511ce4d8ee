#!/usr/bin/env bash
# Starts or stops the throwaway PostgreSQL server that every test program of
# one build shares (CTest runs this as the set-up and clean-up of the fixture
# "kelo_pg"). The server listens only on a Unix socket in a fresh folder under
# /tmp, trusts whoever can reach that folder, and is removed again at "stop".
# The note file names the folder; tests/support/PgTestServer.h reads it.
#   tools/pg-test-server.sh start|stop <note file>
# initdb and postgres refuse to run as root: as root they run as "postgres"
# (or "nobody"), which then owns the folder. Without the server's programs the
# tests against the server are skipped and say so.
set -euo pipefail
action=${1:?start oder stop}
note=${2:?Notizdatei}

bin=""
for candidate in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
  if [ -x "$candidate/initdb" ] && [ -x "$candidate/pg_ctl" ] && [ -x "$candidate/postgres" ]; then
    bin=$candidate
    break
  fi
done
if [ -z "$bin" ] && command -v initdb >/dev/null && command -v pg_ctl >/dev/null; then
  bin=$(dirname "$(readlink -f "$(command -v initdb)")")
fi

runas=()
if [ "$(id -u)" -eq 0 ]; then
  user=postgres
  id -u "$user" >/dev/null 2>&1 || user=nobody
  runas=(runuser -u "$user" --)
fi

stop() {
  [ -f "$note" ] || return 0
  folder=$(cat "$note")
  rm -f "$note"
  case "$folder" in /tmp/kelo-pg-*) ;; *) return 0 ;; esac
  if [ -n "$bin" ] && [ -f "$folder/data/postmaster.pid" ]; then
    "${runas[@]}" "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
}

case "$action" in
start)
  stop  # a server a broken run left behind
  if [ -z "$bin" ]; then
    echo "PostgreSQL ist nicht installiert (tools/install-deps.sh): die Tests gegen den Praxisserver werden übersprungen."
    exit 0
  fi
  folder=$(mktemp -d /tmp/kelo-pg-XXXXXX)
  [ ${#runas[@]} -gt 0 ] && chown "${runas[2]}" "$folder"
  "${runas[@]}" "$bin/initdb" -D "$folder/data" -U kelo -A trust -E UTF8 --locale=C.UTF-8 --no-sync >"$folder/initdb.log" 2>&1 \
    || { cat "$folder/initdb.log"; exit 1; }
  # fsync off: a throwaway server need not survive a power cut.
  "${runas[@]}" "$bin/pg_ctl" -D "$folder/data" -w -l "$folder/server.log" \
    -o "-k $folder -c listen_addresses= -F -c max_connections=80" start >/dev/null \
    || { cat "$folder/server.log"; exit 1; }
  "${runas[@]}" "$bin/psql" -h "$folder" -U kelo -d postgres -qc "CREATE DATABASE kelo_test" >/dev/null
  echo "$folder" >"$note"
  echo "Test-Server für den Praxisserver läuft in $folder"
  ;;
stop)
  stop
  ;;
*)
  echo "Aufruf: $0 start|stop <Notizdatei>" >&2
  exit 2
  ;;
esac

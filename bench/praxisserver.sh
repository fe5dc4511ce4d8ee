#!/usr/bin/env bash
# The user's steps on one demo practice, on its local files and on the
# practice server (PostgreSQL) side by side: the practice is copied to a
# throwaway server of this run (tools/pg-test-server.sh, Unix socket, no
# fsync) with kelo-praxisumzug, and praxis_bench runs on both. Wall-clock
# time (the server works in processes of its own), medians of five runs;
# printed as a Markdown table with the server's factor and the statements
# (round trips) each step sends to the server.
#
#   bench/praxisserver.sh [--ordner DIR] [--patienten 10000] [--neu]
#
# The practice is made into DIR (default build/praxisserver) once and reused;
# --neu makes it afresh. Builds what it runs with tools/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
ordner=$root/build/praxisserver
patienten=10000
neu=0
while [ $# -gt 0 ]; do
    case "$1" in
        --ordner) ordner=$(realpath -m "$2"); shift 2 ;;
        --patienten) patienten=$2; shift 2 ;;
        --neu) neu=1; shift ;;
        *) echo "praxisserver.sh: unbekannte Option \"$1\"" >&2; exit 2 ;;
    esac
done

nice -n 10 tools/build.sh --target praxis_bench kelo-demodata kelo-praxisumzug kelo_standarddaten >&2
mkdir -p "$ordner"
praxis=$ordner/praxis$patienten
if [ "$neu" = 1 ] || [ ! -e "$praxis/Daten/KeloData.db" ]; then
    echo "praxisserver.sh: Demo-Praxis mit $patienten Patienten wird angelegt ..." >&2
    rm -rf "$praxis" "$praxis.neu"
    mkdir -p "$praxis.neu"
    cp -R build/app/Standarddaten "$praxis.neu/Daten"
    nice -n 10 build/tools/demodata/kelo-demodata --patients "$patienten" --seed 7 --start 2026-01-01 "$praxis.neu/Daten/KeloData.db" >&2
    mv "$praxis.neu" "$praxis"
fi

notiz=$ordner/server
trap 'tools/pg-test-server.sh stop "$notiz" >/dev/null' EXIT
tools/pg-test-server.sh start "$notiz" >&2
socket=$(cat "$notiz")
psql -h "$socket" -U kelo -d postgres -qc "CREATE DATABASE kelobench" >&2
echo "praxisserver.sh: Praxis wird auf den Server kopiert ..." >&2
build/tools/praxisumzug/kelo-praxisumzug --nach-server "$socket" 5432 kelobench kelo --ordner "$praxis/Daten" >"$ordner/umzug.log"

export KELO_BENCH_DATEN=$praxis/Daten KELO_BENCH_WANDZEIT=1 QT_QPA_PLATFORM=offscreen
filter='PatientenfensterGeoeffnet|PatientGeklickt|RechnungswesenGeoeffnet|AusstehendeGezeigt|KalenderGeoeffnet|KalenderTag|RanglisteErstellt|RechnungenGeoeffnet'
echo "praxisserver.sh: Messung auf den Dateien ..." >&2
build/bench/app/praxis_bench --benchmark_filter="$filter" --benchmark_out="$ordner/dateien.json" \
    --benchmark_out_format=json >/dev/null 2>"$ordner/dateien.log"
echo "praxisserver.sh: Messung auf dem Server ..." >&2
KELO_BENCH_SERVER_HOST=$socket KELO_BENCH_SERVER_PORT=5432 KELO_BENCH_SERVER_DB=kelobench KELO_BENCH_SERVER_USER=kelo \
    build/bench/app/praxis_bench --benchmark_filter="$filter" --benchmark_out="$ordner/server.json" \
    --benchmark_out_format=json >/dev/null 2>"$ordner/server.log"

python3 - "$ordner" "$patienten" <<'PY'
import json, sys
ordner, patienten = sys.argv[1], sys.argv[2]
schritte = [
    ("patient window opened", "PatientenfensterGeoeffnet"),
    ("one click on another patient", "PatientGeklickt"),
    ("accounting window opened (tree)", "RechnungswesenGeoeffnet"),
    ("\"Ausstehende\" shown (full)", "AusstehendeGezeigt"),
    ("calendar opened (today's week)", "KalenderGeoeffnet"),
    ("calendar: empty Sunday after the history", "KalenderTag/LeererSonntagNachDerGeschichte"),
    ("calendar: a day in the middle of the history", "KalenderTag/TagInDerMitte"),
    ("calendar: a day before the history", "KalenderTag/TagVorDerGeschichte"),
    ("diagnosis ranking of 30 symptoms", "RanglisteErstellt"),
    ("invoice window opened (patient with the most invoices)", "RechnungenGeoeffnet"),
]
def lesen(datei):
    werte, anweisungen = {}, {}
    try:
        daten = json.load(open(f"{ordner}/{datei}"))
    except (OSError, ValueError):
        return werte, anweisungen
    for b in daten.get("benchmarks", []):
        name = b.get("run_name", b["name"]).split("/iterations:")[0].split("/real_time")[0]
        if not b.get("error_occurred") and b.get("aggregate_name") == "median":
            werte[name] = b["real_time"]
            if "Anweisungen" in b:
                anweisungen[name] = b["Anweisungen"]
    return werte, anweisungen
(dateien, _), (server, anweisungen) = lesen("dateien.json"), lesen("server.json")
def ms(w):
    return "–" if w is None else (f"{w:,.1f} ms" if w < 100 else f"{w:,.0f} ms")
print(f"| step ({int(patienten):,} patients, wall clock, median of 5) | SQLite files | PostgreSQL server | factor | statements to the server |")
print("|---|---|---|---|---|")
for titel, name in schritte:
    a, b = dateien.get(name), server.get(name)
    faktor = f"{b / a:.2f}×" if a and b else "–"
    zahl = anweisungen.get(name)
    zahl = "–" if zahl is None else f"{zahl:,.0f}"
    print(f"| {titel} | {ms(a)} | {ms(b)} | {faktor} | {zahl} |")
PY

#!/usr/bin/env bash
# The growth table: the user's steps on demo practices of 1,000, 10,000 and
# 100,000 patients (seed 7, the last year from 2026-01-01, the past the
# generator gives each size), CPU time of the process, medians of five runs,
# and the memory with patients, calendar and accounting open; printed as a
# Markdown table for the README.
#
#   bench/growth.sh [--ordner DIR] [--groessen "1000 10000 100000"] [--neu]
#
# The practices are made into DIR (default build/wachstum) once and reused;
# --neu makes them afresh. The 100,000-patient practice takes several minutes
# to make. Builds what it runs (praxis_bench, kelo-demodata, the program and
# the delivered databases) with tools/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
ordner=$root/build/wachstum
groessen="1000 10000 100000"
neu=0
while [ $# -gt 0 ]; do
    case "$1" in
        --ordner) ordner=$(realpath -m "$2"); shift 2 ;;
        --groessen) groessen=$2; shift 2 ;;
        --neu) neu=1; shift ;;
        *) echo "growth.sh: unbekannte Option \"$1\"" >&2; exit 2 ;;
    esac
done

nice -n 10 tools/build.sh --target praxis_bench kelo-demodata KeloProfessional kelo_standarddaten >&2
mkdir -p "$ordner"
for n in $groessen; do
    praxis=$ordner/praxis$n
    if [ "$neu" = 1 ] || [ ! -e "$praxis/Daten/KeloData.db" ]; then
        echo "growth.sh: Demo-Praxis mit $n Patienten wird angelegt ..." >&2
        DEMO=$praxis nice -n 10 tools/demodata/demo.sh --neu --nur-anlegen --patients "$n" --seed 7 --start 2026-01-01 >&2
    fi
    echo "growth.sh: Messung mit $n Patienten ..." >&2
    KELO_BENCH_DATEN=$praxis/Daten QT_QPA_PLATFORM=offscreen build/bench/app/praxis_bench \
        --benchmark_out="$ordner/praxis$n.json" --benchmark_out_format=json >/dev/null 2>"$ordner/praxis$n.log"
done

python3 - "$ordner" $groessen <<'PY'
import json, sys
ordner, groessen = sys.argv[1], sys.argv[2:]
schritte = [
    ("start → main window", "Start", "ms"),
    ("patient window opened", "PatientenfensterGeoeffnet", "ms"),
    ("one click on another patient", "PatientGeklickt", "ms"),
    ("accounting window opened", "RechnungswesenGeoeffnet", "ms"),
    ("\"Ausstehende\" shown (full)", "AusstehendeGezeigt", "ms"),
    ("calendar opened (today)", "KalenderGeoeffnet", "ms"),
    ("calendar: empty Sunday after the history", "KalenderTag/LeererSonntagNachDerGeschichte", "ms"),
    ("calendar: a day in the middle of the history", "KalenderTag/TagInDerMitte", "ms"),
    ("memory with patients, calendar, accounting open", "SpeicherMitDreiFenstern", "MB"),
]
werte = {}
for n in groessen:
    try:
        daten = json.load(open(f"{ordner}/praxis{n}.json"))
    except (OSError, ValueError):
        continue
    for b in daten.get("benchmarks", []):
        name = b.get("run_name", b["name"]).split("/iterations:")[0]
        if b.get("error_occurred"):
            continue
        if b.get("aggregate_name") == "median":
            werte[(n, name)] = b["cpu_time"]  # process CPU time, in the unit the benchmark names (ms)
        elif name == "SpeicherMitDreiFenstern" and "MB" in b:
            werte[(n, name)] = b["MB"]
def zahl(n):
    return f"{int(n) // 1000}k" if int(n) >= 1000 else n
def zelle(wert, einheit):
    if wert is None:
        return "–"
    if einheit == "MB":
        return f"{wert:,.0f} MB"
    return f"{wert:,.1f} ms" if wert < 100 else f"{wert:,.0f} ms"
print("| step | " + " | ".join(zahl(n) for n in groessen) + " |")
print("|---|" + "---|" * len(groessen))
for titel, name, einheit in schritte:
    print(f"| {titel} | " + " | ".join(zelle(werte.get((n, name)), einheit) for n in groessen) + " |")
PY

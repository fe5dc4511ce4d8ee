#!/bin/sh
# Starts KeloProfessional on a demo practice.
#
#   tools/demodata/demo.sh [--neu] [--nur-anlegen] [kelo-demodata options, e.g. --patients 500 --seed 7]
#
# Makes the folder build/demo (DEMO=<folder> for another one, BUILD=<folder>
# for another build folder): a copy of the program, and beside it its data
# folder Daten/ with a copy of the delivered databases (build/app/Standarddaten)
# filled by kelo-demodata. The program keeps its data folder and settings file
# beside itself, so the demo never touches the build's own data or settings.
# An existing demo folder is started as it is; --neu makes it afresh,
# --nur-anlegen makes it without starting the program.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
demo=${DEMO:-$build/demo}
fresh=0
start=1
while [ $# -gt 0 ]; do
    case "$1" in
        --neu) fresh=1; shift ;;
        --nur-anlegen) start=0; shift ;;
        *) break ;;
    esac
done

program=$build/app/KeloProfessional
generator=$build/tools/demodata/kelo-demodata
standard=$build/app/Standarddaten
for needed in "$program" "$generator" "$standard/KeloData.db"; do
    if [ ! -e "$needed" ]; then
        echo "demo.sh: \"$needed\" fehlt. Bitte zuerst bauen:" >&2
        echo "  cmake --build \"$build\" -j2 --target KeloProfessional kelo-demodata kelo_standarddaten" >&2
        exit 1
    fi
done

if [ "$fresh" = 1 ]; then
    rm -rf "$demo"
fi
if [ ! -e "$demo/Daten/KeloData.db" ]; then
    # Built in a side folder and moved into place at the end: a failed or
    # interrupted run leaves no half-filled demo behind.
    rm -rf "$demo.neu"
    mkdir -p "$demo.neu"
    cp -R "$standard" "$demo.neu/Daten"
    "$generator" "$@" "$demo.neu/Daten/KeloData.db"
    rm -rf "$demo"
    mv "$demo.neu" "$demo"
fi
# The program finds its data folder beside itself: a copy, not a link.
cp "$program" "$demo/KeloProfessional"
echo "Demo-Praxis in $demo"
if [ "$start" = 1 ]; then
    exec "$demo/KeloProfessional"
fi

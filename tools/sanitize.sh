#!/usr/bin/env bash
# Builds the test programs with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs each of them whole, as one process: a fault that
# only shows when one test leaves something behind for the next (a window torn
# down, a pointer kept) needs the whole program, which ctest's one process per
# test never is. Prints what each program found and how long it all took.
#
#   tools/sanitize.sh                    # the default programs below
#   tools/sanitize.sh search_tests       # only these programs
#   GTEST_FILTER='Rechnung*' tools/sanitize.sh billing_tests
#   KELO_SANITIZE_WEITER=1 tools/sanitize.sh   # UBSan reports and goes on
#
# The exit code is 0 only when every program passed and no sanitizer spoke.
# The build is a full build of its own; on a shared machine run it niced.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tree=build-asan

programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
    # billing, clinical and appointments hold the most windows that are built
    # and torn down; the others fit into the same run. The monkey test's
    # short form drives every window with random input, in this process too.
    programs=(billing_tests clinical_tests appointments_tests core_tests search_tests framework_tests
              report_tests knowledge_tests acupuncture_tests shell_tests data_tests tools_tests layercheck_tests
              monkey_tests app_tests)
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# The same ccache settings as tools/build.sh, so that the sanitizer objects
# are cached across checkouts as the plain ones are.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

sanitizers="-fsanitize=address,undefined -fno-omit-frame-pointer"
start=$(date +%s)
if [ ! -f $tree/build.ninja ]; then
    # The benchmarks are left out: they measure speed, which a sanitizer spoils.
    cmake -S . -B $tree -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
        -DKELO_BUILD_BENCH=OFF \
        -DCMAKE_CXX_FLAGS="$sanitizers" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
        -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" || exit 2
fi
cmake --build $tree --target "${programs[@]}" || exit 2
built=$(date +%s)

logs=$tree/sanitize-logs
mkdir -p "$logs" $tree/runtime
chmod 700 $tree/runtime

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$root/$tree/runtime"
# Leaks are left out: Qt and fontconfig keep their caches to the end on
# purpose, and the reports of those would bury the faults.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
if [ -n "${KELO_SANITIZE_WEITER:-}" ]; then
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=0${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
else
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
fi

declare -A status seconds
failed=0
for program in "${programs[@]}"; do
    binary=$(find $tree/tests -type f -name "$program" -perm -u+x | head -n 1)
    log=$logs/$program.log
    if [ -z "$binary" ]; then
        status[$program]="nicht gebaut"
        failed=1
        continue
    fi
    echo "== $program"
    begin=$(date +%s)
    # An hour is far more than any program needs; it only keeps a dialog
    # nobody closes from holding the run forever.
    timeout 3600 "$binary" --gtest_color=no >"$log" 2>&1
    rc=$?
    seconds[$program]=$(( $(date +%s) - begin ))
    reports=$(grep -c -E "ERROR: AddressSanitizer|runtime error:" "$log")
    failing=$(grep -c -E '^\[  FAILED  \] .* \([0-9]+ ms\)$' "$log")
    if [ "$rc" -eq 0 ] && [ "$reports" -eq 0 ]; then
        status[$program]="ok"
    else
        status[$program]="rc=$rc, Sanitizer-Meldungen: $reports, fehlgeschlagene Tests: $failing"
        failed=1
    fi
    echo "   ${status[$program]} (${seconds[$program]} s), $log"
done
finished=$(date +%s)

echo
echo "== Zusammenfassung"
for program in "${programs[@]}"; do
    printf '%-22s %-60s %s\n' "$program" "${status[$program]}" "${seconds[$program]:+${seconds[$program]} s}"
    log=$logs/$program.log
    [ -f "$log" ] || continue
    # Each finding with its first frames in the program's own sources: where
    # to look first. The log holds the whole stack.
    grep -n -E "ERROR: AddressSanitizer|runtime error:" "$log" | head -n 20 | while IFS=: read -r line _; do
        sed -n "${line}p" "$log" | sed 's/^/    /'
        tail -n +"$((line + 1))" "$log" | grep -m 4 -E "^ +#[0-9]+ .*($root|/(core|framework|search|knowledge|acupuncture|report|clinical|appointments|billing|shell|tests)/)" |
            sed 's/^ */        /'
    done
    grep -E '^\[  FAILED  \] .* \([0-9]+ ms\)$' "$log" | sed 's/^/    /'
    if grep -q -E "ERROR: AddressSanitizer|runtime error:" "$log" && [ -z "${KELO_SANITIZE_WEITER:-}" ]; then
        echo "    (hält beim ersten Fund an; KELO_SANITIZE_WEITER=1 läuft bei UBSan weiter)"
    fi
done
echo
echo "Bauen: $((built - start)) s, Testprogramme: $((finished - built)) s, zusammen: $((finished - start)) s"
exit $failed

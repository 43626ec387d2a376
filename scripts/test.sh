#!/usr/bin/env bash
# Set-up, Release build with warnings as errors, and every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh

jobs=$(nproc)
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs"

# Every test once more with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan; the
# soak makes fewer runs there, see tests/CMakeLists.txt). Warnings are checked in build/ only:
# GCC warns falsely under the sanitizers and its manual advises against -Werror with them.
# Reports also go to log files, so one from a child process whose exit status a test ignores
# still fails the run. Qt is not instrumented; scripts/lsan.supp names the leaks that are Qt's.
# Since Qt's own reads are not checked, freed memory is overwritten: a test that reads an object
# Qt has already deleted (through an uninstrumented call such as objectName()) then crashes
# every time instead of now and then.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVANEL_SANITIZE=ON \
    -DTORVANEL_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"
sanitizer_logs="$PWD/build-asan/sanitizer-logs"
rm -rf "$sanitizer_logs"
mkdir -p "$sanitizer_logs"
asan_status=0
QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:max_free_fill_size=65536:free_fill_byte=190:log_path=$sanitizer_logs/asan" \
    LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$sanitizer_logs/ubsan" \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" || asan_status=$?
if compgen -G "$sanitizer_logs/*" >/dev/null; then
    echo "sanitizer reports:"
    cat "$sanitizer_logs"/*
    exit 1
fi
if ((asan_status != 0)); then exit "$asan_status"; fi

# A bounded fuzzing session of the whole calculation run (clang, core only, build-fuzz).
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DTORVANEL_WERROR=ON -DTORVANEL_BUILD_GUI=OFF -DTORVANEL_BUILD_TESTS=OFF -DTORVANEL_FUZZ=ON
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure

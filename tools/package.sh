#!/usr/bin/env bash
# Builds the Debian package into build/paket/ (then: sudo apt install ./build/paket/keloprofessional_*.deb).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh --target KeloProfessional kelo-demodata kelo_standarddaten kelo_paket_dateien
(cd build && cpack -G DEB)
ls -1 build/paket/*.deb

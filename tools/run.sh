#!/usr/bin/env bash
# Installs what is missing, builds and starts KeloProfessional.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh --target KeloProfessional
exec build/app/KeloProfessional "$@"

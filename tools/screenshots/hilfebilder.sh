#!/usr/bin/env bash
# Renews the pictures of the help pages from the real windows: renders them
# with kelo-screenshots on a fresh copy of the delivered data and copies the
# ones the help pages show into data/DEU/Kelo-Hilfe/Bilder.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen build/tools/screenshots/kelo-screenshots "$work" >/dev/null 2>&1
target=data/DEU/Kelo-Hilfe/Bilder
mkdir -p "$target"
# picture of the screenshot tool → name on the help page
while read -r shot page; do
  cp "$work/$shot" "$target/$page"
  echo "$target/$page"
done <<'LIST'
tcm-informationen-wurzel.png TCMInformationen.png
theorie.png Theorie.png
tutorial.png Tutorial.png
hilfe-volltextsuche.png Hilfe.png
LIST

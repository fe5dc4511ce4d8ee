#!/usr/bin/env bash
# Renews the pictures of the help pages from the real windows: renders them
# with kelo-screenshots on a fresh copy of the delivered data and on a demo
# practice made from it (kelo-demodata, seed 7, 300 patients), and copies the
# ones the help pages show into data/DEU/Kelo-Hilfe/Bilder.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
build/tools/screenshots/kelo-screenshots "$work/shots" >/dev/null 2>&1
cp -r build/app/Standarddaten "$work/Daten"
build/tools/demodata/kelo-demodata --seed 7 --patients 300 "$work/Daten/KeloData.db" >/dev/null
build/tools/screenshots/kelo-screenshots "$work/shots" "$work/Daten" >/dev/null 2>&1
target=data/DEU/Kelo-Hilfe/Bilder
mkdir -p "$target"
# picture of the screenshot tool → name on the help page
while read -r shot page; do
  cp "$work/shots/$shot" "$target/$page"
  echo "$target/$page"
done <<'LIST'
tcm-informationen-wurzel.png TCMInformationen.png
theorie.png Theorie.png
tutorial.png Tutorial.png
hilfe-volltextsuche.png Hilfe.png
optionen-tipps.png Optionen.png
punktinformationen.png Punktinformationen.png
punktrecherche-ergebnis.png Punktrecherche.png
tcm-diagnostik.png TCMDiagnostik.png
katalog-symptome.png Katalog.png
suche.png Suche.png
abrechnungen.png Abrechnungen.png
abrechnungsziffern.png Abrechnungsziffern.png
akupunkturtafeln-haut.png Akupunkturtafeln.png
patienten-befund-2.png Befragung.png
navigator-angedockt.png Hauptfenster.png
navigator-schwebend.png Navigator.png
patienten.png Patienten.png
patient-auswahl.png Patientenauswahl.png
patientendaten-anschrift.png Patientendaten.png
rechnungen.png Rechnungen.png
rechnungswesen-ausgewaehlte.png Rechnungswesen.png
symptomverlauf.png Symptomverlauf.png
terminassistent.png Terminassistent.png
termine-arbeitswoche.png Terminkalender.png
patienten-therapie-1.png Therapie.png
LIST

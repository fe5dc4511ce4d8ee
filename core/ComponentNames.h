#pragma once

#include <QString>

// Names of components and the two halves of a hint, as the translation of
// windows uses them (the walk over a window's widgets is in
// framework/ComponentTexts.h).
namespace ComponentTexts {

// A hint holds the tool tip and the status-bar text separated by "|"
// ("Beenden|Beendet KeloProfessional"); without "|" both are the whole text.
QString ShortHint(const QString &Hint);
QString LongHint(const QString &Hint);

// The name without a trailing "_" and number (fmPatienten_2 → fmPatienten),
// as run-time copies of a component are named.
QString BaseName(const QString &Name);

// A name fit for objectName, made from a text: umlauts and ß spelled out,
// "." → "_", then only 0-9, A-Z, a-z and "_" kept (Größe.1 → Groesse_1).
QString ValidComponentName(const QString &Text);

} // namespace ComponentTexts

#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The usual descriptions a practitioner picks for the tongue and the pulse
// findings. The pick list only inserts text: the findings memo stays free
// text, edited and stored like every other rubric.
inline constexpr int RubrikZunge = 22;
inline constexpr int RubrikPuls = 23;

struct TAuswahlgruppe
{
    QString Titel;
    QStringList Eintraege;
};

// The groups of a findings rubric; empty for a rubric without a pick list.
const std::vector<TAuswahlgruppe> &Befundauswahl(int RubrikID);

// Text with Eintrag inserted at Position, set off by ", " from a description
// before it and one after it (nothing is added at the start of a line or
// after a separator already typed). Second: the position just after Eintrag.
std::pair<QString, int> AuswahlEinfuegen(const QString &Text, int Position, const QString &Eintrag);

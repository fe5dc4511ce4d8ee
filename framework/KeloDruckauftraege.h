#pragma once

#include "core/RechercheDaten.h"

#include <QImage>

#include <functional>
#include <vector>

// The report module belongs to the clinical subsystem; the windows of the
// other subsystems print through these hooks, which the program sets at
// start. A window keeps its print command disabled while its hook is unset.
struct TDruckauftraege
{
    // Patient: whose points the chart shows, empty for a chart of the library.
    std::function<void(const QImage &Tafel, const QString &Patient)> Akupunkturtafel;
    std::function<void(const TRechercheGitter &Gitter, const std::vector<TRechercheKnoten> &Ergebnis)> Recherche;
};
TDruckauftraege &Druckauftraege();

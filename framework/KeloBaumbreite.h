#pragma once

// A tree view that never narrows below a usual entry of its own in its own
// font: beside a page that keeps the width its controls need, a tree would
// otherwise give way until its entries read "G…" or break a word per line.
// The width follows the view's font, style and picture size, so it is
// measured again when the display size changes, never in a layout pass.
//
//   KeloBaumbreite::Mindestens(trvVerzeichnis, QStringLiteral("Fünf Wandlungsphasen"), 1);

#include <QString>

class QTreeView;

namespace KeloBaumbreite {

// Keeps View at least as wide as Muster needs at the level Ebene (0: the
// top level), with the branch marks, the picture, the frame and the
// vertical scroll bar.
void Mindestens(QTreeView *View, const QString &Muster, int Ebene);

// The width Mindestens keeps, measured now.
int Breite(const QTreeView *View, const QString &Muster, int Ebene);

} // namespace KeloBaumbreite

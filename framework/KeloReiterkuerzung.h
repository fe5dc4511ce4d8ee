#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

class QTabBar;

// Keeps a row of tabs inside its width without scroll arrows (tabs behind
// arrows were taken for missing): the whole captions where they fit, else
// their short forms, and where even those do not fit the tab bar's own
// elision; a shortened tab shows its whole caption as its tip. A caption
// set from outside (the translation) counts as the whole one. Owned by the
// bar; the bar's minimum is then no longer the whole row of captions.
class TReiterKuerzung : public QObject
{
public:
    TReiterKuerzung(QTabBar *Bar, QHash<QString, QString> Kurzformen);

    void Anpassen();

    // The width of the row with every tab in its short form (the whole
    // caption where it has none) in the bar's font: what a pane must give
    // the row so that no tab is cut off to a few letters.
    int KurzeBreite() const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // The width the row may take.
    int Platz() const;

    QTabBar *FBar;
    QHash<QString, QString> FKurzformen;
    QStringList FVoll;
    QStringList FGesetzt;
    bool FAmAnpassen = false;
};

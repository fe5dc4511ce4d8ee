#pragma once

#include "core/Aenderungsverlauf.h"

#include <QDialog>
#include <QJsonObject>
#include <QPair>
#include <QString>

#include <vector>

class QTableWidget;

// "Änderungsverlauf": the versions of one stored entry side by side, the
// oldest on the left and the current one (or the deletion) on the right;
// in each version the words added since the version before are marked and
// the words removed are shown struck through.
//
//   TfmAenderungsverlauf Dlg(this, "Befund „Zunge“",
//                            Aenderungsverlauf::Versionen(daten, "Befragungsbefunde", {befragung, rubrik}),
//                            {{"Befund", "Zunge"}}, QJsonObject{{"Befund", memo->toPlainText()}});
//   Dlg.exec();
//
// The history is append-only: the window only reads it.
class TfmAenderungsverlauf : public QDialog
{
    Q_OBJECT
public:
    using TFelder = std::vector<QPair<QString, QString>>;  // column, caption

    // Aktuell: the content the entry has now; empty when it is deleted.
    TfmAenderungsverlauf(QWidget *Parent, const QString &Titel, std::vector<Aenderungsverlauf::TVersion> Versionen,
                         const TFelder &Felder, const QJsonObject &Aktuell);

    QTableWidget *Tabelle() const { return FTabelle; }

    // The HTML of Nachher with the words added since Vorher marked and the
    // removed ones struck through; both texts escaped.
    static QString Vergleich(const QString &Vorher, const QString &Nachher);

private:
    QTableWidget *FTabelle = nullptr;
};

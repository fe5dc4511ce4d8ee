#pragma once

#include "core/KeloMessages.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QRadioButton;
class TADODatenModule;

// The choice before an export: the shown period or the selected appointment,
// and whether the note and the diagnosis go along (off unless ticked).
class TfmKalenderExportDlg : public QDialog
{
    Q_OBJECT
public:
    // Without a selected appointment (EinzelterminID 0) only the period can be chosen.
    TfmKalenderExportDlg(QWidget *Parent, const QDate &Von, const QDate &Bis, int EinzelterminID);

    bool NurTermin() const;
    bool DiagnoseUndNotiz() const;

    QRadioButton *rbZeitraum = nullptr;
    QRadioButton *rbTermin = nullptr;
    QCheckBox *cbDiagnoseUndNotiz = nullptr;
    QLabel *laHinweis = nullptr;
    QDialogButtonBox *btnBox = nullptr;
};

// Asks for a file: to save (Speichern) or to open, starting from Vorschlag;
// empty when the user cancels. Tests put their own answer in place.
using TKalenderDateiWahl = std::function<QString(QWidget *Parent, bool Speichern, const QString &Vorschlag)>;
TKalenderDateiWahl SetKalenderDateiWahl(TKalenderDateiWahl Wahl);

// The export of the calendar window: the choice, then the file, then the
// file written. False when the user cancelled or the file could not be
// written (the message was shown).
bool KalenderExportieren(QWidget *Parent, TADODatenModule &Daten, const QDate &Von, const QDate &Bis,
                         int EinzelterminID);

// The import of the calendar window: the file chosen, its events of the
// shown days stored, the result told. A file that brings unusually many
// appointments (KalenderImportGrenze, KalenderTagesGrenze) asks first.
// Returns the stored appointments, which the window broadcasts as inserted;
// empty when cancelled, answered "Nein" or refused (the message was shown,
// nothing was stored).
std::vector<TEinzelterminData> KalenderImportieren(QWidget *Parent, TADODatenModule &Daten, const QDate &Von,
                                                   const QDate &Bis);

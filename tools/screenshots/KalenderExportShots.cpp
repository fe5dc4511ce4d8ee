// The export choice of the appointment calendar, once for a shown week
// without a selected appointment and once with one selected and the note
// ticked to go along.

#include "appointments/ICalendarDialog.h"
#include "tools/screenshots/Szene.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTextStream>

bool SaveKalenderExportShots(const QDir &Target, QWidget *Parent)
{
    bool Ok = true;
    const auto Shot = [&](TfmKalenderExportDlg &Dialog, const QString &Name) {
        Dialog.show();
        QApplication::processEvents();
        const QString FileName = Target.filePath(Name);
        const bool Saved = Dialog.grab().save(FileName);
        QTextStream(stdout) << (Saved ? "geschrieben: " : "FEHLER: ") << FileName << Qt::endl;
        Ok &= Saved;
        Dialog.close();
    };
    TfmKalenderExportDlg Woche(Parent, QDate(2026, 3, 9), QDate(2026, 3, 15), 0);
    Shot(Woche, QStringLiteral("kalender-export.png"));
    TfmKalenderExportDlg Termin(Parent, QDate(2026, 3, 9), QDate(2026, 3, 15), 1);
    Termin.cbDiagnoseUndNotiz->setChecked(true);
    Shot(Termin, QStringLiteral("kalender-export-termin.png"));
    return Ok;
}

static const TFensterSzene KalenderexportSzene("kalenderexport", [](const QDir &Target, TADODatenModule &, QWidget *Owner) { return SaveKalenderExportShots(Target, Owner); });

// The options dialog on the page of the automatic backup, with a weekly
// backup onto a USB disk that keeps the last ten files.

#include "core/DatensicherungAutomatik.h"
#include "framework/KeloForms.h"
#include "shell/Optionen.h"
#include "tools/screenshots/Szene.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

bool SaveBackupOptionsPage(const QDir &Target, QWidget *Owner)
{
    Datensicherung::TAutoEinstellungen Auto = Datensicherung::LiesAutoEinstellungen(PlacementSettingsFile());
    const Datensicherung::TAutoEinstellungen Before = Auto;
    Auto.Automatik = Datensicherung::TAutomatik::Woechentlich;
    Auto.Ordner = QStringLiteral("/media/praxis/USB-Sicherung");
    Auto.Behalten = 10;
    Datensicherung::SchreibeAutoEinstellungen(PlacementSettingsFile(), Auto);
    TfmOptionenDlg Dialog(Owner);
    Dialog.show();
    bool Ok = Dialog.SelectNode(DatensicherungKey);
    QApplication::processEvents();
    const QString FileName = Target.filePath(QStringLiteral("optionen-datensicherung.png"));
    Ok &= Dialog.grab().save(FileName);
    QTextStream(stdout) << (Ok ? "geschrieben: " : "FEHLER: ") << FileName << Qt::endl;
    Dialog.Done(0);
    Dialog.close();
    // The later windows see the settings as they were.
    Datensicherung::SchreibeAutoEinstellungen(PlacementSettingsFile(), Before);
    return Ok;
}

static const TFensterSzene OptionenDatensicherungSzene("optionen-datensicherung", [](const QDir &Target, TADODatenModule &, QWidget *Owner) { return SaveBackupOptionsPage(Target, Owner); });

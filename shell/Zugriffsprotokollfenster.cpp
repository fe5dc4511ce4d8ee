/*
 * Reads every access-log entry together with the patient's name, filters the rows in memory by
 * name part and day, shows them in a table, and exports the shown rows as CSV. The constructor
 * builds the widgets and connects each filter widget to Aktualisieren. It then loads FAlle once
 * from the database. Each filter change recomputes FAngezeigt from FAlle and refills the table,
 * and Exportieren writes FAngezeigt. The export file chooser is a replaceable function object
 * shared by all dialogs, and every successful export adds a log entry of its own.
 */
#include "shell/Zugriffsprotokollfenster.h"

#include "core/ADOConnection.h"
#include "core/DatabaseError.h"
#include "core/KeloDateTime.h"
#include "core/MessageDialog.h"
#include "core/SqliteStatement.h"
#include "core/Zugriffsprotokoll.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Protokollansicht {

// Rows come newest first by ProtokollID, not by Zeitpunkt. The LEFT JOIN keeps entries whose
// patient row is gone or that name no patient; for those entries the name columns are empty.
std::vector<TProtokollzeile> Lesen(TADOConnection &Daten)
{
    TSqliteStatement Abfrage(Daten.Handle(),
                             QStringLiteral("SELECT z.Zeitpunkt, z.Benutzer, p.Nachname, p.Vorname, z.PatientenID, "
                                            "z.Aktion, z.Angabe FROM Zugriffsprotokoll z LEFT JOIN Patienten p ON "
                                            "p.PatientenID=z.PatientenID ORDER BY z.ProtokollID DESC"));
    std::vector<TProtokollzeile> Zeilen;
    while (Abfrage.step()) {
        TProtokollzeile Z;
        Z.Zeitpunkt = KeloDateTime::toDateTime(Abfrage.column(0).toDouble());
        Z.Benutzer = Abfrage.column(1).toString();
        const QString Nachname = Abfrage.column(2).toString(), Vorname = Abfrage.column(3).toString();
        // "Meier" and "Anna" give "Meier, Anna", and "Meier" alone gives "Meier". Without a name,
        // an ID above zero gives "Patient Nr." with the number; otherwise Patient stays empty.
        if (!Nachname.isEmpty() || !Vorname.isEmpty())
            Z.Patient = Vorname.isEmpty() ? Nachname : Nachname + QStringLiteral(", ") + Vorname;
        else if (Abfrage.column(4).toInt() > 0)
            // A patient deleted since: the number at least says who it was.
            Z.Patient = QStringLiteral("Patient Nr. %1").arg(Abfrage.column(4).toInt());
        Z.Aktion = Abfrage.column(5).toString();
        Z.Angabe = Abfrage.column(6).toString();
        Zeilen.push_back(std::move(Z));
    }
    return Zeilen;
}

// Copies every row that passes both tests. The search text is trimmed first, so " meier " matches
// "Meier, Anna", and a blank search lets every row through. The day test compares only the date
// part of Zeitpunkt.
std::vector<TProtokollzeile> Filtern(const std::vector<TProtokollzeile> &Zeilen, const QString &Patient,
                                     std::optional<QDate> Tag)
{
    std::vector<TProtokollzeile> Ergebnis;
    const QString Gesucht = Patient.trimmed();
    for (const TProtokollzeile &Z : Zeilen) {
        if (!Gesucht.isEmpty() && !Z.Patient.contains(Gesucht, Qt::CaseInsensitive))
            continue;
        if (Tag && Z.Zeitpunkt.date() != *Tag)
            continue;
        Ergebnis.push_back(Z);
    }
    return Ergebnis;
}

namespace {

// Prepares one CSV field. A text starting with =, +, -, @, a tab or a carriage return gets a
// leading apostrophe, so -5 becomes '-5. After that, a text containing a semicolon, a double quote
// or a line break is wrapped in quotes, with inner quotes doubled. Because the apostrophe is added
// first, it ends up inside the quotes.
QString Feld(QString Text)
{
    if (!Text.isEmpty() && QStringLiteral("=+-@\t\r").contains(Text.front()))
        Text.prepend(QLatin1Char('\''));
    if (Text.contains(QLatin1Char(';')) || Text.contains(QLatin1Char('"')) || Text.contains(QLatin1Char('\n'))
        || Text.contains(QLatin1Char('\r'))) {
        Text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        Text = QLatin1Char('"') + Text + QLatin1Char('"');
    }
    return Text;
}

} // namespace

QByteArray Csv(const std::vector<TProtokollzeile> &Zeilen)
{
    // Lines end in CRLF. The timestamp is not passed through Feld: its fixed format starts with a
    // digit and contains no separator or quote.
    QString Text = QStringLiteral("Zeitpunkt;Benutzer;Patient;Aktion;Angabe\r\n");
    for (const TProtokollzeile &Z : Zeilen)
        Text += QStringList{Z.Zeitpunkt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), Feld(Z.Benutzer),
                            Feld(Z.Patient), Feld(Z.Aktion), Feld(Z.Angabe)}
                    .join(QLatin1Char(';'))
                + QStringLiteral("\r\n");
    return Text.toUtf8();
}

} // namespace Protokollansicht

namespace {

QString Dateiwahl(QWidget *Parent)
{
    return QFileDialog::getSaveFileName(
        Parent, QStringLiteral("Zugriffsprotokoll exportieren"),
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(QStringLiteral("Zugriffsprotokoll.csv")),
        QStringLiteral("CSV-Dateien (*.csv)"));
}

// One chooser, held in a function-local static, serves every dialog and is created on first use.
// SetDateiWahl replaces it for all dialogs at once.
TfmZugriffsprotokoll::TDateiWahl &Wahl()
{
    static TfmZugriffsprotokoll::TDateiWahl W = Dateiwahl;
    return W;
}

} // namespace

void TfmZugriffsprotokoll::SetDateiWahl(TDateiWahl W)
{
    // Passing an empty function restores the file dialog, so Exportieren always has a chooser to
    // call.
    Wahl() = W ? std::move(W) : TDateiWahl(Dateiwahl);
}

TfmZugriffsprotokoll::TfmZugriffsprotokoll(TADOConnection &Daten, QWidget *Parent) : QDialog(Parent), FDaten(Daten)
{
    setObjectName(QStringLiteral("fmZugriffsprotokoll"));
    setWindowTitle(QStringLiteral("Zugriffsprotokoll"));
    resize(820, 520);
    auto *Layout = new QVBoxLayout(this);
    auto *Filter = new QHBoxLayout;
    Filter->addWidget(new QLabel(QStringLiteral("&Patient:"), this));
    edtPatient = new QLineEdit(this);
    edtPatient->setObjectName(QStringLiteral("edtPatient"));
    edtPatient->setPlaceholderText(QStringLiteral("Name oder Teil davon"));
    Filter->addWidget(edtPatient, 1);
    cbTag = new QCheckBox(QStringLiteral("nur am &Tag:"), this);
    cbTag->setObjectName(QStringLiteral("cbTag"));
    Filter->addWidget(cbTag);
    dtTag = new QDateEdit(QDate::currentDate(), this);
    dtTag->setObjectName(QStringLiteral("dtTag"));
    dtTag->setCalendarPopup(true);
    dtTag->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    Filter->addWidget(dtTag);
    Layout->addLayout(Filter);
    lvProtokoll = new QTableWidget(0, 5, this);
    lvProtokoll->setObjectName(QStringLiteral("lvProtokoll"));
    lvProtokoll->setHorizontalHeaderLabels({QStringLiteral("Zeitpunkt"), QStringLiteral("Benutzer"),
                                            QStringLiteral("Patient"), QStringLiteral("Aktion"), QStringLiteral("Angabe")});
    lvProtokoll->horizontalHeader()->setStretchLastSection(true);
    lvProtokoll->verticalHeader()->hide();
    lvProtokoll->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvProtokoll->setSelectionBehavior(QAbstractItemView::SelectRows);
    Layout->addWidget(lvProtokoll);
    auto *Knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, this);
    Knoepfe->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Schlie\u00DFen"));
    auto *Export = Knoepfe->addButton(QStringLiteral("&Exportieren \u2026"), QDialogButtonBox::ActionRole);
    Export->setObjectName(QStringLiteral("btnExportieren"));
    connect(Export, &QPushButton::clicked, this, &TfmZugriffsprotokoll::Exportieren);
    connect(Knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Layout->addWidget(Knoepfe);
    connect(edtPatient, &QLineEdit::textChanged, this, &TfmZugriffsprotokoll::Aktualisieren);
    connect(cbTag, &QCheckBox::toggled, this, &TfmZugriffsprotokoll::Aktualisieren);
    connect(dtTag, &QDateEdit::dateChanged, this, &TfmZugriffsprotokoll::Aktualisieren);
    // The filter signals are connected before loading. If reading fails, the error is shown, FAlle
    // stays empty and the dialog still opens with an empty table.
    try {
        FAlle = Protokollansicht::Lesen(FDaten);
    } catch (const EDatabaseError &Fehler) {
        MessageDialog(QStringLiteral("Das Zugriffsprotokoll kann nicht gelesen werden:\n%1").arg(Fehler.message()),
                      mtError, mbOK, 0);
    }
    // The first fill is done explicitly, because setting up the filter widgets emits no change
    // signal.
    Aktualisieren();
}

void TfmZugriffsprotokoll::Aktualisieren()
{
    // The date only filters while the checkbox is ticked; the date edit keeps its value either
    // way.
    FAngezeigt = Protokollansicht::Filtern(FAlle, edtPatient->text(),
                                           cbTag->isChecked() ? std::optional<QDate>(dtTag->date()) : std::nullopt);
    // setRowCount drops surplus rows. setItem gives each new item to the table, which deletes the
    // item it replaces.
    lvProtokoll->setRowCount(static_cast<int>(FAngezeigt.size()));
    for (int Zeile = 0; Zeile < lvProtokoll->rowCount(); ++Zeile) {
        const TProtokollzeile &Z = FAngezeigt[static_cast<size_t>(Zeile)];
        const QStringList Spalten{Z.Zeitpunkt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), Z.Benutzer, Z.Patient,
                                  Z.Aktion, Z.Angabe};
        for (int Spalte = 0; Spalte < Spalten.size(); ++Spalte)
            lvProtokoll->setItem(Zeile, Spalte, new QTableWidgetItem(Spalten[Spalte]));
    }
    lvProtokoll->resizeColumnsToContents();
}

// Exports only FAngezeigt, the filtered rows on screen, and not FAlle.
void TfmZugriffsprotokoll::Exportieren()
{
    const QString Datei = Wahl()(this);
    if (Datei.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, write or commit leaves an existing file as it was.
    QSaveFile Ziel(Datei);
    if (!Ziel.open(QIODevice::WriteOnly) || Ziel.write(Protokollansicht::Csv(FAngezeigt)) < 0 || !Ziel.commit()) {
        MessageDialog(QStringLiteral("Die Datei \u201E%1\u201C kann nicht geschrieben werden:\n%2")
                          .arg(QDir::toNativeSeparators(Datei), Ziel.errorString()),
                      mtError, mbOK, 0);
        return;
    }
    // The entry is logged with patient 0 because the export belongs to no single patient. A failed
    // log entry does not undo the written file; it only shows a warning.
    try {
        Zugriffsprotokoll::Eintragen(FDaten, 0, Zugriffsprotokoll::Exportiert,
                                     QStringLiteral("Zugriffsprotokoll, %1 Eintr\u00E4ge").arg(FAngezeigt.size()));
    } catch (const EDatabaseError &Fehler) {
        MessageDialog(QStringLiteral("Der Export ist geschrieben, aber nicht protokolliert:\n%1").arg(Fehler.message()),
                      mtWarning, mbOK, 0);
    }
}

/*
 * Builds the tax adviser's CSV export of a period's invoices and the dialog that asks for it.
 * Zeilen takes the invoice rows whose invoice or payment date lies in the period and fetches their
 * items in one joined query. It works out net and VAT per invoice through Rechnungsgruppen and
 * Rechnungssumme and adds one VAT column for each rate found. Datei quotes every field and encodes
 * the text, and Schreiben checks the period, runs Zeilen and writes the bytes through QSaveFile.
 * The dialog proposes the previous month, asks for a file name and reports either the count or the
 * error.
 */
#include "billing/RechnungsExport.h"

#include "billing/Mahnlauf.h"
#include "billing/Mahnstufen.h"
#include "billing/rules/Rechnungssummen.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "core/KeloDateTime.h"
#include "core/MessageDialog.h"
#include "framework/KeloDatum.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace RechnungsExport {

QString Feld(const QString &Wert)
{
    // Quoting is needed only for the separator, a quote or a line break. "a;b" becomes "\"a;b\"",
    // and Sag "ja" becomes "Sag ""ja""" inside quotes; any other text passes unchanged.
    if (!Wert.contains(QLatin1Char(';')) && !Wert.contains(QLatin1Char('"')) && !Wert.contains(QLatin1Char('\n'))
        && !Wert.contains(QLatin1Char('\r')))
        return Wert;
    QString Quoted = Wert;
    Quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + Quoted + QLatin1Char('"');
}

QString Text(const QString &Wert)
{
    // A spreadsheet runs a cell starting with one of these as a formula (a
    // tab or carriage return in front hides the sign from a first look).
    if (!Wert.isEmpty() && QStringLiteral("=+-@\t\r").contains(Wert.at(0)))
        return QLatin1Char('\'') + Wert;
    return Wert;
}

QString Betrag(qint64 Cent)
{
    // Sign and magnitude are formatted apart, so the cents stay positive and the sign survives
    // amounts under one euro: -5 gives Abs 5, 5/100 = 0 and 5%100 = 5, so the result is "-0,05".
    const qint64 Abs = Cent < 0 ? -Cent : Cent;
    return QStringLiteral("%1%2,%3")
        .arg(Cent < 0 ? QStringLiteral("-") : QString())
        .arg(Abs / 100)
        .arg(Abs % 100, 2, 10, QLatin1Char('0'));
}

// An invalid date, such as a missing payment date, gives an empty cell rather than text.
QString Datum(const QDate &Datum) { return Datum.isValid() ? Datum.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

QByteArray Datei(const std::vector<QStringList> &Zeilen)
{
    QString Inhalt;
    for (const QStringList &Zeile : Zeilen) {
        QStringList Felder;
        Felder.reserve(Zeile.size());
        for (const QString &Wert : Zeile)
            Felder << Feld(Wert);
        Inhalt += Felder.join(QLatin1Char(';'));
        Inhalt += QStringLiteral("\r\n");
    }
    // The UTF-8 byte order mark goes in front of the text, and every row, the last included, ends
    // in CRLF.
    return QByteArray("\xEF\xBB\xBF") + Inhalt.toUtf8();
}

namespace {

// Writes the rate for the column header with its trailing zeros dropped: 19000 gives "19", and
// 7500 gives "7" plus the rest 500, which is padded to "500" and chopped to "5", so the result is
// "7,5".
QString SatzText(qint64 Tausendstel)
{
    QString Text = QString::number(Tausendstel / 1000);
    qint64 Rest = Tausendstel % 1000;
    if (Rest != 0) {
        QString Nachkomma = QStringLiteral("%1").arg(Rest < 0 ? -Rest : Rest, 3, 10, QLatin1Char('0'));
        while (Nachkomma.endsWith(QLatin1Char('0')))
            Nachkomma.chop(1);
        Text += QLatin1Char(',') + Nachkomma;
    }
    return Text;
}

bool ImZeitraum(const QDate &Tag, const QDate &Von, const QDate &Bis)
{
    // An invalid date is never in the period, so an unpaid invoice is selected by its invoice date
    // alone.
    return Tag.isValid() && Tag >= Von && Tag <= Bis;
}

} // namespace

std::vector<QStringList> Zeilen(TADODatenModule &Daten, const QDate &Von, const QDate &Bis)
{
    std::vector<TRechnungszeile> Rechnungen;
    // Rows that pass the period test are moved into Rechnungen; every later vector is indexed in
    // step with it.
    for (TRechnungszeile &Z : RechnungszeilenLesen(Daten))
        if (ImZeitraum(Z.Rechnungsdatum, Von, Bis) || ImZeitraum(Z.Zahlungsdatum, Von, Bis))
            Rechnungen.push_back(std::move(Z));

    // The items of those invoices in one query, for the VAT per rate.
    QHash<int, std::vector<TRechnungsposition>> Positionen;
    TADOQuery Query(&Daten.ADOCKeloDaten());
    // The WHERE clause repeats the test at ImZeitraum so the query returns the items of the
    // invoices kept above. Each date bound has its own parameter name.
    Query.SetSQL(QStringLiteral(
        "SELECT Rechnungspositionen.PositionsID, Rechnungspositionen.RechnungsID, "
        "Rechnungspositionen.KostenartengliederungsID, Rechnungspositionen.Datum, Rechnungspositionen.Faktor, "
        "Rechnungspositionen.Betrag, Rechnungspositionen.MwSt FROM Rechnungspositionen INNER JOIN Rechnungen "
        "ON Rechnungspositionen.RechnungsID=Rechnungen.RechnungsID "
        "WHERE (Rechnungen.Rechnungsdatum>=:Von AND Rechnungen.Rechnungsdatum<:Nach) "
        "OR (Rechnungen.Zahlungsdatum>=:ZahlungVon AND Rechnungen.Zahlungsdatum<:ZahlungNach)"));
    // Stored dates may carry a time: the period ends before the next day.
    Query.ParamByName("Von").SetValue(Von);
    Query.ParamByName("Nach").SetValue(Bis.addDays(1));
    Query.ParamByName("ZahlungVon").SetValue(Von);
    Query.ParamByName("ZahlungNach").SetValue(Bis.addDays(1));
    Query.Open();
    for (Query.First(); !Query.Eof(); Query.Next()) {
        TRechnungsposition P;
        P.PositionsID = Query.FieldByName(QStringLiteral("PositionsID"))->AsInteger();
        P.RechnungsID = Query.FieldByName(QStringLiteral("RechnungsID"))->AsInteger();
        const TField *Kostenart = Query.FieldByName(QStringLiteral("KostenartengliederungsID"));
        // An item without a cost category is counted under category 1.
        P.KostenartengliederungsID = Kostenart->IsNull() ? 1 : Kostenart->AsInteger();
        P.Faktor = Query.FieldByName(QStringLiteral("Faktor"))->AsFloat();
        P.Betrag = Query.FieldByName(QStringLiteral("Betrag"))->AsFloat();
        P.MwSt = Query.FieldByName(QStringLiteral("MwSt"))->Value();
        // Items are grouped by their invoice's key, so each invoice below finds its own list.
        Positionen[P.RechnungsID].push_back(P);
    }
    Query.Close();

    struct TBetraege
    {
        qint64 Netto = 0;
        qint64 MwSt = 0;
        std::map<qint64, qint64> MwStJeSatz;
    };
    // Betraege[i] belongs to Rechnungen[i].
    std::vector<TBetraege> Betraege(Rechnungen.size());
    // Only the keys matter, and the map keeps them sorted, so the rate columns come out in
    // ascending order.
    std::map<qint64, int> Saetze;  // every rate of the period, ascending
    for (size_t i = 0; i < Rechnungen.size(); ++i) {
        TRechnungszeile &Z = Rechnungen[i];
        const auto Gefunden = Positionen.constFind(Z.RechnungsID);
        // An invoice without items keeps its stored net and VAT. It adds no rate and leaves its
        // rate cells empty.
        if (Gefunden == Positionen.constEnd() || Gefunden->empty()) {
            Betraege[i].Netto = Z.NettoCent;
            Betraege[i].MwSt = Z.MwStCent;
            continue;
        }
        const std::vector<TRechnungsgruppe> Gruppen = Rechnungsgruppen(*Gefunden);
        const TRechnungssumme Summe = Rechnungssumme(Gruppen);
        Betraege[i].Netto = Summe.NettoCent;
        Betraege[i].MwSt = Summe.MwStCent;
        for (const TRechnungsgruppe &G : Gruppen)
            for (const TMwStZwischensumme &S : G.Zwischensummen) {
                Betraege[i].MwStJeSatz[S.SatzTausendstel] += S.MwStCent;
                // Records the rate so that it gets a column even if only one invoice uses it.
                Saetze[S.SatzTausendstel] = 0;
            }
        // The open amount and what was paid follow the amounts the patient was sent.
        Z.NettoCent = Summe.NettoCent;
        Z.MwStCent = Summe.MwStCent;
    }

    std::vector<QStringList> Ergebnis;
    QStringList Kopf{QStringLiteral("Rechnungsnummer"), QStringLiteral("Rechnungsdatum"), QStringLiteral("Patient"),
                     QStringLiteral("Netto")};
    // For example, rates 7000 and 19000 give the headers "MwSt 7 %" and "MwSt 19 %" before "MwSt
    // gesamt".
    for (const auto &Satz : Saetze)
        Kopf << QStringLiteral("MwSt %1 %").arg(SatzText(Satz.first));
    Kopf << QStringLiteral("MwSt gesamt") << QStringLiteral("Brutto") << QStringLiteral("Anzahlung")
         << QStringLiteral("Zahlungsdatum") << QStringLiteral("Zahlungsart") << QStringLiteral("Bezahlt")
         << QStringLiteral("Offen") << QStringLiteral("Mahnstufe") << QStringLiteral("Storno zu Rechnung")
         << QStringLiteral("Storniert") << QStringLiteral("Mahngebühren");
    Ergebnis.push_back(Kopf);
    for (size_t i = 0; i < Rechnungen.size(); ++i) {
        const TRechnungszeile &Z = Rechnungen[i];
        const TBetraege &B = Betraege[i];
        QStringList Zeile{Text(Z.Rechnungsnummer), Datum(Z.Rechnungsdatum), Text(Z.Patient), Betrag(B.Netto)};
        for (const auto &Satz : Saetze) {
            const auto Anteil = B.MwStJeSatz.find(Satz.first);
            // The cell is empty when the invoice has no VAT at that rate, which is not the same as
            // "0,00".
            Zeile << (Anteil == B.MwStJeSatz.end() ? QString() : Betrag(Anteil->second));
        }
        const qint64 Brutto = B.Netto + B.MwSt;
        // Bezahlt is the full gross amount once the invoice counts as paid, and otherwise the down
        // payment. Reminder fees are shown as 0 for an invoice its cancellation has settled.
        Zeile << Betrag(B.MwSt) << Betrag(Brutto) << Betrag(Z.AnzahlungCent) << Datum(Z.Zahlungsdatum)
              << Text(Z.Zahlungsart) << Betrag(Z.Bezahlt() ? Brutto : Z.AnzahlungCent) << Betrag(Z.OffenCent())
              << QString::number(Mahnstufe(Z.Mahnungen)) << Text(Z.StornoVon)
              << (Z.Storniert ? QStringLiteral("ja") : QString())
              << Betrag(Z.Stornoerledigt() ? 0 : Z.MahngebuehrCent);
        Ergebnis.push_back(Zeile);
    }
    return Ergebnis;
}

int Schreiben(TADODatenModule &Daten, const QDate &Von, const QDate &Bis, const QString &DateiName, QString &Fehler)
{
    Fehler.clear();
    if (!Von.isValid() || !Bis.isValid()) {
        Fehler = QStringLiteral("Bitte geben Sie Anfangs- und Enddatum des Zeitraums an.");
        return -1;
    }
    if (Von > Bis) {
        Fehler = QStringLiteral("Das Anfangsdatum (%1) liegt nach dem Enddatum (%2).").arg(Datum(Von), Datum(Bis));
        return -1;
    }
    std::vector<QStringList> Inhalt;
    // A read error becomes the message and -1, and no file is opened.
    try {
        Inhalt = Zeilen(Daten, Von, Bis);
    } catch (const std::exception &Error) {
        Fehler = QStringLiteral("Die Rechnungen konnten nicht gelesen werden:\n%1").arg(QString::fromUtf8(Error.what()));
        return -1;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file as it was.
    QSaveFile Datei(DateiName);
    if (!Datei.open(QIODevice::WriteOnly)) {
        Fehler = QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden:\n%2")
                     .arg(QDir::toNativeSeparators(DateiName), Datei.errorString());
        return -1;
    }
    const QByteArray Bytes = RechnungsExport::Datei(Inhalt);
    // A short write or a failed commit both count as failure.
    if (Datei.write(Bytes) != Bytes.size() || !Datei.commit()) {
        Fehler = QStringLiteral("Die Datei „%1“ konnte nicht vollständig geschrieben werden:\n%2")
                     .arg(QDir::toNativeSeparators(DateiName), Datei.errorString());
        return -1;
    }
    // The header row is not counted.
    return int(Inhalt.size()) - 1;
}

} // namespace RechnungsExport

TfmRechnungsExport::TfmRechnungsExport(TADODatenModule &Daten, QWidget *Parent) : QDialog(Parent), FDaten(Daten)
{
    setObjectName(QStringLiteral("fmRechnungsExport"));
    setWindowTitle(QStringLiteral("Rechnungen exportieren"));
    auto *Layout = new QVBoxLayout(this);
    auto *Hinweis = new QLabel(QStringLiteral("Rechnungen und Zahlungen eines Zeitraums als CSV-Datei für den "
                                              "Steuerberater (Semikolon, Dezimalkomma, UTF-8)."),
                               this);
    Hinweis->setWordWrap(true);
    Layout->addWidget(Hinweis);
    auto *Formular = new QFormLayout;
    // The previous month is what the adviser asks for most.
    const QDate Heute = KeloDateTime::Today();
    // The first of the current month; the defaults below are counted back from it.
    const QDate Erster(Heute.year(), Heute.month(), 1);
    // Fields that take a typed date as a whole: QDateEdit made "31.12." over
    // a November date the 30th of December.
    auto Datumsfeld = [this](const QString &Name, const QDate &Wert) {
        auto *Feld = new TKeloDateEdit(Wert, this);
        Feld->setObjectName(Name);
        return Feld;
    };
    // Today 15.03 gives Von 01.02 and Bis 01.03 minus one day, that is the last day of February in
    // any year.
    FVon = Datumsfeld(QStringLiteral("dtpVon"), Erster.addMonths(-1));
    FBis = Datumsfeld(QStringLiteral("dtpBis"), Erster.addDays(-1));
    Formular->addRow(QStringLiteral("&Von:"), FVon);
    Formular->addRow(QStringLiteral("&Bis:"), FBis);
    Layout->addLayout(Formular);
    auto *Knoepfe = new QDialogButtonBox(this);
    QPushButton *Export = Knoepfe->addButton(QStringLiteral("&Exportieren …"), QDialogButtonBox::AcceptRole);
    Export->setObjectName(QStringLiteral("btnExportieren"));
    Knoepfe->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    // The button is not tied to accepted(). The dialog closes only after Exportieren has written
    // the file, so a failure keeps it open with the period intact.
    connect(Export, &QPushButton::clicked, this, [this] { Exportieren(); });
    connect(Knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Layout->addWidget(Knoepfe);
    setMinimumWidth(400);
}

void TfmRechnungsExport::Exportieren()
{
    // The period is checked before the file dialog so no name is asked for in vain; Schreiben
    // checks it again for direct callers.
    if (FVon->date() > FBis->date()) {
        MessageDialog(QStringLiteral("Das Anfangsdatum liegt nach dem Enddatum. Bitte korrigieren Sie den Zeitraum."),
                      mtError, mbOK, 0);
        return;
    }
    // The suggested name sits in the user's documents folder and carries the period in ISO form,
    // for example Rechnungen_2024-02-01_bis_2024-02-29.csv.
    const QString Vorschlag =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(QStringLiteral("Rechnungen_%1_bis_%2.csv")
                          .arg(FVon->date().toString(QStringLiteral("yyyy-MM-dd")),
                               FBis->date().toString(QStringLiteral("yyyy-MM-dd"))));
    const QString Datei = QFileDialog::getSaveFileName(this, QStringLiteral("Rechnungen exportieren"), Vorschlag,
                                                       QStringLiteral("CSV-Dateien (*.csv)"));
    // An empty name means the file dialog was cancelled; the export dialog stays open.
    if (Datei.isEmpty())
        return;
    if (Exportieren(Datei))
        accept();
}

bool TfmRechnungsExport::Exportieren(const QString &DateiName)
{
    QString Fehler;
    const int Anzahl = RechnungsExport::Schreiben(FDaten, FVon->date(), FBis->date(), DateiName, Fehler);
    if (Anzahl < 0) {
        MessageDialog(Fehler, mtError, mbOK, 0);
        return false;
    }
    // The singular text has one placeholder and the plural two. The plural's %1 takes the count
    // here, so in both texts the path fills the last free placeholder below.
    const QString Text = Anzahl == 1 ? QStringLiteral("1 Rechnung wurde nach „%1“ exportiert.")
                                     : QStringLiteral("%1 Rechnungen wurden nach „%2“ exportiert.").arg(Anzahl);
    MessageDialog(Text.arg(QDir::toNativeSeparators(DateiName)), mtInformation, mbOK, 0);
    return true;
}

bool RechnungsExportAusfuehren(QWidget *Parent, TADODatenModule &Daten)
{
    TfmRechnungsExport Dialog(Daten, Parent);
    // The dialog is modal and is accepted only after a successful write.
    return Dialog.exec() == QDialog::Accepted;
}

// The invoices of the data-access export against the invoice window: every
// invoice of the patient with what its page shows, every item with what the
// item grid shows under its cost type's tab.

#include "billing/Kostenkatalog.h"
#include "billing/Positionengitter.h"
#include "billing/Rechnungen.h"
#include "billing/rules/Rechnungssummen.h"
#include "clinical/Datenauskunft.h"
#include "core/AnzeigeEinstellungen.h"
#include "core/KeloCurrency.h"
#include "core/KeloDateTime.h"
#include "core/KeloWindowMessages.h"
#include "framework/KeloForms.h"
#include "tests/billing/RechnungenFixture.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>

namespace {

// Fixture for the invoice part of the export. Anna gets two invoices with four items spread over
// four cost types. Bernd gets one invoice whose item shares cost type 2 and code T2 with one of
// Anna's, so a filter by cost type or code alone would let his item into her export. Each test
// builds its own export and window from this data.
class DatenauskunftRechnungenTest : public RechnungenFixture
{
protected:
    void SetUp() override
    {
        RechnungenFixture::SetUp();
        // Patient and Rechnung return the new row's ID. Only Anna's ID is kept in a field, because
        // the window is opened for her and every export is read for her.
        Anna = Patient(QStringLiteral("Berger"), QStringLiteral("Anna"));
        const int Bernd = Patient(QStringLiteral("Schulz"), QStringLiteral("Bernd"));
        Erste = Rechnung(Anna, QStringLiteral("2026-0041"), QDate(2026, 3, 2));
        Zweite = Rechnung(Anna, QStringLiteral("2026-0057"), QDate(2026, 5, 18));
        // Bernd's invoice exists only to be left out: the tests check that its number and its item
        // never reach Anna's JSON, her sections or her PDF.
        const int Fremde = Rechnung(Bernd, QStringLiteral("2026-0058"), QDate(2026, 5, 19));
        // A fee by the GebüH with a factor, a TCM session, goods at both VAT
        // rates, and an amount with thousands; each cost type has its tab.
        Posten(Erste, 1, QDate(2026, 2, 23), QStringLiteral("1"), QStringLiteral("Beratung, auch telefonisch"), 2.3,
               QString(), 10.72, QVariant());
        Posten(Erste, 2, QDate(2026, 2, 23), QStringLiteral("T2"), QStringLiteral("Akupunktur"), 1,
               QStringLiteral("Sitzung"), 55, QVariant());
        // An amount with thousands and, below, a fractional quantity with a unit. The grid's and
        // the export's number formats are therefore compared on more than whole numbers.
        Posten(Zweite, 3, QDate(2026, 5, 11), QStringLiteral("A-17"), QStringLiteral("Kräutermischung"), 3,
               QStringLiteral("Packung"), 1234.5, 19);
        Posten(Zweite, 4, QDate(2026, 5, 11), QStringLiteral("A-3"), QStringLiteral("Tee"), 0.5,
               QStringLiteral("g"), 8.9, 7);
        // Bernd's item carries his name in its description, so the PDF test can search for exactly
        // that text.
        Posten(Fremde, 2, QDate(2026, 5, 12), QStringLiteral("T2"), QStringLiteral("Schröpfen Bernd"), 1,
               QStringLiteral("Sitzung"), 40, QVariant());
        // Runs only once all items exist, so whatever it stores for an invoice sees every item of
        // it. The page's total and the export's Rechnungsbetrag are compared later.
        for (const int R : {Erste, Zweite, Fremde})
            RechnungsbetragSpeichern(*Daten, R);
        // Only Zweite gets a down payment, payment method, note and first reminder; Erste gets
        // only a payment date. Each invoice thus has some page controls filled and others empty,
        // and the comparisons cover both cases.
        Exec(QStringLiteral("UPDATE Rechnungen SET Anzahlung=500.5, Zahlungsart='Überweisung', Notiz='Teilzahlung vereinbart', "
                            "DatumErsteMahnung=:M WHERE RechnungsID=:R"),
             {QDateTime(QDate(2026, 6, 20), QTime(0, 0)), Zweite});
        // Date-times at midnight, as for the items, since the columns hold date-times and every
        // comparison goes by the day alone.
        Exec(QStringLiteral("UPDATE Rechnungen SET Zahlungsdatum=:Z WHERE RechnungsID=:R"),
             {QDateTime(QDate(2026, 3, 20), QTime(0, 0)), Erste});
    }

    void TearDown() override
    {
        // The window is destroyed before the fixture tears down, so it goes while the database it
        // reads still exists.
        Fenster.reset();
        RechnungenFixture::TearDown();
    }

    // Inserts one item under the given cost-type key. An empty Einheit and an invalid MwSt both go
    // in as NULL, as for the fee and the session.
    void Posten(int RechnungsID, int Kostenart, const QDate &Datum, const QString &Verweis, const QString &Beschreibung,
                double Faktor, const QString &Einheit, double Betrag, const QVariant &MwSt)
    {
        Exec(QStringLiteral("INSERT INTO Rechnungspositionen (RechnungsID, KostenartengliederungsID, Datum, Verweis, "
                            "Beschreibung, Faktor, Einheit, Betrag, MwSt) VALUES (:R, :K, :D, :V, :B, :F, :E, :A, :M)"),
             {RechnungsID, Kostenart, QDateTime(Datum, QTime(0, 0)), Verweis, Beschreibung, Faktor,
              Einheit.isEmpty() ? QVariant() : QVariant(Einheit), Betrag, MwSt});
    }

    // Each call replaces the previous window, so the returned reference stays good only until the
    // next call or TearDown.
    TfmRechnungen &Oeffnen()
    {
        Fenster = std::make_unique<TfmRechnungen>(nullptr);
        // As the patient window's menu sends it.
        SendMessage(Fenster.get(), WM_DATAMESSAGE, MakeWParam(MK_PATIENT, MA_SHOW), Anna);
        return *Fenster;
    }

    int Anna = 0;
    int Erste = 0;
    int Zweite = 0;
    std::unique_ptr<TfmRechnungen> Fenster;
};

// Finds a control by object name, trying line edit, label, combo box and plain-text edit in that
// order; the first match wins. A missing control is a non-fatal failure that returns an empty
// string, so the test's remaining comparisons still run.
QString Text(const TfmRechnungen &F, const char *Name)
{
    if (auto *Edit = F.findChild<QLineEdit *>(QString::fromLatin1(Name)))
        return Edit->text();
    if (auto *Label = F.findChild<QLabel *>(QString::fromLatin1(Name)))
        return Label->text();
    if (auto *Combo = F.findChild<QComboBox *>(QString::fromLatin1(Name)))
        return Combo->currentText();
    if (auto *Memo = F.findChild<QPlainTextEdit *>(QString::fromLatin1(Name)))
        return Memo->toPlainText();
    ADD_FAILURE() << "the invoice window has no control " << Name;
    return QString();
}

// Parses a number as the windows write it. On a parse failure the expectation fails with the text,
// and 0 is returned because Wert starts at 0.
double Zahl(const QString &Text)
{
    double Wert = 0;
    EXPECT_TRUE(KeloCurrency::TryParseNumber(Text, Wert)) << Text.toStdString();
    return Wert;
}

// The windows write money without the currency; the export adds it.
QString OhneWaehrung(QString Text)
{
    // The suffix is a space plus the configured currency: with a currency of EUR, "45,00 EUR"
    // becomes "45,00". Empty text passes unchanged, and any other text without the suffix fails
    // the expectation and is returned as it is.
    const QString Waehrung = QLatin1Char(' ') + AnzeigeEinstellungen().Waehrung;
    EXPECT_TRUE(Text.isEmpty() || Text.endsWith(Waehrung)) << Text.toStdString();
    if (Text.endsWith(Waehrung))
        Text.chop(Waehrung.size());
    return Text;
}

// A date as the window writes it, compared by its day: the item grid writes
// two-digit years, the export (a document to keep) the whole year.
QDate Tag(const QString &Text)
{
    // Tries the whole year first, then two digits. Qt reads "yy" as a year from 1900 to 1999, so
    // "02.03.26" gives 1926-03-02, which the shift makes 2026-03-02. Two-digit years from 50 up
    // stay in the 1900s. Text in neither format yields an invalid date.
    QDate D = QDate::fromString(Text, QStringLiteral("dd.MM.yyyy"));
    if (!D.isValid()) {
        D = QDate::fromString(Text, QStringLiteral("dd.MM.yy"));
        if (D.isValid() && D.year() < 1950)
            D = D.addYears(100);
    }
    return D;
}

// Reads Anna's export and compares each invoice, both as JSON and as a printed section, with the
// invoice page after selecting that invoice in the window.
TEST_F(DatenauskunftRechnungenTest, EveryInvoiceHoldsWhatTheInvoicePageShows)
{
    TDatenauskunft Auskunft(&Daten->ADOCKeloDaten(), &Daten->ADOCKeloLng());
    ASSERT_TRUE(Auskunft.Lesen(Anna));
    const TDatenauskunft::TAbschnitt *Rechnungen = Auskunft.Abschnitt(QStringLiteral("Rechnungen"));
    ASSERT_NE(Rechnungen, nullptr);
    const QJsonArray Json =
        Auskunft.Json().object().value(QStringLiteral("Tabellen")).toObject().value(QStringLiteral("Rechnungen")).toArray();
    ASSERT_EQ(Json.size(), 2) << "Anna's two invoices, not Bernd's";
    ASSERT_EQ(Rechnungen->Datensaetze.size(), 2u);

    TfmRechnungen &F = Oeffnen();
    for (int I = 0; I < Json.size(); ++I) {
        const QJsonObject Rechnung = Json.at(I).toObject();
        // The section's records are taken to be in the same order as the JSON array; both were
        // checked to hold two entries.
        const TDatenauskunft::TDatensatz &Satz = Rechnungen->Datensaetze.at(I);
        SCOPED_TRACE(Satz.Titel.toStdString());
        // The JSON's ID selects the invoice. The assertion ends the test if the window did not
        // take it, so no field is ever compared against another invoice's page.
        F.SelectRechnung(Rechnung.value(QStringLiteral("ID")).toInt());
        ASSERT_EQ(F.RechnungsID(), Rechnung.value(QStringLiteral("ID")).toInt());

        EXPECT_EQ(Rechnung.value(QStringLiteral("Rechnungsnummer")).toString(), Text(F, "edtRechnungsnummer"));
        EXPECT_EQ(Satz.Feld(QStringLiteral("Rechnungsnummer"))->Text, Text(F, "edtRechnungsnummer"));
        // For each date, the printed field must match the control's text exactly, while the JSON's
        // ISO date is compared by day through Tag. A date that is not set gives an empty JSON
        // string and an empty control. Both then become invalid dates, and invalid dates compare
        // equal.
        for (const auto &[Spalte, Control] : {std::pair{"Rechnungsdatum", "edtRechnungsdatum"},
                                              {"Zahlungsdatum", "edtZahlungsdatum"},
                                              {"DatumErsteMahnung", "edtDatumErsteMahnung"},
                                              {"DatumZweiteMahnung", "edtDatumZweiteMahnung"},
                                              {"DatumDritteMahnung", "edtDatumDritteMahnung"}}) {
            const QString Gezeigt = Text(F, Control);
            EXPECT_EQ(Satz.Feld(QString::fromLatin1(Spalte))->Text, Gezeigt) << Spalte;
            EXPECT_EQ(QDate::fromString(Rechnung.value(QString::fromLatin1(Spalte)).toString(), Qt::ISODate), Tag(Gezeigt))
                << Spalte;
        }
        // The sum the page shows is what the patient is asked to pay.
        const QString Betrag = Text(F, "laGesamtbetragValue");
        ASSERT_FALSE(Betrag.isEmpty());
        // Checked before use, so a missing amount fails here rather than being dereferenced.
        const TDatenauskunft::TFeld *Rechnungsbetrag = Satz.Feld(QStringLiteral("Rechnungsbetrag"));
        ASSERT_NE(Rechnungsbetrag, nullptr) << "the export lacks the amount the invoice window shows";
        EXPECT_EQ(OhneWaehrung(Rechnungsbetrag->Text), Betrag);
        EXPECT_DOUBLE_EQ(Rechnung.value(QStringLiteral("Rechnungsbetrag")).toDouble(), Zahl(Betrag));
        const QString Anzahlung = Text(F, "edtAnzahlung");
        EXPECT_DOUBLE_EQ(Rechnung.value(QStringLiteral("Anzahlung")).toDouble(), Anzahlung.isEmpty() ? 0.0 : Zahl(Anzahlung));
        EXPECT_EQ(Rechnung.value(QStringLiteral("Zahlungsart")).toString(), Text(F, "cbxZahlungsart"));
        EXPECT_EQ(Rechnung.value(QStringLiteral("Notiz")).toString(), Text(F, "memNotiz"));
    }
}

// One item as a line: cost type (the grid's tab), day, code, description,
// quantity, unit, single amount, VAT rate, total.
struct TPostenzeile
{
    // Every field but the day is kept as the text shown, so rows are compared down to their exact
    // formatting. The day is a QDate because the grid and the export write the year differently.
    QString Kostenart;
    QDate Datum;
    QString Verweis, Beschreibung, Faktor, Einheit, Betrag, MwSt, Gesamt;
    QString Ueberschriften;  // the captions of code, description and quantity
    bool operator==(const TPostenzeile &) const = default;
    // Orders by description alone, only to bring the grid's rows and the export's rows into the
    // same order. Within one invoice the descriptions differ, so the order is fully fixed.
    bool operator<(const TPostenzeile &Andere) const { return Beschreibung < Andere.Beschreibung; }
};

// gtest prints failing rows through this, with the fields joined by " | ".
void PrintTo(const TPostenzeile &Z, std::ostream *Out)
{
    *Out << QStringList{Z.Kostenart, Z.Datum.toString(Qt::ISODate), Z.Verweis, Z.Beschreibung, Z.Faktor, Z.Einheit,
                        Z.Betrag, Z.MwSt, Z.Gesamt, Z.Ueberschriften}
                .join(QStringLiteral(" | "))
                .toStdString();
}

// Per invoice, compares every item the grid shows across all cost-type tabs with the export's
// items of that invoice. Then checks that the JSON's column names collect every caption the grid
// used.
TEST_F(DatenauskunftRechnungenTest, EveryItemOfAnInvoiceHoldsWhatTheItemGridShows)
{
    TDatenauskunft Auskunft(&Daten->ADOCKeloDaten(), &Daten->ADOCKeloLng());
    ASSERT_TRUE(Auskunft.Lesen(Anna));
    const TDatenauskunft::TAbschnitt *Positionen = Auskunft.Abschnitt(QStringLiteral("Rechnungspositionen"));
    ASSERT_NE(Positionen, nullptr);
    const QJsonArray Json =
        Auskunft.Json().object().value(QStringLiteral("Tabellen")).toObject().value(QStringLiteral("Rechnungspositionen")).toArray();
    // Equal sizes let the JSON index pick the matching printed record further down.
    ASSERT_EQ(Json.size(), int(Positionen->Datensaetze.size()));

    TfmRechnungen &F = Oeffnen();
    TPositionengitter *Gitter = F.Positionengitter();
    TKostenartenTabs *Tabs = F.Kostenarten();
    QMap<int, QSet<QString>> Spaltenkoepfe;  // every caption the grid gave a column
    for (const int R : {Erste, Zweite}) {
        SCOPED_TRACE(R == Erste ? "first invoice" : "second invoice");
        F.SelectRechnung(R);
        ASSERT_EQ(F.RechnungsID(), R);
        std::vector<TPostenzeile> Gezeigt;
        // Switching the tab changes what the grid shows, so the model is fetched again for each
        // tab rather than once.
        for (int Tab = 0; Tab < Tabs->count(); ++Tab) {
            Tabs->setCurrentIndex(Tab);
            QAbstractItemModel *Modell = Gitter->model();
            const auto Kopf = [Modell](int Spalte) { return Modell->headerData(Spalte, Qt::Horizontal).toString(); };
            // Captions are gathered only from tabs that show rows, so the captions of empty tabs
            // are not expected in the JSON.
            if (Modell->rowCount() > 0)
                for (const int Spalte : {psVerweis, psBeschreibung, psFaktor})
                    Spaltenkoepfe[Spalte].insert(Kopf(Spalte));
            // Each row records the tab's text as its cost type and the three column captions
            // joined with '/', the same shape the exported row is given below.
            for (int Zeile = 0; Zeile < Modell->rowCount(); ++Zeile)
                Gezeigt.push_back({Tabs->tabText(Tab), Tag(Gitter->CellText(Zeile, psDatum)),
                                   Gitter->CellText(Zeile, psVerweis), Gitter->CellText(Zeile, psBeschreibung),
                                   Gitter->CellText(Zeile, psFaktor), Gitter->CellText(Zeile, psEinheit),
                                   Gitter->CellText(Zeile, psBetrag), Gitter->CellText(Zeile, psMwSt),
                                   Gitter->CellText(Zeile, psGesamtbetrag),
                                   QStringList{Kopf(psVerweis), Kopf(psBeschreibung), Kopf(psFaktor)}.join(QLatin1Char('/'))});
        }
        ASSERT_EQ(Gezeigt.size(), 2u) << "the grid shows both items of the invoice";

        std::vector<TPostenzeile> Exportiert;
        for (int I = 0; I < Json.size(); ++I) {
            const QJsonObject Posten = Json.at(I).toObject();
            // The JSON lists the items of both invoices. Only those whose nested Rechnung ID is
            // the current invoice are compared.
            if (Posten.value(QStringLiteral("Rechnung")).toObject().value(QStringLiteral("ID")).toInt() != R)
                continue;
            const TDatenauskunft::TDatensatz &Satz = Positionen->Datensaetze.at(I);
            const auto Wert = [&Satz](const char *Spalte) { return Satz.Feld(QString::fromLatin1(Spalte))->Text; };
            const auto Titel = [&Satz](const char *Spalte) { return Satz.Feld(QString::fromLatin1(Spalte))->Titel; };
            // The printed VAT ends in " %" and the grid's cell does not, so "19,0 %" becomes
            // "19,0". Text without the suffix stays as it is.
            QString MwSt = Wert("MwSt");
            MwSt.chop(MwSt.endsWith(QStringLiteral(" %")) ? 2 : 0);
            // Cost type, day, code, description and unit come from the JSON; factor, amounts and
            // captions come from the printed record. One comparison therefore covers both forms of
            // the export.
            Exportiert.push_back({Posten.value(QStringLiteral("Kostenart")).toObject().value(QStringLiteral("Text")).toString(),
                                  QDate::fromString(Posten.value(QStringLiteral("Datum")).toString(), Qt::ISODate),
                                  Posten.value(QStringLiteral("Verweis")).toString(),
                                  Posten.value(QStringLiteral("Beschreibung")).toString(), Wert("Faktor"),
                                  Posten.value(QStringLiteral("Einheit")).toString(), OhneWaehrung(Wert("Betrag")), MwSt,
                                  OhneWaehrung(Wert("Gesamtbetrag")),
                                  QStringList{Titel("Verweis"), Titel("Beschreibung"), Titel("Faktor")}.join(QLatin1Char('/'))});
            // The JSON's numbers are the amounts the grid shows.
            EXPECT_DOUBLE_EQ(Posten.value(QStringLiteral("Betrag")).toDouble(), Zahl(Exportiert.back().Betrag));
            EXPECT_DOUBLE_EQ(Posten.value(QStringLiteral("Faktor")).toDouble(), Zahl(Exportiert.back().Faktor));
        }
        // Both sides are sorted by description before the whole rows are compared.
        std::sort(Gezeigt.begin(), Gezeigt.end());
        std::sort(Exportiert.begin(), Exportiert.end());
        EXPECT_EQ(Exportiert, Gezeigt);
    }
    // The JSON names a column by every caption the grid gives it, not by
    // the last record's.
    const QJsonObject Felder = Auskunft.Json()
                                   .object()
                                   .value(QStringLiteral("Bezeichnungen"))
                                   .toObject()
                                   .value(QStringLiteral("Rechnungspositionen"))
                                   .toObject()
                                   .value(QStringLiteral("Felder"))
                                   .toObject();
    // Each column's JSON name is split on " / " and compared as a set with the captions the grid
    // used, so order and repeats in the name do not matter. The expected counts (two captions for
    // the quantity, three for code and description) stop the test from passing with one caption
    // for every tab.
    for (const auto &[Spalte, Name] : {std::pair{psVerweis, "Verweis"}, {psBeschreibung, "Beschreibung"}, {psFaktor, "Faktor"}}) {
        const QStringList Teile = Felder.value(QString::fromLatin1(Name)).toString().split(QStringLiteral(" / "));
        EXPECT_EQ(QSet<QString>(Teile.begin(), Teile.end()), Spaltenkoepfe.value(Spalte)) << Name;
        EXPECT_EQ(Spaltenkoepfe.value(Spalte).size(), Spalte == psFaktor ? 2 : 3) << Name;
    }
}

// Runs pdftotext on the file, writing UTF-8 text to standard output ("-"). Waits with QProcess's
// default timeout and returns what was written there.
QString PdfText(const QString &Datei)
{
    QProcess Process;
    Process.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), Datei, QStringLiteral("-")});
    Process.waitForFinished();
    return QString::fromUtf8(Process.readAllStandardOutput());
}

TEST_F(DatenauskunftRechnungenTest, ThePdfShowsTheAmountsTheInvoiceWindowShows)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TDatenauskunft Auskunft(&Daten->ADOCKeloDaten(), &Daten->ADOCKeloLng());
    ASSERT_TRUE(Auskunft.Lesen(Anna));
    // The first file Speichern returns is read as the PDF. With no file, value(0) gives an empty
    // path, and the empty-text assertion stops the test.
    const QStringList Dateien = Auskunft.Speichern(Dir.path());
    const QString Pdf = PdfText(Dateien.value(0));
    ASSERT_FALSE(Pdf.isEmpty());

    TfmRechnungen &F = Oeffnen();
    for (const int R : {Erste, Zweite}) {
        F.SelectRechnung(R);
        // The invoice number and total must appear in the PDF exactly as the page writes them,
        // number format included.
        for (const QString &Gezeigt : {Text(F, "edtRechnungsnummer"), Text(F, "laGesamtbetragValue")})
            EXPECT_TRUE(Pdf.contains(Gezeigt)) << Gezeigt.toStdString() << "\n" << Pdf.toStdString();
        // From every tab, each row's code, description, single amount and total are searched for
        // verbatim in the PDF text.
        for (int Tab = 0; Tab < F.Kostenarten()->count(); ++Tab) {
            F.Kostenarten()->setCurrentIndex(Tab);
            for (int Zeile = 0; Zeile < F.Positionengitter()->model()->rowCount(); ++Zeile)
                for (const int Spalte : {psVerweis, psBeschreibung, psBetrag, psGesamtbetrag}) {
                    const QString Gezeigt = F.Positionengitter()->CellText(Zeile, Spalte);
                    EXPECT_TRUE(Pdf.contains(Gezeigt)) << Gezeigt.toStdString();
                }
        }
    }
    // Neither Bernd's invoice number nor his item's description may appear.
    EXPECT_FALSE(Pdf.contains(QStringLiteral("2026-0058"))) << "Bernd's invoice";
    EXPECT_FALSE(Pdf.contains(QStringLiteral("Schröpfen Bernd")));
}

} // namespace

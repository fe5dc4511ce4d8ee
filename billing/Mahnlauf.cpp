/*
 * Finds invoices whose next reminder is due, lets the user pick them in a dialog and runs the
 * reminder run. RechnungszeilenLesen reads invoices with patient names and reminder fees,
 * StornosZuordnen marks invoices that a cancellation names, and FaelligeMahnungen turns the open
 * rows into due cases sorted by due date. MahnungenErstellen enters each reminder date inside one
 * transaction, renders and archives each reminder and collects all pages into one PDF; only after
 * the commit do the archive copies and the PDF take their names and the open windows hear of the
 * change. TfmMahnlauf shows the cases with a check box per row and runs MahnungenErstellen under a
 * progress dialog; MahnlaufAusfuehren chains these steps.
 */
#include "billing/Mahnlauf.h"

#include "billing/Mahnstufen.h"
#include "billing/rules/Mahngebuehren.h"
#include "billing/rules/Rechnungsbuchung.h"
#include "billing/rules/Rechnungssummen.h"
#include "clinical/Berichte.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "core/KeloCurrency.h"
#include "core/KeloDateTime.h"
#include "core/KeloMessages.h"
#include "core/KeloOptions.h"
#include "core/KeloWindowMessages.h"
#include "core/MessageDialog.h"
#include "framework/KeloForms.h"
#include "report/ReportError.h"
#include "report/ReportOutput.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

QDate DateOf(const TADOQuery &Query, const char *Name)
{
    const TField *Field = Query.FieldByName(QString::fromLatin1(Name));
    // A Null column gives an invalid QDate, which the reminder rules test with isValid.
    return Field->IsNull() ? QDate() : Field->AsDate();
}

QString Geld(TADODatenModule &Daten, qint64 Cents)
{
    // Cents are turned back into an amount and formatted with the data module's currency format.
    return KeloCurrency::FormatNumber(Daten.CurrencyFormat(), Cent::ToAmount(Cents));
}

void Melden(TADODatenModule &Daten, const std::vector<int> &RechnungsIDs)
{
    // The same record the invoice window sends after a change, so the
    // invoice window and the accounting tree refresh as after an edit.
    TADOQuery Query(&Daten.ADOCKeloDaten());
    // One statement for all invoices; only the parameter changes, and the query is closed before
    // the next ID opens it again.
    Query.SetSQL(QStringLiteral("SELECT Rechnungen.* FROM Rechnungen WHERE Rechnungen.RechnungsID=:RechnungsID"));
    for (int RechnungsID : RechnungsIDs) {
        Query.ParamByName("RechnungsID").SetValue(RechnungsID);
        Query.Open();
        // An invoice deleted since the run was prepared is skipped without a message.
        if (Query.Eof()) {
            Query.Close();
            continue;
        }
        TRechnungsData Data;
        Data.RechnungsID = RechnungsID;
        Data.PatientenID = Query.FieldByName(QStringLiteral("PatientenID"))->AsInteger();
        Data.Rechnungsnummer = Query.FieldByName(QStringLiteral("Rechnungsnummer"))->AsString();
        Data.Rechnungsdatum = DateOf(Query, "Rechnungsdatum");
        Data.Zahlungsdatum = DateOf(Query, "Zahlungsdatum");
        Data.Betrag = Query.FieldByName(QStringLiteral("Betrag"))->AsFloat();
        Data.MWSt = float(Query.FieldByName(QStringLiteral("MwSt"))->AsFloat());
        // The image index depends only on whether a payment date exists.
        Data.ImageIndex = Data.Zahlungsdatum.isValid() ? 8 : 7;
        Query.Close();
        // One change message per invoice, sent to the open forms.
        BroadcastToForms(WM_DATAMESSAGE, MakeWParam(MK_RECHNUNGSDATA, MA_CHANGED), RecordParam(&Data));
    }
}

} // namespace

qint64 TRechnungszeile::OffenCent() const
{
    // Paid invoices, cancellations and cancelled invoices owe nothing. Otherwise: gross minus down
    // payment plus reminder fees, e.g. 11900 − 5000 + 500 = 7400 cents.
    if (Bezahlt() || Storno() || Storniert)
        return 0;
    return BruttoCent() - AnzahlungCent + MahngebuehrCent;
}

QString StornierteNummer(const QString &Notiz)
{
    return Rechnungsbuchung::StornierteNummer(Notiz);
}

void StornosZuordnen(std::vector<TRechnungszeile> &Zeilen)
{
    // Numbers are unique, but an old practice file may repeat one: the
    // patient has to match as well.
    QHash<QPair<int, QString>, std::vector<size_t>> NachNummer;
    // Invoices are grouped by patient and trimmed number, so one key may hold several rows of an
    // old file.
    for (size_t i = 0; i < Zeilen.size(); ++i)
        NachNummer[{Zeilen[i].PatientenID, Zeilen[i].Rechnungsnummer.trimmed()}].push_back(i);
    for (const TRechnungszeile &Z : Zeilen) {
        if (!Z.Storno())
            continue;
        const auto Treffer = NachNummer.constFind({Z.PatientenID, Z.StornoVon});
        if (Treffer == NachNummer.constEnd())
            continue;
        for (size_t i : *Treffer)
            if (Zeilen[i].RechnungsID != Z.RechnungsID && !Zeilen[i].Storniert) {
                Zeilen[i].Storniert = true;
                Zeilen[i].StorniertDurch = Z.Rechnungsnummer.trimmed();
            }
    }
}

std::vector<TRechnungszeile> RechnungszeilenLesen(TADODatenModule &Daten, TRechnungsauswahl Auswahl)
{
    TADOQuery Query(&Daten.ADOCKeloDaten());
    QString Sql = QStringLiteral(
        "SELECT Rechnungen.RechnungsID, Rechnungen.PatientenID, Rechnungen.Rechnungsnummer, Rechnungen.Rechnungsdatum, "
        "Rechnungen.Zahlungsdatum, Rechnungen.Zahlungsart, Rechnungen.Betrag, Rechnungen.MwSt, Rechnungen.Anzahlung, "
        "Rechnungen.DatumErsteMahnung, Rechnungen.DatumZweiteMahnung, Rechnungen.DatumDritteMahnung, "
        "Rechnungen.Notiz, Patienten.Nachname, Patienten.Vorname "
        "FROM Rechnungen LEFT JOIN Patienten ON Rechnungen.PatientenID=Patienten.PatientenID ");
    // Every cancellation is read as well: a paid one still names the invoice
    // it cancels.
    if (Auswahl == TRechnungsauswahl::Unbezahlt)
        Sql += QStringLiteral("WHERE Rechnungen.Zahlungsdatum Is Null OR Rechnungen.Notiz Like :Storno ");
    // Invoice date, then key: a fixed order for callers that show the rows as read.
    Sql += QStringLiteral("ORDER BY Rechnungen.Rechnungsdatum, Rechnungen.RechnungsID");
    Query.SetSQL(Sql);
    if (Auswahl == TRechnungsauswahl::Unbezahlt)
        Query.ParamByName("Storno").SetValue(Rechnungsbuchung::StornoPraefix() + QLatin1Char('%'));
    Query.Open();
    // The fields once, not by name for every row: a practice has thousands of invoices.
    auto F = [&Query](const char *Name) { return Query.FieldByName(QString::fromLatin1(Name)); };
    const TField *RechnungsID = F("RechnungsID"), *PatientenID = F("PatientenID"), *Nummer = F("Rechnungsnummer"),
                 *Nachname = F("Nachname"), *Vorname = F("Vorname"), *Rechnungsdatum = F("Rechnungsdatum"),
                 *Zahlungsdatum = F("Zahlungsdatum"), *Zahlungsart = F("Zahlungsart"), *Betrag = F("Betrag"),
                 *MwSt = F("MwSt"), *Anzahlung = F("Anzahlung"), *Erste = F("DatumErsteMahnung"),
                 *Zweite = F("DatumZweiteMahnung"), *Dritte = F("DatumDritteMahnung"), *Notiz = F("Notiz");
    auto Datum = [](const TField *Field) { return Field->IsNull() ? QDate() : Field->AsDate(); };
    // A Null amount counts as 0 cents.
    auto Cents = [](const TField *Field) { return Field->IsNull() ? 0 : Cent::FromAmount(Field->AsFloat()); };
    const TMahngebuehren Gebuehren = Mahngebuehren(dmKeloOptions());
    std::vector<TRechnungszeile> Zeilen;
    // RecordCount only sizes the reservation; the loop reads until Eof.
    Zeilen.reserve(size_t(Query.RecordCount()));
    for (Query.First(); !Query.Eof(); Query.Next()) {
        TRechnungszeile Z;
        Z.RechnungsID = RechnungsID->AsInteger();
        Z.PatientenID = PatientenID->AsInteger();
        Z.Rechnungsnummer = Nummer->AsString();
        const QString N = Nachname->AsString().trimmed();
        const QString V = Vorname->AsString().trimmed();
        // "Nachname, Vorname" when both exist; one missing leaves the other alone; both empty give
        // an empty text.
        Z.Patient = V.isEmpty() ? N : N.isEmpty() ? V : QStringLiteral("%1, %2").arg(N, V);
        Z.Rechnungsdatum = Datum(Rechnungsdatum);
        Z.Zahlungsdatum = Datum(Zahlungsdatum);
        Z.Zahlungsart = Zahlungsart->AsString();
        Z.NettoCent = Cents(Betrag);
        Z.MwStCent = Cents(MwSt);
        Z.AnzahlungCent = Cents(Anzahlung);
        Z.Mahnungen = {Datum(Erste), Datum(Zweite), Datum(Dritte)};
        // The fees of every level whose date is set.
        Z.MahngebuehrCent = Gebuehren.BisStufe(Z.Mahnungen);
        Z.Notiz = Notiz->AsString();
        Z.StornoVon = StornierteNummer(Z.Notiz);
        Zeilen.push_back(std::move(Z));
    }
    Query.Close();
    // Run only after all rows are read, since a cancellation may be dated before or after the
    // invoice it cancels.
    StornosZuordnen(Zeilen);
    return Zeilen;
}

std::vector<TMahnfall> FaelligeMahnungen(const std::vector<TRechnungszeile> &Zeilen, const QDate &Heute)
{
    std::vector<TMahnfall> Faelle;
    for (const TRechnungszeile &Z : Zeilen) {
        // OffenCent is 0 for paid, cancelled and cancelling invoices, so this also drops them; an
        // invoice without a date cannot be dated for a reminder.
        if (!Z.Rechnungsdatum.isValid() || Z.OffenCent() <= 0)
            continue;
        TMahnrechnung R;
        R.Offen = true;
        R.Rechnungsdatum = Z.Rechnungsdatum;
        R.Zahlungsdatum = Z.Zahlungsdatum;
        R.Mahnungen = Z.Mahnungen;
        // The invoice window's rule: the label of the next level turns red
        // exactly when that reminder is due.
        const TMahnzustand Zustand = Mahnzustand(R, Heute);
        // The level after the last one sent; past the third there is none. Example: Mahnstufe 1
        // gives Naechste 2, which reads MahnungRot[1].
        const int Naechste = Zustand.Mahnstufe + 1;
        if (Naechste > 3 || !Zustand.MahnungRot[size_t(Naechste - 1)])
            continue;
        // Level 1 counts from the invoice date, level n from the date of level n−1; for Naechste 3
        // that is Mahnungen[1], the second reminder.
        const QDate Basis = Naechste == 1 ? Z.Rechnungsdatum : Z.Mahnungen[size_t(Naechste - 2)];
        TMahnfall F;
        F.RechnungsID = Z.RechnungsID;
        F.PatientenID = Z.PatientenID;
        F.Patient = Z.Patient;
        F.Rechnungsnummer = Z.Rechnungsnummer;
        F.Rechnungsdatum = Z.Rechnungsdatum;
        F.OffenCent = Z.OffenCent();
        F.Stufe = Naechste;
        F.FaelligSeit = MahnungFaelligAb(Naechste, Basis);
        Faelle.push_back(std::move(F));
    }
    // Earliest due first; equal dates by key, so the list is the same on every run.
    std::stable_sort(Faelle.begin(), Faelle.end(), [](const TMahnfall &A, const TMahnfall &B) {
        if (A.FaelligSeit != B.FaelligSeit)
            return A.FaelligSeit < B.FaelligSeit;
        return A.RechnungsID < B.RechnungsID;
    });
    return Faelle;
}

std::vector<TMahnfall> FaelligeMahnungen(TADODatenModule &Daten, const QDate &Heute)
{
    // Only unpaid invoices and cancellations are read: paid invoices cannot owe a reminder.
    return FaelligeMahnungen(RechnungszeilenLesen(Daten, TRechnungsauswahl::Unbezahlt), Heute);
}

QString MahndatumSpalte(int Stufe)
{
    switch (Stufe) {
    case 1:
        return QStringLiteral("DatumErsteMahnung");
    case 2:
        return QStringLiteral("DatumZweiteMahnung");
    case 3:
        return QStringLiteral("DatumDritteMahnung");
    // Any level outside 1 to 3 gives an empty name, which MahnungenErstellen turns into an error
    // for the whole run.
    default:
        return QString();
    }
}

TMahnlaufErgebnis MahnungenErstellen(TADODatenModule &Daten, TdmBerichte &Berichte, const std::vector<TMahnfall> &Faelle,
                                     const QDate &Mahndatum, const QString &Sammeldatei,
                                     const TMahnlaufFortschritt &Fortschritt)
{
    TMahnlaufErgebnis Ergebnis;
    // Nothing to do is a success, without opening a transaction.
    if (Faelle.empty()) {
        Ergebnis.Erfolg = true;
        return Ergebnis;
    }
    TADOConnection &Connection = Daten.ADOCKeloDaten();
    // The reminder prints the date of its level as its deadline, so the date
    // is entered first; the transaction keeps it from counting until every
    // document of the run exists. The documents wait meanwhile, the archive
    // copies under their temporary names (TArchivauftrag) and the combined
    // file under a hidden name beside its own: only what the commit made a
    // sent reminder takes its name, so that a run ended by force (a crash, a
    // killed program) leaves no reminder in the archive or in the folder for
    // printing that the database does not know of.
    Connection.BeginTrans();
    TArchivauftrag Archiv(Berichte);
    QString SammelEntwurf;
    // Undoes the whole run: the transaction, the archive copies, the draft PDF and the lists of
    // the result, so a failed or cancelled result names no invoice and no file.
    auto Zuruecknehmen = [&] {
        // A rollback can throw when the transaction is already over; it is swallowed so the files
        // are still discarded.
        try {
            Connection.RollbackTrans();
        } catch (const std::exception &) {
            // The database ended the transaction itself (a failed commit or an I/O error).
        }
        Archiv.Verwerfen();
        if (!SammelEntwurf.isEmpty())
            QFile::remove(SammelEntwurf);
        Ergebnis.Archivdateien.clear();
        Ergebnis.RechnungsIDs.clear();
        Ergebnis.Sammeldatei.clear();
    };
    try {
        std::optional<TReportDocument> Sammlung;
        int Erledigt = 0;
        for (const TMahnfall &F : Faelle) {
            const QString Spalte = MahndatumSpalte(F.Stufe);
            if (Spalte.isEmpty())
                throw EReportError(QStringLiteral("Die Rechnung %1 hat keine gültige Mahnstufe.").arg(F.Rechnungsnummer));
            // Only an invoice that is still unpaid and still without this
            // reminder: another window may have changed it since the list was made.
            TADOQuery Eintragen(&Connection);
            // Only the column name from MahndatumSpalte is put into the text; date and key are
            // bound as parameters.
            Eintragen.SetSQL(QStringLiteral("UPDATE Rechnungen SET Rechnungen.%1=:Mahndatum "
                                            "WHERE Rechnungen.RechnungsID=:RechnungsID AND Rechnungen.Zahlungsdatum Is Null "
                                            "AND Rechnungen.%1 Is Null")
                                 .arg(Spalte));
            Eintragen.ParamByName("Mahndatum").SetValue(Mahndatum);
            Eintragen.ParamByName("RechnungsID").SetValue(F.RechnungsID);
            // Not exactly one row changed means the invoice was paid, reminded at this level or
            // deleted meanwhile; the error rolls back every reminder entered before it.
            if (Eintragen.ExecSQL() != 1)
                throw EReportError(QStringLiteral("Die Rechnung %1 wurde inzwischen geändert, bezahlt oder gelöscht.")
                                       .arg(F.Rechnungsnummer));
            Ergebnis.RechnungsIDs.push_back(F.RechnungsID);

            const std::optional<TReportDocument> Dokument =
                Berichte.Render([&F](TdmBerichte &B) { B.ExecuteMahnung(F.RechnungsID, F.Stufe); });
            if (!Dokument || Dokument->pageCount() == 0)
                throw EReportError(QStringLiteral("Die Mahnung zur Rechnung %1 konnte nicht erstellt werden.")
                                       .arg(F.Rechnungsnummer));
            // The archive must have grown by exactly one copy per finished case, Erledigt + 1
            // counting the current one.
            if (Berichte.LetzteArchivdatei().isEmpty() || Archiv.Anzahl() != Erledigt + 1)
                throw EReportError(QStringLiteral("Die Mahnung zur Rechnung %1 konnte nicht im Archiv abgelegt werden.")
                                       .arg(F.Rechnungsnummer));
            // The collection takes page size and orientation from the first reminder; later pages
            // are appended as they come.
            if (!Sammlung)
                Sammlung.emplace(QStringLiteral("Mahnungen"), Dokument->pageSize(), Dokument->orientation());
            for (int Seite = 0; Seite < Dokument->pageCount(); ++Seite)
                Sammlung->addPage() = Dokument->page(Seite);

            ++Erledigt;
            // A false answer from the callback cancels: the run is rolled back and the result
            // reports Abgebrochen with no error text.
            if (Fortschritt && !Fortschritt(Erledigt, int(Faelle.size()))) {
                Zuruecknehmen();
                Ergebnis.Abgebrochen = true;
                return Ergebnis;
            }
        }
        // Without a target no PDF is written and SammelEntwurf stays empty. The loop ran at least
        // once without throwing, so Sammlung holds pages here.
        if (!Sammeldatei.isEmpty()) {
            const QFileInfo Ziel(Sammeldatei);
            // The draft lies in the target's folder under a hidden name, e.g. "Mahnungen.pdf"
            // becomes ".Mahnungen.pdf.unfertig", so the later rename stays in that folder.
            SammelEntwurf = Ziel.dir().filePath(QStringLiteral(".%1.unfertig").arg(Ziel.fileName()));
            TReportPdfExport::save(*Sammlung, SammelEntwurf);
        }
        // A commit that throws lands in the handlers below like any other failure.
        Connection.CommitTrans();
    } catch (const EReportError &Error) {
        Zuruecknehmen();
        Ergebnis.Fehler = Error.message();
        return Ergebnis;
    } catch (const std::exception &Error) {
        Zuruecknehmen();
        Ergebnis.Fehler = QStringLiteral("Die Mahnungen konnten nicht eingetragen werden:\n%1")
                              .arg(QString::fromUtf8(Error.what()));
        return Ergebnis;
    }
    // Entered: now the documents take their names.
    QStringList Hinweise;
    // Named only now, after the commit; problems come back as notices instead of failing the run,
    // since the dates are already entered.
    Ergebnis.Archivdateien = Archiv.Ablegen(&Hinweise);
    if (!Hinweise.isEmpty())
        Hinweise << QStringLiteral("Das Programm legt sie beim nächsten Start im Archiv ab.");
    if (!SammelEntwurf.isEmpty()) {
        // If the rename fails, the result points to the draft and a notice tells the user where
        // the reminders lie.
        if (std::rename(QFile::encodeName(SammelEntwurf).constData(), QFile::encodeName(Sammeldatei).constData()) == 0) {
            Ergebnis.Sammeldatei = Sammeldatei;
        } else {
            Ergebnis.Sammeldatei = SammelEntwurf;
            Hinweise << QStringLiteral("Die Mahnungen zum Drucken konnten nicht unter „%1“ gespeichert werden; sie "
                                       "liegen in „%2“.")
                            .arg(QDir::toNativeSeparators(Sammeldatei), QDir::toNativeSeparators(SammelEntwurf));
        }
    }
    // Empty when there was nothing to report, which the dialog uses to pick its icon.
    Ergebnis.Hinweis = Hinweise.join(QLatin1Char('\n'));
    Ergebnis.Erfolg = true;
    // Only successful runs notify, and only for the invoices that were entered.
    Melden(Daten, Ergebnis.RechnungsIDs);
    return Ergebnis;
}

// --- the dialog ---------------------------------------------------------------------------

namespace {

// spAnzahl is the column count.
enum TSpalte { spPatient, spNummer, spDatum, spOffen, spStufe, spFaellig, spAnzahl };

// An invalid date gives an empty text.
QString Datumstext(const QDate &Datum) { return Datum.toString(QStringLiteral("dd.MM.yyyy")); }

} // namespace

TfmMahnlauf::TfmMahnlauf(TADODatenModule &Daten, std::vector<TMahnfall> Faelle, QWidget *Parent)
    : QDialog(Parent), FDaten(Daten), FFaelle(std::move(Faelle))
{
    setObjectName(QStringLiteral("fmMahnlauf"));
    setWindowTitle(QStringLiteral("Mahnlauf"));
    auto *Layout = new QVBoxLayout(this);
    FHinweis = new QLabel(this);
    FHinweis->setObjectName(QStringLiteral("laHinweis"));
    Layout->addWidget(FHinweis);

    // One row per case: row i stands for FFaelle[i], which Ausgewaehlt relies on.
    FListe = new QTableWidget(int(FFaelle.size()), spAnzahl, this);
    FListe->setObjectName(QStringLiteral("tblMahnungen"));
    FListe->setHorizontalHeaderLabels({QStringLiteral("Patient"), QStringLiteral("Nr."), QStringLiteral("Rechnungsdatum"),
                                       QStringLiteral("Offen"), QStringLiteral("Mahnstufe"),
                                       QStringLiteral("Fällig seit")});
    FListe->verticalHeader()->hide();
    FListe->setSelectionBehavior(QAbstractItemView::SelectRows);
    FListe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FListe->horizontalHeader()->setSectionResizeMode(spPatient, QHeaderView::Stretch);
    for (int Zeile = 0; Zeile < int(FFaelle.size()); ++Zeile) {
        const TMahnfall &F = FFaelle[size_t(Zeile)];
        auto Zelle = [&](int Spalte, const QString &Text, Qt::Alignment Ausrichtung = Qt::AlignLeft | Qt::AlignVCenter) {
            auto *Item = new QTableWidgetItem(Text);
            Item->setTextAlignment(Ausrichtung);
            FListe->setItem(Zeile, Spalte, Item);
            return Item;
        };
        QTableWidgetItem *Patient = Zelle(spPatient, F.Patient);
        // Only the patient cell carries the check box, and every case starts checked.
        Patient->setFlags(Patient->flags() | Qt::ItemIsUserCheckable);
        Patient->setCheckState(Qt::Checked);
        Zelle(spNummer, F.Rechnungsnummer);
        Zelle(spDatum, Datumstext(F.Rechnungsdatum));
        Zelle(spOffen, Geld(FDaten, F.OffenCent), Qt::AlignRight | Qt::AlignVCenter);
        // The level label goes through the resource text, so it appears in the user's language.
        Zelle(spStufe, FDaten.ResourceText(QStringLiteral("%1. Mahnung").arg(F.Stufe)));
        Zelle(spFaellig, Datumstext(F.FaelligSeit));
    }
    FListe->resizeColumnsToContents();
    // The stretch mode is set again after sizing to contents, so the patient column takes the
    // remaining width.
    FListe->horizontalHeader()->setSectionResizeMode(spPatient, QHeaderView::Stretch);
    Layout->addWidget(FListe, 1);
    // Connected only after the rows are filled: AuswahlGeaendert uses FErstellen, which is created
    // below, and a check-box click changes an item.
    connect(FListe, &QTableWidget::itemChanged, this, [this] { AuswahlGeaendert(); });

    auto *Zeile = new QHBoxLayout;
    auto *Alle = new QPushButton(QStringLiteral("&Alle"), this);
    auto *Keine = new QPushButton(QStringLiteral("&Keine"), this);
    connect(Alle, &QPushButton::clicked, this, [this] { AlleWaehlen(true); });
    connect(Keine, &QPushButton::clicked, this, [this] { AlleWaehlen(false); });
    Zeile->addWidget(Alle);
    Zeile->addWidget(Keine);
    Zeile->addStretch(1);
    auto *Knoepfe = new QDialogButtonBox(this);
    FErstellen = Knoepfe->addButton(QStringLiteral("&Mahnungen erstellen"), QDialogButtonBox::AcceptRole);
    FErstellen->setObjectName(QStringLiteral("btnErstellen"));
    Knoepfe->addButton(QStringLiteral("&Schließen"), QDialogButtonBox::RejectRole);
    // The box's accepted signal is not connected, so the dialog closes only when Erstellen
    // succeeds.
    connect(FErstellen, &QPushButton::clicked, this, [this] { Erstellen(); });
    connect(Knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Zeile->addWidget(Knoepfe);
    Layout->addLayout(Zeile);
    resize(760, 440);
    // Sets the first hint and enables the button only if some case is checked.
    AuswahlGeaendert();
}

std::vector<TMahnfall> TfmMahnlauf::Ausgewaehlt() const
{
    std::vector<TMahnfall> Auswahl;
    for (int Zeile = 0; Zeile < FListe->rowCount(); ++Zeile)
        if (FListe->item(Zeile, spPatient)->checkState() == Qt::Checked)
            Auswahl.push_back(FFaelle[size_t(Zeile)]);
    return Auswahl;
}

void TfmMahnlauf::AlleWaehlen(bool Gewaehlt)
{
    // Each row's change fires itemChanged, so the hint and button follow.
    for (int Zeile = 0; Zeile < FListe->rowCount(); ++Zeile)
        FListe->item(Zeile, spPatient)->setCheckState(Gewaehlt ? Qt::Checked : Qt::Unchecked);
}

void TfmMahnlauf::AuswahlGeaendert()
{
    const std::vector<TMahnfall> Auswahl = Ausgewaehlt();
    qint64 Summe = 0;
    for (const TMahnfall &F : Auswahl)
        Summe += F.OffenCent;
    FHinweis->setText(QStringLiteral("%1 von %2 fälligen Rechnungen ausgewählt, offen: %3")
                          .arg(Auswahl.size())
                          .arg(FFaelle.size())
                          .arg(Geld(FDaten, Summe)));
    FErstellen->setEnabled(!Auswahl.empty());
}

void TfmMahnlauf::Erstellen()
{
    // The suggested file lies in the user's documents folder and carries today's date in the name.
    const QString Vorschlag = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(QStringLiteral("Mahnungen-%1.pdf")
                                                .arg(KeloDateTime::Today().toString(QStringLiteral("yyyy-MM-dd"))));
    const QString Datei = QFileDialog::getSaveFileName(this, QStringLiteral("Mahnungen zum Drucken speichern"), Vorschlag,
                                                       QStringLiteral("PDF-Dokumente (*.pdf)"));
    // A cancelled save dialog ends here without running anything.
    if (Datei.isEmpty())
        return;
    // The dialog closes only when the run succeeded; after a failure it stays open for another
    // try.
    if (Erstellen(Datei))
        accept();
}

bool TfmMahnlauf::Erstellen(const QString &Sammeldatei)
{
    TdmBerichte *Berichte = dmBerichte();
    // The report module is null when no practice data are open.
    if (!Berichte) {
        MessageDialog(QStringLiteral("Die Mahnungen können ohne geöffnete Praxisdaten nicht erstellt werden."), mtError,
                      mbOK, 0);
        return false;
    }
    const std::vector<TMahnfall> Auswahl = Ausgewaehlt();
    if (Auswahl.empty())
        return false;
    // Range 0 to the number of cases; a minimum duration of 0 shows the dialog at once.
    QProgressDialog Fortschritt(QStringLiteral("Mahnungen werden erstellt …"), QStringLiteral("Abbrechen"), 0,
                                int(Auswahl.size()), this);
    Fortschritt.setWindowTitle(QStringLiteral("Mahnlauf"));
    Fortschritt.setWindowModality(Qt::WindowModal);
    Fortschritt.setMinimumDuration(0);
    Fortschritt.setValue(0);
    const TMahnlaufErgebnis Ergebnis =
        MahnungenErstellen(FDaten, *Berichte, Auswahl, KeloDateTime::Today(), Sammeldatei, [&](int Erledigt, int) {
            Fortschritt.setValue(Erledigt);
            // Letting events through is what lets a click on Abbrechen reach the dialog during the
            // run.
            QCoreApplication::processEvents();
            return !Fortschritt.wasCanceled();
        });
    // Hides the progress dialog before any message appears.
    Fortschritt.reset();
    if (Ergebnis.Abgebrochen) {
        MessageDialog(QStringLiteral("Der Mahnlauf wurde abgebrochen. Es wurde kein Mahndatum eingetragen."),
                      mtInformation, mbOK, 0);
        return false;
    }
    if (!Ergebnis.Erfolg) {
        MessageDialog(QStringLiteral("%1\n\nEs wurde kein Mahndatum eingetragen.").arg(Ergebnis.Fehler), mtError, mbOK, 0);
        return false;
    }
    // Recorded so that MahnlaufAusfuehren can report that dates were entered.
    FEingetragen = true;
    // In the singular text %1 is the file; in the plural the count fills %1, so the file takes %2
    // through the same arg call below.
    const QString Text = Ergebnis.RechnungsIDs.size() == 1
                             ? QStringLiteral("1 Mahnung wurde eingetragen und im Archiv abgelegt.\n"
                                              "Zum Drucken liegt sie in „%1“.")
                             : QStringLiteral("%1 Mahnungen wurden eingetragen und im Archiv abgelegt.\n"
                                              "Zum Drucken liegen sie gesammelt in „%2“.")
                                   .arg(Ergebnis.RechnungsIDs.size());
    if (Ergebnis.Hinweis.isEmpty())
        MessageDialog(Text.arg(QDir::toNativeSeparators(Ergebnis.Sammeldatei)), mtInformation, mbOK, 0);
    else
        MessageDialog(Text.arg(QDir::toNativeSeparators(Ergebnis.Sammeldatei)) + QStringLiteral("\n\n") + Ergebnis.Hinweis,
                      mtWarning, mbOK, 0);
    return true;
}

bool MahnlaufAusfuehren(QWidget *Parent, TADODatenModule &Daten)
{
    // Only when something is due does the dialog open; otherwise the user is told and nothing is
    // entered.
    std::vector<TMahnfall> Faelle = FaelligeMahnungen(Daten, KeloDateTime::Today());
    if (Faelle.empty()) {
        MessageDialog(QStringLiteral("Heute ist keine Mahnung fällig."), mtInformation, mbOK, 0);
        return false;
    }
    TfmMahnlauf Dialog(Daten, std::move(Faelle), Parent);
    Dialog.exec();
    // True only when a run in the dialog entered reminders.
    return Dialog.Eingetragen();
}

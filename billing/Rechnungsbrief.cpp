/*
 * Turns one invoice into a word-processor letter. The invoice's items are read and grouped by
 * catalogue entry through the money rule, and the entries to serve are those of the outline plus
 * any an item names. For each entry whose position template and list document both exist as files,
 * ListeMischen merges a list first, because the letter takes those lists in. Mischen then merges
 * the main document with the practice, miscellaneous, patient and invoice queries plus five
 * generated fields per entry. All merges go through the one TWordOLE, whose main and directory
 * document are switched before each run.
 */
#include "billing/Rechnungsbrief.h"

#include "billing/rules/Rechnungssummen.h"
#include "clinical/KeloOleServer.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "core/KeloCurrency.h"
#include "core/KeloDateTime.h"
#include "core/KeloMessages.h"
#include "core/KeloOptions.h"

#include <QFileInfo>
#include <QSet>

#include <memory>

namespace Rechnungsbrief {

namespace {

// Folder part (with its separator) and file name of a path, split by hand so
// that the folder comes back exactly as it was given.
void Teile(const QString &Pfad, QString &Ordner, QString &Name)
{
    // lastIndexOf gives -1 when neither separator occurs, so Schnitt + 1 is 0: the folder is empty
    // and the name is the whole path; with both kinds present the later one wins.
    const qsizetype Schnitt = qMax(Pfad.lastIndexOf(QLatin1Char('/')), Pfad.lastIndexOf(QLatin1Char('\\')));
    Ordner = Pfad.left(Schnitt + 1);
    Name = Pfad.mid(Schnitt + 1);
}

QString Zahl(double Wert)
{
    return KeloCurrency::FormatNumber(QString(), Wert);
}

struct TGeld
{
    QString Format;
    // Amounts arrive as cents from the money rule and are converted only for formatting, so
    // printed lines and sums agree to the cent.
    QString operator()(qint64 Cent) const { return KeloCurrency::FormatNumber(Format, Cent::ToAmount(Cent)); }
};

QString Waehrungsformat()
{
    TdmKeloOptions *Optionen = dmKeloOptions();
    // Without the options module the format counts as empty, which leads to the default format
    // below.
    const QString Format = Optionen ? Optionen->Option(QStringLiteral("Waehrungsformat"), QString()).toString() : QString();
    // A format stored before formats were checked ("abc") counts as not chosen.
    return Format.isEmpty() || !KeloCurrency::FormatError(Format).isEmpty() ? KeloCurrency::DefaultCurrencyFormat() : Format;
}

// The extra columns of a data source from a list of fields: the writer asks
// column by column, first all names, then all values.
TWordOLE::TFieldEvent Zusatzspalten(const QList<TFeld> &Felder)
{
    // An empty list gives an empty callback, i.e. no extra columns; the lambda below would
    // otherwise index an empty list.
    if (Felder.isEmpty())
        return {};
    // The counter lives behind a shared pointer so the non-mutable lambda, and any copy the writer
    // keeps, advance one position across calls. After the last field More turns false and the
    // counter resets, so the value pass starts at the first field again: with two fields the calls
    // give name0, name1 (More false), value0, value1.
    auto Index = std::make_shared<qsizetype>(0);
    return [Felder, Index](QString &Wert, bool &More, bool Header) {
        const TFeld &Feld = Felder.at(*Index);
        Wert = Header ? Feld.Name : Feld.Wert;
        ++*Index;
        More = *Index < Felder.size();
        if (!More)
            *Index = 0;
    };
}

// The catalogue entries of the outline in key order, and any entry an item
// of the invoice names beyond them (no item is left out of the letter).
QList<int> Eintraege(TADODatenModule &Daten, const std::vector<TRechnungsgruppe> &Gruppen)
{
    QList<int> IDs;
    if (TADOQuery *Gliederung = Daten.Query(QStringLiteral("Kostenartengliederung"))) {
        // The query is left open or closed as it was found.
        const bool Offen = Gliederung->Active();
        if (!Offen)
            Gliederung->Open();
        for (Gliederung->First(); !Gliederung->Eof(); Gliederung->Next())
            IDs << Gliederung->FieldByName(QStringLiteral("KostenartengliederungsID"))->AsInteger();
        if (!Offen)
            Gliederung->Close();
    }
    // Entries that only the items name are appended in group order, each once.
    for (const TRechnungsgruppe &G : Gruppen)
        if (!IDs.contains(G.KostenartengliederungsID))
            IDs << G.KostenartengliederungsID;
    return IDs;
}

// The position list of one catalogue entry, merged into its list document.
bool ListeMischen(TWordOLE &Word, TADODatenModule &Daten, int RechnungsID, int Eintrag, const QString &Vorlage,
                  const QString &Liste, const QString &Format)
{
    // The data module's item query with the amounts of the money rule: the
    // lines of the list are the cents the sums are made of.
    std::unique_ptr<TADOQuery> Positionen(Daten.NewQuery(QStringLiteral("Rechnungspositionen"), nullptr));
    std::unique_ptr<TADOQuery> Bezug(Daten.NewQuery(QStringLiteral("selRechnungspositionsReferenz"), nullptr));
    if (!Positionen || !Bezug)
        return false;
    Bezug->setObjectName(QStringLiteral("Bezug"));
    Positionen->AddCalculatedField(QStringLiteral("Nettobetrag"), TFieldType::ftFloat);
    Positionen->AddCalculatedField(QStringLiteral("MWStBetrag"), TFieldType::ftFloat);
    Positionen->AddCalculatedField(QStringLiteral("Bruttobetrag"), TFieldType::ftFloat);
    // Per record: net cents from the money rule, VAT as net × rate in thousandths / 100000,
    // rounded. Example: net 10000 cents at MwSt 19 (19000 thousandths) gives 1900 cents VAT and
    // 11900 gross.
    Positionen->OnCalcFields = [](TDataSet &D) {
        TRechnungsposition P;
        P.Faktor = D.FieldByName(QStringLiteral("Faktor"))->AsFloat();
        P.Betrag = D.FieldByName(QStringLiteral("Betrag"))->AsFloat();
        const qint64 Netto = P.GesamtCent();
        const qint64 MwSt =
            Cent::MulDivRound(Netto, Cent::Thousandths(D.FieldByName(QStringLiteral("MwSt"))->AsFloat()), 100000);
        D.FieldByName(QStringLiteral("Nettobetrag"))->SetAsFloat(Cent::ToAmount(Netto));
        D.FieldByName(QStringLiteral("MWStBetrag"))->SetAsFloat(Cent::ToAmount(MwSt));
        D.FieldByName(QStringLiteral("Bruttobetrag"))->SetAsFloat(Cent::ToAmount(Netto + MwSt));
    };
    Positionen->ParamByName("RechnungsID").SetValue(RechnungsID);
    Positionen->ParamByName("KostenartengliederungsID").SetValue(Eintrag);
    Positionen->Open();
    // The display format can only be set once the query is open and its fields exist.
    for (const char *Name : {"Betrag", "Nettobetrag", "MWStBetrag", "Bruttobetrag"})
        Positionen->FieldByName(QString::fromLatin1(Name))->SetDisplayFormat(Format);

    // The column name of the running number; the empty list gets number 0.
    const QString Position = LoadResourceText(76);
    auto Laufnummer = [&Position](int Nummer) { return Zusatzspalten({{Position, QString::number(Nummer)}}); };
    Word.SetMainDocument(Vorlage);
    bool Ok = true;
    if (Positionen->IsEmpty()) {
        // An entry without items still gets its (empty) list: the document
        // must not keep the items of the invoice merged before.
        Bezug->ParamByName("PositionsID").SetValue(0);
        Bezug->Open();
        Ok = !Word.CreateEmptySourceDocument({Positionen.get(), Bezug.get()}, {1, 1}, Laufnummer(0)).isEmpty();
    } else {
        int Nummer = 0;
        // The reference query is reopened with each item's key, so every record carries only what
        // that item bills; the last argument is false only for the first record, and the loop
        // stops at the first failed write.
        for (Positionen->First(); Ok && !Positionen->Eof(); Positionen->Next()) {
            ++Nummer;
            Bezug->Close();
            Bezug->ParamByName("PositionsID").SetValue(Positionen->FieldByName(QStringLiteral("PositionsID"))->AsInteger());
            Bezug->Open();
            Ok = !Word.CreateSourceDocument({Positionen.get(), Bezug.get()}, {1, 1}, Laufnummer(Nummer), Nummer > 1)
                      .isEmpty();
        }
    }
    // Both queries are closed on success and failure alike.
    Bezug->Close();
    Positionen->Close();
    if (!Ok)
        return false;
    // The list document is set only for this run and cleared afterwards, so the next list or the
    // letter is not merged into it.
    Word.SetDirectoryDocument(Liste);
    Ok = Word.Execute();
    Word.SetDirectoryDocument(QString());
    return Ok;
}

} // namespace

QString Positionsvorlage(const QString &Vorlage, int Eintrag)
{
    QString Ordner, Name;
    Teile(Vorlage, Ordner, Name);
    // Example: ".../Rechnungspositionen_1_Vorlage.odt" with Eintrag 3 keeps the name up to and
    // including the first "_", adds "3", then continues from the second "_":
    // ".../Rechnungspositionen_3_Vorlage.odt". A "_" in the folder is not counted because Teile
    // split it off.
    const qsizetype Erster = Name.indexOf(QLatin1Char('_'));
    const qsizetype Zweiter = Erster < 0 ? -1 : Name.indexOf(QLatin1Char('_'), Erster + 1);
    if (Zweiter < 0)
        return QString();
    return Ordner + Name.left(Erster + 1) + QString::number(Eintrag) + Name.mid(Zweiter);
}

QString Positionsliste(const QString &Positionsvorlage)
{
    QString Ordner, Name;
    Teile(Positionsvorlage, Ordner, Name);
    const qsizetype Letzter = Name.lastIndexOf(QLatin1Char('_'));
    if (Letzter < 0)
        return QString();
    // The extension is kept only when its dot follows the last "_":
    // "Rechnungspositionen_3_Vorlage.odt" gives "Rechnungspositionen_3.odt", while "a.b_c" gives
    // "a.b".
    const qsizetype Punkt = Name.lastIndexOf(QLatin1Char('.'));
    const QString Endung = Punkt > Letzter ? Name.mid(Punkt) : QString();
    return Ordner + Name.left(Letzter) + Endung;
}

QList<TFeld> Eintragsfelder(int Eintrag, const TRechnungsgruppe *Gruppe, const QString &Waehrungsformat)
{
    const TGeld Geld{Waehrungsformat.isEmpty() ? KeloCurrency::DefaultCurrencyFormat() : Waehrungsformat};
    // The entry's field prefix; the other four field names append "_" and a suffix.
    const QString Basis = LoadResourceText(81) + QString::number(Eintrag);
    QStringList Zeilen, Steuern, Formular;
    if (Gruppe) {
        int Nummer = 0;
        for (const TRechnungsposition &P : Gruppe->Positionen) {
            // A null rate counts as 0, and a zero rate leaves the rate column blank.
            const double Satz = P.MwSt.isNull() ? 0.0 : P.MwSt.toDouble();
            // Nine tab-separated columns; the description is cut to 75 characters and the line
            // amount is the money rule's total, not Faktor × Betrag recomputed.
            Zeilen << QStringList{QString::number(++Nummer),
                                  P.Datum.isValid() ? KeloDateTime::formatShortDate(P.Datum) : QString(),
                                  P.Verweis,
                                  P.Beschreibung.left(75),
                                  Zahl(P.Faktor),
                                  P.Einheit,
                                  Geld(Cent::FromAmount(P.Betrag)),
                                  Cent::Thousandths(Satz) == 0 ? QString() : Zahl(Satz),
                                  Geld(P.GesamtCent())}
                          .join(QLatin1Char('\t'));
            QString Datum;
            if (P.Datum.isValid()) {
                // Month, day and two-digit year, each left-aligned to two characters (3 becomes "3
                // "), written twice. An undated item gets five tabs instead, so code and amount
                // stay in their columns.
                const QString Drei = QString::asprintf("%-2u\t%-2u\t%-2u", unsigned(P.Datum.month()),
                                                       unsigned(P.Datum.day()), unsigned(P.Datum.year() % 100));
                Datum = Drei + QLatin1Char('\t') + Drei;
            } else {
                Datum = QStringLiteral("\t\t\t\t\t");
            }
            Formular << Datum + QLatin1Char('\t') + P.Verweis + QLatin1Char('\t') + Geld(Cent::FromAmount(P.Betrag));
        }
        // Rates of zero get no tax line; 19000 thousandths print as 19.
        for (const TMwStZwischensumme &Z : Gruppe->Zwischensummen)
            if (Z.SatzTausendstel != 0)
                Steuern << Zahl(double(Z.SatzTausendstel) / 1000.0) + QStringLiteral("%: \t") + Geld(Z.MwStCent);
    }
    const QString Zeilenende = QStringLiteral("\r\n");
    // Every entry yields all five fields, an entry without items with empty lists and sums of 0,
    // so each field the letter names exists.
    return {
        {Basis, Zeilen.join(Zeilenende)},
        {Basis + QLatin1Char('_') + LoadResourceText(67), Geld(Gruppe ? Gruppe->NettoCent : 0)},
        {Basis + QLatin1Char('_') + LoadResourceText(63), Steuern.join(Zeilenende)},
        {Basis + QLatin1Char('_') + LoadResourceText(13), Geld(Gruppe ? Gruppe->BruttoCent() : 0)},
        {Basis + QStringLiteral("_CMS1500"), Formular.join(Zeilenende)},
    };
}

bool Mischen(TWordOLE &Word, TADODatenModule &Daten, int PatientenID, int RechnungsID, const QString &Hauptdokument,
             const QString &Positionsvorlage)
{
    // The currency format is read once and used for the lists and the letter alike.
    const QString Format = Waehrungsformat();
    const std::vector<TRechnungsgruppe> Gruppen = Rechnungsgruppen(RechnungspositionenLesen(Daten, RechnungsID));
    const QList<int> Liste = Eintraege(Daten, Gruppen);

    // The lists come first; an entry whose template or list document is missing is skipped
    // silently, while a failed list merge ends the whole letter.
    if (!Positionsvorlage.isEmpty()) {
        for (const int K : Liste) {
            const QString Vorlage = Rechnungsbrief::Positionsvorlage(Positionsvorlage, K);
            const QString Dokument = Rechnungsbrief::Positionsliste(Vorlage);
            if (Vorlage.isEmpty() || Dokument.isEmpty() || !QFileInfo(Vorlage).isFile()
                || !QFileInfo(Dokument).isFile())
                continue;
            if (!ListeMischen(Word, Daten, RechnungsID, K, Vorlage, Dokument, Format))
                return false;
        }
    }

    QList<TFeld> Felder;
    for (const int K : Liste) {
        const TRechnungsgruppe *Gruppe = nullptr;
        // The entry's group, or null when no item of the invoice belongs to it.
        for (const TRechnungsgruppe &G : Gruppen)
            if (G.KostenartengliederungsID == K)
                Gruppe = &G;
        Felder += Eintragsfelder(K, Gruppe, Format);
    }
    TADOQuery *Praxis = Daten.Query(QStringLiteral("Praxis"));
    TADOQuery *Sonstiges = Daten.Query(QStringLiteral("Sonstiges"));
    TADOQuery *Patient = Daten.Query(QStringLiteral("Patient"));
    TADOQuery *Rechnung = Daten.Query(QStringLiteral("Rechnung"));
    if (!Praxis || !Sonstiges || !Patient || !Rechnung)
        return false;
    // Closed before the parameters are set so the writer opens them with the new values; closed
    // again afterwards.
    for (TADOQuery *Q : {Praxis, Sonstiges, Patient, Rechnung})
        Q->Close();
    Patient->ParamByName("PatientenID").SetValue(PatientenID);
    Rechnung->ParamByName("RechnungsID").SetValue(RechnungsID);
    // Cleared so the letter is merged as a plain main document, not into a list document.
    Word.SetDirectoryDocument(QString());
    Word.SetMainDocument(Hauptdokument);
    const bool Geschrieben =
        !Word.CreateSourceDocument({Praxis, Sonstiges, Patient, Rechnung}, {0, 0, 1, 1}, Zusatzspalten(Felder)).isEmpty();
    for (TADOQuery *Q : {Praxis, Sonstiges, Patient, Rechnung})
        Q->Close();
    // Execute runs only when the data source was written.
    return Geschrieben && Word.Execute();
}

bool Rechnung(QWidget *Parent, TADODatenModule &Daten, int PatientenID, int RechnungsID)
{
    TWordOLE Word;
    // Without a main document nothing is merged.
    if (!Word.FindMainDocument(Parent, QStringLiteral("RechnungMSWord")))
        return false;
    const QString Hauptdokument = Word.MainDocument();
    TdmKeloOptions *Optionen = dmKeloOptions();
    QString Positionen = TWordOLE::DefaultFilePath(
        Optionen ? Optionen->Option(QStringLiteral("RechnungspositionenMSWord"), QString()).toString() : QString());
    // A position template that is not an existing file is dropped, so the letter goes without
    // lists.
    if (!QFileInfo(Positionen).isFile())
        Positionen.clear();
    return Mischen(Word, Daten, PatientenID, RechnungsID, Hauptdokument, Positionen);
}

} // namespace Rechnungsbrief

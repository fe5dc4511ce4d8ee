/*
 * Lets the practice enter its own details in a wizard and writes them as program options. Lesen
 * reads the options and blanks any value still equal to a delivered placeholder, and the
 * constructor fills the page fields from that result. validateCurrentPage runs Fehler on the
 * fields up to the current page, and accept checks again and then calls Speichern. Speichern
 * writes the answers, the sender and footer lines built from them, and the cleared placeholders
 * inside one transaction on each of the two connections. SetBildWahl swaps the picture chooser,
 * which is a single static shared by every wizard.
 */
#include "shell/Praxiseinrichtung.h"

#include "billing/rules/Bankverbindung.h"
#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/Field.h"
#include "core/KeloOptions.h"
#include "core/MessageDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWizardPage>

namespace {

// The delivered placeholders of the practice's options: shown as not
// answered, and the mark of a practice nobody has set up yet.
struct TPlatzhalter
{
    const char *Option;
    const char *Wert;
};
// Each option's delivered value. IstPlatzhalter compares against this table, so an option listed
// here counts as unanswered while it still holds its delivered text.
const TPlatzhalter Platzhalter[] = {
    {"Praxisinhaber", "Erika Mustermann"},
    {"PraxisStrasse", "Musterstra\u00DFe 1"},
    {"PraxisPostleitzahl", "12345"},
    {"PraxisOrt", "Musterstadt"},
    {"PraxisTelefon", "01234 567890"},
    {"PraxisTelefax", "01234 567891"},
    {"PraxisEMail", "info@tcm-praxis.example"},
    {"PraxisInternet", "www.tcm-praxis.example"},
    {"Kontoinhaber", "Erika Mustermann"},
    {"Bankname", "Musterbank Musterstadt"},
    {"Steuernummer", "123/456/78901"},
    {"Finanzamt", "Musterstadt"},
};

// The first entry with the same name decides, and the value is trimmed before the comparison. A
// name missing from the table gives false, so for example "Praxisname" and "IBAN" never count as
// placeholders.
bool IstPlatzhalter(const char *Option, const QString &Wert)
{
    for (const TPlatzhalter &P : Platzhalter)
        if (qstrcmp(P.Option, Option) == 0)
            return Wert.trimmed() == QString::fromUtf8(P.Wert);
    return false;
}

// Wert starts empty, so the result stays empty unless OptionText fills it.
QString Text(TdmKeloOptions &Optionen, const char *Name)
{
    QString Wert;
    Optionen.OptionText(QString::fromLatin1(Name), Wert);
    return Wert;
}

// A value still equal to its placeholder comes back empty, so the wizard shows an empty field
// instead of invented details.
QString Beantwortet(TdmKeloOptions &Optionen, const char *Name)
{
    const QString Wert = Text(Optionen, Name).trimmed();
    return IstPlatzhalter(Name, Wert) ? QString() : Wert;
}

// Windows line ends become "\n" before the split; an empty text gives one empty line, which
// BrieffussRechts drops again.
QStringList Zeilen(const QString &Text)
{
    QString T = Text;
    T.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return T.split(QLatin1Char('\n'));
}

// Postcode and place joined by one space. The outer trimmed removes the space when either part is
// empty, so a place alone gives just the place.
QString Ort(const TPraxisangaben &A)
{
    return QStringList{A.Postleitzahl.trimmed(), A.Ort.trimmed()}.join(QLatin1Char(' ')).trimmed();
}

// Blank entries are dropped, kept ones are trimmed, and the order stays as given.
QStringList OhneLeere(const QStringList &Liste)
{
    QStringList Ergebnis;
    for (const QString &Zeile : Liste)
        if (!Zeile.trimmed().isEmpty())
            Ergebnis << Zeile.trimmed();
    return Ergebnis;
}

// A function-local static shared by every wizard in the process. It starts empty, which makes the
// "Durchsuchen" button fall back to QFileDialog.
TfmPraxiseinrichtung::TBildWahl &BildWahl()
{
    static TfmPraxiseinrichtung::TBildWahl Wahl;
    return Wahl;
}

// The object name is the same one Fehler reports through Feld, so validateCurrentPage can find the
// edit again with findChild.
QLineEdit *Eingabe(QWidget *Parent, const char *Name, const QString &Wert)
{
    auto *Edit = new QLineEdit(Wert, Parent);
    Edit->setObjectName(QString::fromLatin1(Name));
    return Edit;
}

} // namespace

namespace Praxiseinrichtung {

QString DemoPraxisname()
{
    return QStringLiteral("Demo-Praxis (erfundene Daten)");
}

// Stored by Speichern as Steuerhinweis when the practice is tax-exempt and has no wording of its
// own.
QString Befreiungshinweis()
{
    return QStringLiteral("Heilbehandlungen sind nach \u00A7 4 Nr. 14 UStG von der Umsatzsteuer befreit.");
}

// Counts as new only when all three options still hold placeholders and the patient table has no
// row.
bool IstNeuePraxis(TdmKeloOptions &Optionen, TADODatenModule &Daten)
{
    // Any of the three personalised means someone has set up the practice,
    // by this assistant or by hand in the options.
    if (Text(Optionen, "Praxisinhaber").trimmed() != QStringLiteral("Erika Mustermann")
        || !Text(Optionen, "Absender").contains(QStringLiteral("Erika Mustermann"))
        || !Text(Optionen, "Kurzabsender").contains(QStringLiteral("Musterstra\u00DFe 1")))
        return false;
    // Whether there is any patient, not how many: a practice that kept the
    // placeholders may hold 100,000, and this runs at every start.
    TADOQuery Patienten(&Daten.ADOCKeloDaten());
    Patienten.SetSQL(QStringLiteral("SELECT TOP 1 Patienten.PatientenID FROM Patienten"));
    Patienten.Open();
    // Eof right after Open means the query returned no row, so no patient exists.
    return Patienten.Eof();
}

// Placeholder values come back empty. Steuerbefreit is true whenever any Steuerhinweis text
// exists, whatever its wording. The IBAN is not filtered for placeholders but passes through
// IbanLesbar, and Briefkopf keeps its default because it is never read here.
TPraxisangaben Lesen(TdmKeloOptions &Optionen)
{
    TPraxisangaben A;
    A.Praxisname = Beantwortet(Optionen, "Praxisname");
    A.Praxisinhaber = Beantwortet(Optionen, "Praxisinhaber");
    A.Berufsbezeichnung = Beantwortet(Optionen, "Berufsbezeichnung");
    A.Strasse = Beantwortet(Optionen, "PraxisStrasse");
    A.Postleitzahl = Beantwortet(Optionen, "PraxisPostleitzahl");
    A.Ort = Beantwortet(Optionen, "PraxisOrt");
    A.Telefon = Beantwortet(Optionen, "PraxisTelefon");
    A.EMail = Beantwortet(Optionen, "PraxisEMail");
    A.Steuerbefreit = !Text(Optionen, "Steuerhinweis").trimmed().isEmpty();
    A.Steuernummer = Beantwortet(Optionen, "Steuernummer");
    A.Kontoinhaber = Beantwortet(Optionen, "Kontoinhaber");
    A.Bankname = Beantwortet(Optionen, "Bankname");
    A.IBAN = Bankverbindung::IbanLesbar(Text(Optionen, "IBAN"));
    A.BIC = Beantwortet(Optionen, "BIC");
    return A;
}

// The checks run in a fixed order and the first failure wins. It returns the message and, when
// Feld is given, the object name of the edit concerned. An empty result means no fault.
QString Fehler(const TPraxisangaben &A, QString *Feld)
{
    auto Bei = [Feld](const char *Name, const QString &Text) {
        if (Feld)
            *Feld = QString::fromLatin1(Name);
        return Text;
    };
    if (A.Praxisname.trimmed().isEmpty())
        return Bei("edtPraxisname", QStringLiteral("Bitte geben Sie den Namen der Praxis an."));
    if (A.Praxisinhaber.trimmed().isEmpty())
        return Bei("edtPraxisinhaber", QStringLiteral("Bitte geben Sie den Namen der Behandlerin oder des Behandlers an."));
    // One message covers all three address fields; the focus goes to the first empty one, in the
    // order street, postcode, place.
    if (A.Strasse.trimmed().isEmpty() || A.Postleitzahl.trimmed().isEmpty() || A.Ort.trimmed().isEmpty())
        return Bei(A.Strasse.trimmed().isEmpty()         ? "edtStrasse"
                   : A.Postleitzahl.trimmed().isEmpty() ? "edtPostleitzahl"
                                                         : "edtOrt",
                   QStringLiteral("Bitte geben Sie Stra\u00DFe, Postleitzahl und Ort der Praxis an."));
    // The IBAN is checked before the BIC. Which values, the empty one included, count as faulty is
    // decided by Bankverbindung.
    if (const QString F = Bankverbindung::IbanFehler(A.IBAN); !F.isEmpty())
        return Bei("edtIBAN", F);
    if (const QString F = Bankverbindung::BicFehler(A.BIC); !F.isEmpty())
        return Bei("edtBIC", F);
    // A BIC without an IBAN is refused, while an IBAN without a BIC passes here.
    if (A.IBAN.trimmed().isEmpty() && !A.BIC.trimmed().isEmpty())
        return Bei("edtIBAN", QStringLiteral("Bitte geben Sie zur BIC auch die IBAN des Praxiskontos an."));
    // The picture is only checked when one was given, and it must name an existing file, not a
    // folder.
    if (!A.Briefkopf.isEmpty() && !QFileInfo(A.Briefkopf).isFile())
        return Bei("edtBriefkopf",
                   QStringLiteral("Die Bilddatei des Briefkopfs \u201E%1\u201C gibt es nicht.").arg(A.Briefkopf));
    return QString();
}

// Name, street and "postcode place", with blank parts dropped, joined by " · ". With no street
// this gives "name · postcode place".
QString Kurzabsender(const TPraxisangaben &A)
{
    return OhneLeere({A.Praxisname, A.Strasse, Ort(A)}).join(QStringLiteral(" \u00B7 "));
}

// One sender line each for name, owner, job title, street and place. A telephone line is added
// only when a number exists, and blank lines are removed.
QStringList Absender(const TPraxisangaben &A)
{
    QStringList Liste{A.Praxisname, A.Praxisinhaber, A.Berufsbezeichnung, A.Strasse, Ort(A)};
    if (!A.Telefon.trimmed().isEmpty())
        Liste << QStringLiteral("Telefon ") + A.Telefon.trimmed();
    return OhneLeere(Liste);
}

// At most three lines: the name; owner and job title joined by ", "; street and place joined by ",
// ". A line whose parts are all empty disappears.
QStringList BrieffussLinks(const TPraxisangaben &A)
{
    return OhneLeere({A.Praxisname, OhneLeere({A.Praxisinhaber, A.Berufsbezeichnung}).join(QStringLiteral(", ")),
                      OhneLeere({A.Strasse, Ort(A)}).join(QStringLiteral(", "))});
}

// Only the telephone and e-mail lines that are set, so the result can be an empty list.
QStringList BrieffussMitte(const TPraxisangaben &A)
{
    QStringList Liste;
    if (!A.Telefon.trimmed().isEmpty())
        Liste << QStringLiteral("Telefon ") + A.Telefon.trimmed();
    if (!A.EMail.trimmed().isEmpty())
        Liste << QStringLiteral("E-Mail ") + A.EMail.trimmed();
    return Liste;
}

// Keeps the earlier right footer lines except blank ones and those starting with "Steuernummer",
// then appends the new tax number. So ["Bank X", "Steuernummer 1", ""] with number 2 gives ["Bank
// X", "Steuernummer 2"], and saving twice never doubles the line. Kept lines are not trimmed.
QStringList BrieffussRechts(const QStringList &Bisher, const TPraxisangaben &A)
{
    QStringList Liste;
    for (const QString &Zeile : Bisher)
        if (!Zeile.trimmed().isEmpty() && !Zeile.trimmed().startsWith(QStringLiteral("Steuernummer")))
            Liste << Zeile;
    if (!A.Steuernummer.trimmed().isEmpty())
        Liste << QStringLiteral("Steuernummer ") + A.Steuernummer.trimmed();
    return Liste;
}

// The same check as the wizard runs first; on a fault nothing is written and FehlerText holds the
// message.
bool Speichern(TdmKeloOptions &Optionen, const TPraxisangaben &A, QString &FehlerText)
{
    FehlerText = Fehler(A);
    if (!FehlerText.isEmpty())
        return false;
    // The normalised IBAN. When it is empty there is no account, and account holder, bank name and
    // BIC are stored empty too.
    const QString IBAN = Bankverbindung::Iban(A.IBAN);
    const bool MitKonto = !IBAN.isEmpty();
    // The practice owner stands in as account holder only when an IBAN exists and no holder was
    // entered.
    const QString Kontoinhaber = A.Kontoinhaber.trimmed().isEmpty() && MitKonto ? A.Praxisinhaber : A.Kontoinhaber;
    QString Steuerhinweis;
    if (A.Steuerbefreit) {
        // A note the practice worded itself stays.
        Steuerhinweis = Text(Optionen, "Steuerhinweis").trimmed();
        if (Steuerhinweis.isEmpty())
            Steuerhinweis = Befreiungshinweis();
    }
    // The right footer is read before any write begins, so it is built on the stored lines and not
    // on half-written ones.
    const QStringList Rechts = BrieffussRechts(Zeilen(Text(Optionen, "Rechts")), A);
    const QList<QPair<const char *, QString>> Werte{
        {"Praxisname", A.Praxisname.trimmed()},
        {"Praxisinhaber", A.Praxisinhaber.trimmed()},
        {"Berufsbezeichnung", A.Berufsbezeichnung.trimmed()},
        {"PraxisStrasse", A.Strasse.trimmed()},
        {"PraxisPostleitzahl", A.Postleitzahl.trimmed()},
        {"PraxisOrt", A.Ort.trimmed()},
        {"PraxisTelefon", A.Telefon.trimmed()},
        {"PraxisEMail", A.EMail.trimmed()},
        {"Steuerhinweis", Steuerhinweis},
        {"Steuernummer", A.Steuernummer.trimmed()},
        {"Kontoinhaber", MitKonto ? Kontoinhaber.trimmed() : QString()},
        {"Bankname", MitKonto ? A.Bankname.trimmed() : QString()},
        {"IBAN", IBAN},
        {"BIC", MitKonto ? Bankverbindung::Bic(A.BIC) : QString()},
        {"Kurzabsender", Kurzabsender(A)},
    };
    // All answers or none: the options live in the practice file, the
    // worded notes in the language file; both write in one transaction each.
    QList<TADOConnection *> Dateien;
    // Without a data module the list stays empty: the options are still set, but without any
    // transaction.
    if (TADODatenModule *Daten = ADODatenModule())
        Dateien = {&Daten->ADOCKeloDaten(), &Daten->ADOCKeloLng()};
    // Only EDatabaseError is caught; any other exception leaves this function with the
    // transactions still open.
    try {
        // A transaction is opened on both files before the first write. If the second BeginTrans
        // throws, the catch rolls back the first, because only that one reports InTransaction.
        for (TADOConnection *Datei : Dateien)
            Datei->BeginTrans();
        for (const auto &[Name, Wert] : Werte)
            Optionen.SetOption(QString::fromLatin1(Name), Wert);
        // Delivered placeholders the assistant does not ask for would print
        // an invented fax number or tax office: they go.
        for (const char *Name : {"PraxisTelefax", "PraxisInternet", "Finanzamt"})
            if (IstPlatzhalter(Name, Text(Optionen, Name)))
                Optionen.SetOption(QString::fromLatin1(Name), QString());
        // The derived letter lines are set as lists, after the single answers have been written.
        Optionen.SetOption(QStringLiteral("Absender"), Absender(A));
        Optionen.SetOption(QStringLiteral("Links"), BrieffussLinks(A));
        Optionen.SetOption(QStringLiteral("Mitte"), BrieffussMitte(A));
        Optionen.SetOption(QStringLiteral("Rechts"), Rechts);
        // An empty picture field means "kein neues Bild", so the stored Briefkopf stays as it was.
        if (!A.Briefkopf.isEmpty())
            Optionen.SetOption(QStringLiteral("Briefkopf"), A.Briefkopf);
        for (TADOConnection *Datei : Dateien)
            Datei->CommitTrans();
    } catch (const EDatabaseError &E) {
        // Only connections that still report a transaction are rolled back.
        for (TADOConnection *Datei : Dateien)
            if (Datei->InTransaction()) {
                try {
                    Datei->RollbackTrans();
                } catch (const EDatabaseError &) {
                    // The failed statement ended the transaction already.
                }
            }
        // The database's own message is appended, so the wizard can show the cause.
        FehlerText = QStringLiteral("Die Angaben der Praxis konnten nicht gespeichert werden: %1").arg(E.message());
        return false;
    }
    return true;
}

} // namespace Praxiseinrichtung

// Replaces the chooser for every later click in every wizard; an empty function brings back
// QFileDialog.
void TfmPraxiseinrichtung::SetBildWahl(TBildWahl Wahl)
{
    BildWahl() = std::move(Wahl);
}

namespace {

// A page's explanation stands on the page itself, wrapped in as many lines as
// the display size's font needs: the wizard's own subtitle keeps the height
// it had for a narrower text and cut the last line off at the larger sizes.
void Seitenaufbau(QWizardPage *Seite, const QString &Erklaerung, QLayout *Inhalt)
{
    // The explanation is also kept as a property of the page, next to the label shown.
    Seite->setProperty("Erklaerung", Erklaerung);
    auto *Spalte = new QVBoxLayout(Seite);
    auto *Text = new QLabel(Erklaerung, Seite);
    Text->setObjectName(QStringLiteral("laErklaerung"));
    Text->setWordWrap(true);
    Spalte->addWidget(Text);
    // Half a text line of space between the explanation and the fields, so the gap grows with the
    // font of the display size.
    Spalte->addSpacing(Text->fontMetrics().height() / 2);
    Spalte->addLayout(Inhalt);
    // The stretch keeps the fields at the top when the page is taller than its content.
    Spalte->addStretch(1);
}

} // namespace

// Pages are registered with setPage under fixed ids. The start page exists only on the first
// start, so rbLeer, rbDemo, gbZugang and both password edits stay null otherwise, and every member
// reading them checks for that.
TfmPraxiseinrichtung::TfmPraxiseinrichtung(TdmKeloOptions &Optionen, bool ErsterStart, QWidget *Parent)
    : QWizard(Parent)
    , FOptionen(Optionen)
{
    setObjectName(QStringLiteral("fmPraxiseinrichtung"));
    setWindowTitle(QStringLiteral("Praxis einrichten"));
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    setButtonText(QWizard::NextButton, QStringLiteral("&Weiter >"));
    setButtonText(QWizard::BackButton, QStringLiteral("< &Zur\u00FCck"));
    setButtonText(QWizard::FinishButton, QStringLiteral("&Fertigstellen"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Abbrechen"));
    // Read once. Placeholders come in as empty fields, so the practice does not have to delete
    // invented details.
    const TPraxisangaben A = Praxiseinrichtung::Lesen(Optionen);

    auto *Praxis = new QWizardPage(this);
    Praxis->setTitle(QStringLiteral("Ihre Praxis"));
    auto *PraxisForm = new QFormLayout;
    Seitenaufbau(Praxis,
                 QStringLiteral("Diese Angaben stehen im Briefkopf Ihrer Rechnungen und Briefe. "
                                "Sie k\u00F6nnen sie sp\u00E4ter unter Extras \u203A Optionen \u00E4ndern."),
                 PraxisForm);
    PraxisForm->addRow(QStringLiteral("Name der &Praxis:"),
                       edtPraxisname = Eingabe(Praxis, "edtPraxisname", A.Praxisname));
    PraxisForm->addRow(QStringLiteral("&Behandler(in):"),
                       edtPraxisinhaber = Eingabe(Praxis, "edtPraxisinhaber", A.Praxisinhaber));
    PraxisForm->addRow(QStringLiteral("Berufsbe&zeichnung:"),
                       edtBerufsbezeichnung = Eingabe(Praxis, "edtBerufsbezeichnung", A.Berufsbezeichnung));
    setPage(SeitePraxis, Praxis);

    auto *Anschrift = new QWizardPage(this);
    Anschrift->setTitle(QStringLiteral("Anschrift und Kontakt"));
    auto *AnschriftForm = new QFormLayout;
    Seitenaufbau(Anschrift, QStringLiteral("Die Anschrift der Praxis, wie sie \u00FCber dem Anschriftfeld steht."),
                 AnschriftForm);
    AnschriftForm->addRow(QStringLiteral("&Stra\u00DFe und Hausnummer:"),
                          edtStrasse = Eingabe(Anschrift, "edtStrasse", A.Strasse));
    AnschriftForm->addRow(QStringLiteral("P&LZ:"), edtPostleitzahl = Eingabe(Anschrift, "edtPostleitzahl", A.Postleitzahl));
    AnschriftForm->addRow(QStringLiteral("&Ort:"), edtOrt = Eingabe(Anschrift, "edtOrt", A.Ort));
    AnschriftForm->addRow(QStringLiteral("&Telefon:"), edtTelefon = Eingabe(Anschrift, "edtTelefon", A.Telefon));
    AnschriftForm->addRow(QStringLiteral("&E-Mail:"), edtEMail = Eingabe(Anschrift, "edtEMail", A.EMail));
    setPage(SeiteAnschrift, Anschrift);

    auto *SteuerBank = new QWizardPage(this);
    SteuerBank->setTitle(QStringLiteral("Umsatzsteuer und Bankverbindung"));
    auto *SteuerBankForm = new QFormLayout;
    Seitenaufbau(SteuerBank, QStringLiteral("Ohne IBAN drucken Rechnungen keine Bankverbindung und keinen GiroCode."),
                 SteuerBankForm);
    rbSteuerbefreit = new QRadioButton(QStringLiteral("&Umsatzsteuerfrei nach \u00A7 4 Nr. 14 UStG (Heilbehandlung)"),
                                       SteuerBank);
    rbSteuerbefreit->setObjectName(QStringLiteral("rbSteuerbefreit"));
    rbSteuerpflichtig = new QRadioButton(QStringLiteral("&Nicht umsatzsteuerfrei"), SteuerBank);
    rbSteuerpflichtig->setObjectName(QStringLiteral("rbSteuerpflichtig"));
    (A.Steuerbefreit ? rbSteuerbefreit : rbSteuerpflichtig)->setChecked(true);
    SteuerBankForm->addRow(rbSteuerbefreit);
    SteuerBankForm->addRow(rbSteuerpflichtig);
    SteuerBankForm->addRow(QStringLiteral("Steuernu&mmer:"),
                           edtSteuernummer = Eingabe(SteuerBank, "edtSteuernummer", A.Steuernummer));
    SteuerBankForm->addRow(QStringLiteral("&Kontoinhaber:"),
                           edtKontoinhaber = Eingabe(SteuerBank, "edtKontoinhaber", A.Kontoinhaber));
    SteuerBankForm->addRow(QStringLiteral("B&ank:"), edtBankname = Eingabe(SteuerBank, "edtBankname", A.Bankname));
    SteuerBankForm->addRow(QStringLiteral("&IBAN:"), edtIBAN = Eingabe(SteuerBank, "edtIBAN", A.IBAN));
    SteuerBankForm->addRow(QStringLiteral("BI&C:"), edtBIC = Eingabe(SteuerBank, "edtBIC", A.BIC));
    setPage(SeiteSteuerBank, SteuerBank);

    auto *Briefkopf = new QWizardPage(this);
    Briefkopf->setTitle(QStringLiteral("Briefkopf"));
    auto *BriefkopfZeile = new QHBoxLayout;
    Seitenaufbau(Briefkopf, QStringLiteral("Wahlweise ein Bild (Logo), das oben auf Rechnungen und Mahnungen steht."),
                 BriefkopfZeile);
    // Starts empty, because an empty field leaves the stored picture unchanged (see Speichern).
    edtBriefkopf = Eingabe(Briefkopf, "edtBriefkopf", QString());
    edtBriefkopf->setPlaceholderText(QStringLiteral("kein neues Bild"));
    auto *Waehlen = new QPushButton(QStringLiteral("&Durchsuchen \u2026"), Briefkopf);
    Waehlen->setObjectName(QStringLiteral("btnBriefkopf"));
    connect(Waehlen, &QPushButton::clicked, this, [this] {
        const QString Datei =
            BildWahl() ? BildWahl()(this, edtBriefkopf->text())
                       : QFileDialog::getOpenFileName(
                             this, QStringLiteral("Bild w\u00E4hlen"), edtBriefkopf->text(),
                             QStringLiteral("Bilddateien (*.bmp *.jpg *.jpeg *.png *.BMP *.JPG *.PNG)"));
        if (!Datei.isEmpty())
            edtBriefkopf->setText(Datei);
    });
    BriefkopfZeile->addWidget(new QLabel(QStringLiteral("Bild:"), Briefkopf));
    BriefkopfZeile->addWidget(edtBriefkopf, 1);
    BriefkopfZeile->addWidget(Waehlen);
    setPage(SeiteBriefkopf, Briefkopf);

    // Only the first start asks how to begin and offers the password, so only then are those
    // widgets made.
    if (ErsterStart) {
        auto *Start = new QWizardPage(this);
        Start->setTitle(QStringLiteral("Womit beginnen?"));
        auto *StartSpalte = new QVBoxLayout;
        Seitenaufbau(Start, QStringLiteral("Eine leere Praxis f\u00FCr die Arbeit oder erfundene Daten zum Ausprobieren."),
                     StartSpalte);
        rbLeer = new QRadioButton(QStringLiteral("Mit einer &leeren Praxis beginnen"), Start);
        rbLeer->setObjectName(QStringLiteral("rbLeer"));
        rbLeer->setChecked(true);
        rbDemo = new QRadioButton(QStringLiteral("Erst mit der &Demo-Praxis (erfundene Daten) ausprobieren"), Start);
        rbDemo->setObjectName(QStringLiteral("rbDemo"));
        auto *Hinweis = new QLabel(QStringLiteral("Die Demo-Praxis f\u00FCllt die Datenbank mit erfundenen Patienten, "
                                                  "Terminen und Rechnungen. Ihre Angaben werden trotzdem gespeichert."),
                                   Start);
        Hinweis->setWordWrap(true);
        StartSpalte->addWidget(rbLeer);
        StartSpalte->addWidget(rbDemo);
        StartSpalte->addWidget(Hinweis);
        gbZugang = new QGroupBox(QStringLiteral("Zugang mit Passwort sch\u00FCtzen"), Start);
        gbZugang->setObjectName(QStringLiteral("gbZugang"));
        gbZugang->setCheckable(true);
        gbZugang->setChecked(false);
        auto *ZugangForm = new QFormLayout(gbZugang);
        auto *ZugangText = new QLabel(QStringLiteral("Der Praxisinhaber meldet sich dann mit diesem Passwort an und kann "
                                                     "weitere Benutzer mit eigenen Rollen anlegen (Extras \u203A "
                                                     "Benutzer und Anmeldung)."),
                                      gbZugang);
        ZugangText->setWordWrap(true);
        ZugangForm->addRow(ZugangText);
        edtZugangPasswort = new QLineEdit(gbZugang);
        edtZugangPasswort->setObjectName(QStringLiteral("edtZugangPasswort"));
        edtZugangPasswort->setEchoMode(QLineEdit::Password);
        edtZugangWiederholung = new QLineEdit(gbZugang);
        edtZugangWiederholung->setObjectName(QStringLiteral("edtZugangWiederholung"));
        edtZugangWiederholung->setEchoMode(QLineEdit::Password);
        ZugangForm->addRow(QStringLiteral("Pass&wort:"), edtZugangPasswort);
        ZugangForm->addRow(QStringLiteral("Passwort wiederholen:"), edtZugangWiederholung);
        StartSpalte->addWidget(gbZugang);
        StartSpalte->addStretch();
        setPage(SeiteStart, Start);
    }
}

// Raw field texts, untrimmed except the picture path; Fehler and Speichern trim them themselves.
TPraxisangaben TfmPraxiseinrichtung::Angaben() const
{
    TPraxisangaben A;
    A.Praxisname = edtPraxisname->text();
    A.Praxisinhaber = edtPraxisinhaber->text();
    A.Berufsbezeichnung = edtBerufsbezeichnung->text();
    A.Strasse = edtStrasse->text();
    A.Postleitzahl = edtPostleitzahl->text();
    A.Ort = edtOrt->text();
    A.Telefon = edtTelefon->text();
    A.EMail = edtEMail->text();
    A.Steuerbefreit = rbSteuerbefreit->isChecked();
    A.Steuernummer = edtSteuernummer->text();
    A.Kontoinhaber = edtKontoinhaber->text();
    A.Bankname = edtBankname->text();
    A.IBAN = edtIBAN->text();
    A.BIC = edtBIC->text();
    A.Briefkopf = edtBriefkopf->text().trimmed();
    return A;
}

// False when the wizard has no start page, because rbDemo is then null.
bool TfmPraxiseinrichtung::DemoGewaehlt() const
{
    return rbDemo && rbDemo->isChecked();
}

// No value without a start page or with the box unchecked. Otherwise the text as typed, which
// validateCurrentPage has already checked for length and repetition.
std::optional<QString> TfmPraxiseinrichtung::ZugangsPasswort() const
{
    if (!gbZugang || !gbZugang->isChecked())
        return std::nullopt;
    return edtZugangPasswort->text();
}

bool TfmPraxiseinrichtung::validateCurrentPage()
{
    // The password is checked before anything is stored, so that a slip
    // does not leave a practice whose protection was silently dropped.
    if (currentId() == SeiteStart && gbZugang && gbZugang->isChecked()) {
        QLineEdit *Falsch = nullptr;
        // size() counts UTF-16 units, so a character outside the basic plane counts twice toward
        // the 8.
        if (edtZugangPasswort->text().size() < 8) {
            MessageDialog(QStringLiteral("Das Passwort muss mindestens 8 Zeichen lang sein."), mtWarning, mbOK, 0);
            Falsch = edtZugangPasswort;
        } else if (edtZugangPasswort->text() != edtZugangWiederholung->text()) {
            MessageDialog(QStringLiteral("Die beiden Passw\u00F6rter stimmen nicht \u00FCberein."), mtWarning, mbOK, 0);
            Falsch = edtZugangWiederholung;
        }
        if (Falsch) {
            Falsch->setFocus(Qt::OtherFocusReason);
            Falsch->selectAll();
            return false;
        }
    }
    // Each page answers for its own fields; the last one checks them all.
    TPraxisangaben A = Angaben();
    const int Seite = currentId();
    // The page ids are compared as numbers, so the pages are taken to have ascending ids in the
    // order shown. Fields of later pages are cleared so an earlier page is never refused for them.
    if (Seite < SeiteSteuerBank) {
        A.IBAN.clear();
        A.BIC.clear();
    }
    if (Seite < SeiteBriefkopf)
        A.Briefkopf.clear();
    if (Seite == SeitePraxis) {
        // On the first page the address is filled with "-" so the address check passes; from the
        // address page on, the real address is required.
        A.Strasse = A.Postleitzahl = A.Ort = QStringLiteral("-");
    }
    QString Feld;
    if (const QString F = Praxiseinrichtung::Fehler(A, &Feld); !F.isEmpty()) {
        MessageDialog(F, mtWarning, mbOK, 0);
        // Back in the field the message is about, so the correction can be
        // typed at once instead of after finding the field again.
        if (auto *E = findChild<QLineEdit *>(Feld)) {
            E->setFocus(Qt::OtherFocusReason);
            E->selectAll();
        }
        return false;
    }
    // Only after every check of its own passes does the base class get its say.
    return QWizard::validateCurrentPage();
}

void TfmPraxiseinrichtung::accept()
{
    // "Fertigstellen" checks the page only after accept(); the page's own
    // refusals must come before anything is stored.
    if (!validateCurrentPage())
        return;
    QString F;
    // When storing fails, the message is shown and the wizard stays open with every answer kept,
    // so saving can be tried again.
    if (!Praxiseinrichtung::Speichern(FOptionen, Angaben(), F)) {
        MessageDialog(F, mtError, mbOK, 0);
        return;
    }
    // Reached only after the answers are stored, so the caller can read DemoGewaehlt and
    // ZugangsPasswort knowing the practice details are saved.
    QWizard::accept();
}

#pragma once

#include <QString>
#include <QStringList>
#include <QWizard>

#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class TADODatenModule;
class TdmKeloOptions;

// What a practice says about itself once: name, practitioner, address,
// contact, tax status, bank account and letterhead picture. The letterhead,
// invoices and letters read all of it from the options; the assistant
// writes it there in one go, composed into the sender line, the sender
// block and the footer columns.
//
//   TPraxisangaben A = Praxiseinrichtung::Lesen(*dmKeloOptions());
//   A.Praxisname = "Praxis Sonnenhof";
//   QString Fehler;
//   if (!Praxiseinrichtung::Speichern(*dmKeloOptions(), A, Fehler)) ...
struct TPraxisangaben
{
    QString Praxisname;
    QString Praxisinhaber;
    QString Berufsbezeichnung;
    QString Strasse;
    QString Postleitzahl;
    QString Ort;
    QString Telefon;
    QString EMail;
    // Healing treatment exempt from VAT (§ 4 Nr. 14 UStG): the invoices
    // carry the exemption note.
    bool Steuerbefreit = true;
    QString Steuernummer;
    QString Kontoinhaber;
    QString Bankname;
    QString IBAN;  // empty: no bank account on the letters
    QString BIC;
    QString Briefkopf;  // picture file of the letterhead; empty: left as it is
};

namespace Praxiseinrichtung {

// The practice name that marks the demo practice as invented.
QString DemoPraxisname();

// The exemption note the program delivers in "Steuerhinweis".
QString Befreiungshinweis();

// Whether the practice is new: its options still name the delivered
// placeholder practitioner and sender, and it has no patient yet. A
// practice with a single patient is never asked again.
bool IstNeuePraxis(TdmKeloOptions &Optionen, TADODatenModule &Daten);

// The answers as the options hold them now; the delivered placeholders
// count as not answered (empty).
TPraxisangaben Lesen(TdmKeloOptions &Optionen);

// Why the answers cannot be stored, in German; empty when they can. Feld,
// when given, receives the object name of the field the text is about.
QString Fehler(const TPraxisangaben &Angaben, QString *Feld = nullptr);

// The texts composed from the answers.
QString Kurzabsender(const TPraxisangaben &Angaben);
QStringList Absender(const TPraxisangaben &Angaben);
QStringList BrieffussLinks(const TPraxisangaben &Angaben);
QStringList BrieffussMitte(const TPraxisangaben &Angaben);
// The right footer column: the lines with the bank placeholders of the
// current text are kept (they are filled when printing), the tax number
// line is the new one.
QStringList BrieffussRechts(const QStringList &Bisher, const TPraxisangaben &Angaben);

// Checks the answers and stores them; nothing is stored when they are
// refused (Fehler says why) or when the options cannot be written.
bool Speichern(TdmKeloOptions &Optionen, const TPraxisangaben &Angaben, QString &Fehler);

} // namespace Praxiseinrichtung

// "Praxis einrichten": the assistant of a new practice, shown after the
// main window at the first start and from "Extras". It stores nothing until
// "Fertigstellen"; "Abbrechen" leaves every option as it was. At the first
// start its last page offers the demo practice instead of an empty one.
class TfmPraxiseinrichtung : public QWizard
{
    Q_OBJECT
public:
    enum { SeitePraxis, SeiteAnschrift, SeiteSteuerBank, SeiteBriefkopf, SeiteStart };

    TfmPraxiseinrichtung(TdmKeloOptions &Optionen, bool ErsterStart, QWidget *Parent = nullptr);

    // The answers as typed so far.
    TPraxisangaben Angaben() const;
    // After "Fertigstellen": whether the demo practice was chosen (the
    // caller writes it, WriteDemoPractice of the main window).
    bool DemoGewaehlt() const;
    // After "Fertigstellen" of the first start: the owner's password when
    // the practice is to sign in (the caller switches it on, after the demo
    // practice when that was chosen, so that it lands in the practice in use).
    std::optional<QString> ZugangsPasswort() const;

    // How the letterhead picture is chosen: parent, current file; the chosen
    // file or empty. QFileDialog unless replaced (tests).
    using TBildWahl = std::function<QString(QWidget *Parent, const QString &Aktuell)>;
    static void SetBildWahl(TBildWahl Wahl);

    bool validateCurrentPage() override;
    void accept() override;

private:
    TdmKeloOptions &FOptionen;
    QLineEdit *edtPraxisname, *edtPraxisinhaber, *edtBerufsbezeichnung;
    QLineEdit *edtStrasse, *edtPostleitzahl, *edtOrt, *edtTelefon, *edtEMail;
    QRadioButton *rbSteuerbefreit, *rbSteuerpflichtig;
    QLineEdit *edtSteuernummer, *edtKontoinhaber, *edtBankname, *edtIBAN, *edtBIC;
    QLineEdit *edtBriefkopf;
    QRadioButton *rbLeer = nullptr, *rbDemo = nullptr;
    QGroupBox *gbZugang = nullptr;
    QLineEdit *edtZugangPasswort = nullptr, *edtZugangWiederholung = nullptr;
};

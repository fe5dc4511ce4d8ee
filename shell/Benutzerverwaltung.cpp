/*
 * Provides the practice's dialog for users and sign-in, and a helper that switches sign-in on.
 * Benutzerverwaltung::Einschalten checks the two passwords and switches sign-in on through
 * Benutzer. It makes the named user the signed-in one, calls Benutzer::Schuetzen, and then hands
 * the recovery key to a replaceable display function. TfmBenutzerverwaltung stacks two pages:
 * index 0 while sign-in is off (owner and password twice) and index 1 while it is on (user list,
 * deactivation, new user, own password). Zeigen chooses the page and refills the list. Each button
 * handler reports through Melden in the hint label and calls Zeigen after a change.
 */
#include "shell/Benutzerverwaltung.h"

#include "core/ADOConnection.h"
#include "core/Benutzer.h"
#include "core/DatabaseError.h"
#include "core/MessageDialog.h"
#include "shell/Wiederherstellungsschluessel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Benutzerverwaltung {

namespace {

// The default key display: a modal dialog with the owner's name and the key, which returns only
// after the user closes it.
void ImDialogZeigen(QWidget *Parent, const QString &Inhaber, const QString &Schluessel)
{
    TfmWiederherstellungsschluessel Dialog(Inhaber, Schluessel, Parent);
    Dialog.exec();
}

// A function-local static, so the display exists at its first use and a replacement by
// SetSchluesselAnzeige holds for every later call.
TSchluesselAnzeige &Anzeige()
{
    static TSchluesselAnzeige A = ImDialogZeigen;
    return A;
}

} // namespace

// An empty function brings back the dialog default, so Anzeige() never holds an empty
// std::function, which would throw std::bad_function_call when called.
void SetSchluesselAnzeige(TSchluesselAnzeige A)
{
    Anzeige() = A ? std::move(A) : TSchluesselAnzeige(ImDialogZeigen);
}

// Returns an empty string on success, else a German message. A password mismatch returns before
// any database access. The key is shown only after every step in the try block has succeeded.
QString Einschalten(TADOConnection &Daten, const QString &Name, const QString &Passwort, const QString &Wiederholung,
                    QWidget *Parent)
{
    if (Passwort != Wiederholung)
        return QStringLiteral("Die beiden Passw\u00F6rter stimmen nicht \u00FCberein.");
    QString Schluessel;
    try {
        // The owner is looked up by the trimmed name. If no listed user matches, this loop sets
        // nobody as signed in.
        Schluessel = Benutzer::Einschalten(Daten, Name, Passwort);
        // Whoever switched sign-in on is the owner from now on, so that the
        // further users can be added at once.
        for (const Benutzer::TBenutzer &B : Benutzer::Liste(Daten))
            if (B.Name == Name.trimmed())
                Benutzer::SetzeAngemeldet(B);
        Benutzer::Schuetzen(Daten);
    } catch (const Benutzer::EBenutzerFehler &Fehler) {
        return Fehler.Meldung();
    } catch (const EDatabaseError &Fehler) {
        return QStringLiteral("Die Anmeldung konnte nicht eingeschaltet werden:\n%1").arg(Fehler.message());
    }
    // The key is shown with the trimmed name, the same form the owner lookup matched.
    Anzeige()(Parent, Name.trimmed(), Schluessel);
    return QString();
}

} // namespace Benutzerverwaltung

namespace {

// Hides what is typed and, unlike Textfeld, sets no length limit. The object name lets the field
// be found by name.
QLineEdit *Passwortfeld(const char *Name, QWidget *Parent)
{
    auto *Feld = new QLineEdit(Parent);
    Feld->setObjectName(QString::fromLatin1(Name));
    Feld->setEchoMode(QLineEdit::Password);
    return Feld;
}

// Caps the text at 100 characters.
QLineEdit *Textfeld(const char *Name, const QString &Text, QWidget *Parent)
{
    auto *Feld = new QLineEdit(Text, Parent);
    Feld->setObjectName(QString::fromLatin1(Name));
    Feld->setMaxLength(100);
    return Feld;
}

QPushButton *Knopf(const char *Name, const QString &Text, QWidget *Parent)
{
    auto *K = new QPushButton(Text, Parent);
    K->setObjectName(QString::fromLatin1(Name));
    return K;
}

} // namespace

// Both pages are built first and Zeigen then picks one, so the order of addWidget matters: Zeigen
// uses index 0 for off and 1 for on.
TfmBenutzerverwaltung::TfmBenutzerverwaltung(TADOConnection &Daten, const QString &Inhaber, QWidget *Parent)
    : QDialog(Parent), FDaten(Daten)
{
    setObjectName(QStringLiteral("fmBenutzerverwaltung"));
    setWindowTitle(QStringLiteral("Benutzer und Anmeldung"));
    auto *Layout = new QVBoxLayout(this);
    FSeiten = new QStackedWidget(this);
    Layout->addWidget(FSeiten);

    // Sign-in off: the owner and the password twice.
    auto *Aus = new QWidget(FSeiten);
    auto *AusLayout = new QVBoxLayout(Aus);
    auto *Erklaerung = new QLabel(
        QStringLiteral("Die Praxis meldet sich noch nicht an: jeder, der das Programm startet, sieht alle Daten. "
                       "Mit der Anmeldung braucht jeder Benutzer ein Passwort, und was seine Rolle nicht darf, "
                       "bleibt ihm verborgen. Der Schutz gilt dem Programm; die Dateien selbst sch\u00FCtzt nur die "
                       "Verschl\u00FCsselung des Datentr\u00E4gers."),
        Aus);
    Erklaerung->setWordWrap(true);
    AusLayout->addWidget(Erklaerung);
    auto *AusForm = new QFormLayout;
    edtInhaber = Textfeld("edtInhaber", Inhaber, Aus);
    edtInhaberPasswort = Passwortfeld("edtInhaberPasswort", Aus);
    edtInhaberWiederholung = Passwortfeld("edtInhaberWiederholung", Aus);
    AusForm->addRow(QStringLiteral("&Praxisinhaber:"), edtInhaber);
    AusForm->addRow(QStringLiteral("Pass&wort:"), edtInhaberPasswort);
    AusForm->addRow(QStringLiteral("Passwort wiede&rholen:"), edtInhaberWiederholung);
    AusLayout->addLayout(AusForm);
    auto *Ein = Knopf("btnEinschalten", QStringLiteral("Anmeldung &einschalten"), Aus);
    connect(Ein, &QPushButton::clicked, this, &TfmBenutzerverwaltung::Einschalten);
    AusLayout->addWidget(Ein, 0, Qt::AlignRight);
    AusLayout->addStretch();
    FSeiten->addWidget(Aus);

    // Sign-in on: users, a further one, the own password.
    auto *An = new QWidget(FSeiten);
    auto *AnLayout = new QVBoxLayout(An);
    // Zeigen refills the rows. The name item of each row carries the user's ID under Qt::UserRole,
    // which Deaktivieren reads.
    lvBenutzer = new QTableWidget(0, 2, An);
    lvBenutzer->setObjectName(QStringLiteral("lvBenutzer"));
    lvBenutzer->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Rolle")});
    lvBenutzer->horizontalHeader()->setStretchLastSection(true);
    lvBenutzer->verticalHeader()->hide();
    lvBenutzer->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvBenutzer->setSelectionMode(QAbstractItemView::SingleSelection);
    lvBenutzer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AnLayout->addWidget(lvBenutzer);
    auto *Deakt = Knopf("btnDeaktivieren", QStringLiteral("Benutzer &deaktivieren"), An);
    connect(Deakt, &QPushButton::clicked, this, &TfmBenutzerverwaltung::Deaktivieren);
    AnLayout->addWidget(Deakt, 0, Qt::AlignRight);

    gbNeu = new QGroupBox(QStringLiteral("Neuer Benutzer"), An);
    auto *NeuForm = new QFormLayout(gbNeu);
    edtNeuName = Textfeld("edtNeuName", QString(), gbNeu);
    cbRolle = new QComboBox(gbNeu);
    cbRolle->setObjectName(QStringLiteral("cbRolle"));
    // Each entry stores its role as an int, which Hinzufuegen casts back to Benutzer::TRolle.
    for (Benutzer::TRolle R : {Benutzer::TRolle::Therapeut, Benutzer::TRolle::Empfang, Benutzer::TRolle::Praxisinhaber})
        cbRolle->addItem(Benutzer::Rollenname(R), static_cast<int>(R));
    edtNeuPasswort = Passwortfeld("edtNeuPasswort", gbNeu);
    edtNeuWiederholung = Passwortfeld("edtNeuWiederholung", gbNeu);
    NeuForm->addRow(QStringLiteral("&Name:"), edtNeuName);
    NeuForm->addRow(QStringLiteral("&Rolle:"), cbRolle);
    NeuForm->addRow(QStringLiteral("Passwort:"), edtNeuPasswort);
    NeuForm->addRow(QStringLiteral("Passwort wiederholen:"), edtNeuWiederholung);
    auto *Neu = Knopf("btnHinzufuegen", QStringLiteral("Benutzer &hinzuf\u00FCgen"), gbNeu);
    connect(Neu, &QPushButton::clicked, this, &TfmBenutzerverwaltung::Hinzufuegen);
    NeuForm->addRow(QString(), Neu);
    AnLayout->addWidget(gbNeu);

    auto *gbEigen = new QGroupBox(QStringLiteral("Eigenes Passwort \u00E4ndern"), An);
    auto *EigenForm = new QFormLayout(gbEigen);
    edtAlt = Passwortfeld("edtAlt", gbEigen);
    edtNeu = Passwortfeld("edtNeu", gbEigen);
    edtNeuBestaetigt = Passwortfeld("edtNeuBestaetigt", gbEigen);
    EigenForm->addRow(QStringLiteral("Bisheriges Passwort:"), edtAlt);
    EigenForm->addRow(QStringLiteral("Neues Passwort:"), edtNeu);
    EigenForm->addRow(QStringLiteral("Neues Passwort wiederholen:"), edtNeuBestaetigt);
    auto *Aendern = Knopf("btnPasswortAendern", QStringLiteral("Passwort \u00E4&ndern"), gbEigen);
    connect(Aendern, &QPushButton::clicked, this, &TfmBenutzerverwaltung::PasswortAendern);
    EigenForm->addRow(QString(), Aendern);
    AnLayout->addWidget(gbEigen);
    FSeiten->addWidget(An);

    laHinweis = new QLabel(this);
    laHinweis->setObjectName(QStringLiteral("laHinweis"));
    laHinweis->setWordWrap(true);
    Layout->addWidget(laHinweis);
    // Only a close button, wired to reject; the dialog has no accept path.
    auto *Knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, this);
    Knoepfe->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Schlie\u00DFen"));
    connect(Knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Layout->addWidget(Knoepfe);
    // Chooses the first page and fills the list before the dialog is shown.
    Zeigen();
}

QString TfmBenutzerverwaltung::Hinweis() const
{
    return laHinweis->text();
}

// Red text for errors. The empty style sheet otherwise removes the red left by an earlier error.
void TfmBenutzerverwaltung::Melden(const QString &Text, bool Fehler)
{
    laHinweis->setStyleSheet(Fehler ? QStringLiteral("color: #b00020;") : QString());
    laHinweis->setText(Text);
}

// If the query throws, its message is shown and An stays false, so the off page appears. When off,
// the list is left as it was.
void TfmBenutzerverwaltung::Zeigen()
{
    bool An = false;
    try {
        An = Benutzer::AnmeldungEingeschaltet(FDaten);
    } catch (const EDatabaseError &Fehler) {
        Melden(Fehler.message(), true);
    }
    FSeiten->setCurrentIndex(An ? 1 : 0);
    if (!An)
        return;
    const auto Liste = Benutzer::Liste(FDaten);
    // The row count follows the list, and setItem replaces every cell, so the row count matches
    // the list after each call.
    lvBenutzer->setRowCount(static_cast<int>(Liste.size()));
    for (int Zeile = 0; Zeile < lvBenutzer->rowCount(); ++Zeile) {
        const Benutzer::TBenutzer &B = Liste[static_cast<size_t>(Zeile)];
        auto *Name = new QTableWidgetItem(B.Name);
        Name->setData(Qt::UserRole, B.ID);
        lvBenutzer->setItem(Zeile, 0, Name);
        lvBenutzer->setItem(Zeile, 1, new QTableWidgetItem(Benutzer::Rollenname(B.Rolle)));
    }
    lvBenutzer->resizeColumnToContents(0);
}

// The password fields are cleared after the call whether it succeeded or not, so a password never
// stays in the form.
void TfmBenutzerverwaltung::Einschalten()
{
    const QString Fehler = Benutzerverwaltung::Einschalten(FDaten, edtInhaber->text(), edtInhaberPasswort->text(),
                                                           edtInhaberWiederholung->text(), this);
    edtInhaberPasswort->clear();
    edtInhaberWiederholung->clear();
    if (!Fehler.isEmpty()) {
        Melden(Fehler, true);
        return;
    }
    // Zeigen now finds sign-in on and switches to page 1.
    Melden(QStringLiteral("Die Anmeldung ist eingeschaltet. Beim n\u00E4chsten Start fragt das Programm nach Name und "
                          "Passwort."),
           false);
    Zeigen();
}

void TfmBenutzerverwaltung::Hinzufuegen()
{
    const QString Passwort = edtNeuPasswort->text();
    // Compared before clearing, because both fields are emptied in either case.
    const bool Gleich = Passwort == edtNeuWiederholung->text();
    edtNeuPasswort->clear();
    edtNeuWiederholung->clear();
    if (!Gleich) {
        Melden(QStringLiteral("Die beiden Passw\u00F6rter stimmen nicht \u00FCberein."), true);
        return;
    }
    // The role comes from the combo entry's data, not from its text.
    const auto Rolle = static_cast<Benutzer::TRolle>(cbRolle->currentData().toInt());
    try {
        Benutzer::Anlegen(FDaten, edtNeuName->text(), Rolle, Passwort);
    } catch (const Benutzer::EBenutzerFehler &Fehler) {
        Melden(Fehler.Meldung(), true);
        return;
    } catch (const EDatabaseError &Fehler) {
        Melden(Fehler.message(), true);
        return;
    }
    // The name is read again and trimmed for the message. It is cleared only after success, so a
    // failed attempt keeps the name for correction.
    Melden(QStringLiteral("Der Benutzer \u201E%1\u201C (%2) ist angelegt.")
               .arg(edtNeuName->text().trimmed(), Benutzer::Rollenname(Rolle)),
           false);
    edtNeuName->clear();
    Zeigen();
}

void TfmBenutzerverwaltung::Deaktivieren()
{
    // With no current row, currentRow() is -1 and the user is asked to choose one.
    const int Zeile = lvBenutzer->currentRow();
    QTableWidgetItem *Name = Zeile >= 0 ? lvBenutzer->item(Zeile, 0) : nullptr;
    if (!Name) {
        Melden(QStringLiteral("Bitte w\u00E4hlen Sie zuerst den Benutzer in der Liste."), true);
        return;
    }
    // Any answer but Yes cancels without a message.
    if (MessageDialog(QStringLiteral("Den Benutzer \u201E%1\u201C deaktivieren? Er kann sich danach nicht mehr anmelden; "
                                     "was er eingetragen hat, bleibt mit seinem Namen erhalten.")
                          .arg(Name->text()),
                      mtConfirmation, mbYes | mbNo, 0)
        != mrYes)
        return;
    try {
        // The ID comes from the name item's Qt::UserRole data, not from the row number.
        Benutzer::Deaktivieren(FDaten, Name->data(Qt::UserRole).toInt());
    } catch (const Benutzer::EBenutzerFehler &Fehler) {
        Melden(Fehler.Meldung(), true);
        return;
    } catch (const EDatabaseError &Fehler) {
        Melden(Fehler.message(), true);
        return;
    }
    // The name is read before Zeigen, because Zeigen replaces the table's items, including the one
    // Name points to.
    Melden(QStringLiteral("Der Benutzer \u201E%1\u201C ist deaktiviert.").arg(Name->text()), false);
    Zeigen();
}

// All three fields are cleared before the check. The old password is not compared here;
// Benutzer::PasswortAendern decides, and the list is not refreshed since nothing shown in it
// changes.
void TfmBenutzerverwaltung::PasswortAendern()
{
    const QString Alt = edtAlt->text();
    const QString Neu = edtNeu->text();
    const bool Gleich = Neu == edtNeuBestaetigt->text();
    edtAlt->clear();
    edtNeu->clear();
    edtNeuBestaetigt->clear();
    if (!Gleich) {
        Melden(QStringLiteral("Die beiden neuen Passw\u00F6rter stimmen nicht \u00FCberein."), true);
        return;
    }
    try {
        Benutzer::PasswortAendern(FDaten, Alt, Neu);
    } catch (const Benutzer::EBenutzerFehler &Fehler) {
        Melden(Fehler.Meldung(), true);
        return;
    } catch (const EDatabaseError &Fehler) {
        Melden(Fehler.message(), true);
        return;
    }
    Melden(QStringLiteral("Ihr Passwort ist ge\u00E4ndert."), false);
}

/*
 * Shows a recovery key once, in a dialog that cannot be closed until its checkbox confirms the key
 * was printed or noted down. Printing goes through one process-wide print function, by default a
 * printer dialog that paints the sheet from Blatt line by line; SetDrucken swaps in any other
 * function. A successful print ticks the checkbox, which enables the Close button. Escape and the
 * title bar lead to reject, which keeps the dialog open with a warning while the box is unticked.
 */
#include "shell/Wiederherstellungsschluessel.h"

#include "core/MessageDialog.h"

#include <QCheckBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool AufDemDrucker(QWidget *Parent, const QStringList &Zeilen)
{
    QPrinter Drucker(QPrinter::HighResolution);
    QPrintDialog Auswahl(&Drucker, Parent);
    Auswahl.setWindowTitle(QStringLiteral("Wiederherstellungsschl\u00FCssel drucken"));
    // Returns false when the printer dialog is cancelled or painting cannot begin; otherwise it
    // returns the result of ending the print job.
    if (Auswahl.exec() != QDialog::Accepted)
        return false;
    QPainter Maler;
    if (!Maler.begin(&Drucker))
        return false;
    QFont Schrift(QStringLiteral("Sans"), 12);
    Maler.setFont(Schrift);
    const QRect Seite = Drucker.pageLayout().paintRectPixels(Drucker.resolution());
    int Y = 0;
    // The line height is one and a half line spacings in integer arithmetic: with a spacing of 40
    // pixels it is 60, and each printed line is followed by a gap of 30.
    const int Zeilenhoehe = Maler.fontMetrics().lineSpacing() * 3 / 2;
    for (const QString &Zeile : Zeilen) {
        Maler.drawText(QRect(0, Y, Seite.width(), Zeilenhoehe * 3), Qt::TextWordWrap, Zeile);
        // Y advances by the height the wrapped text needs across the full page width, so a
        // paragraph that wraps onto several lines ends before the next one starts.
        Y += Maler.fontMetrics().boundingRect(QRect(0, 0, Seite.width(), Seite.height()), Qt::TextWordWrap, Zeile).height()
             + Zeilenhoehe / 2;
    }
    return Maler.end();
}

TfmWiederherstellungsschluessel::TDrucken &Druckweg()
{
    // There is one print path for the whole process, set on first use to the printer dialog; every
    // dialog instance and SetDrucken share it.
    static TfmWiederherstellungsschluessel::TDrucken Weg = AufDemDrucker;
    return Weg;
}

} // namespace

TfmWiederherstellungsschluessel::TfmWiederherstellungsschluessel(const QString &Inhaber, const QString &Schluessel,
                                                                 QWidget *Parent)
    : QDialog(Parent), FInhaber(Inhaber), FSchluessel(Schluessel)
{
    setObjectName(QStringLiteral("fmWiederherstellungsschluessel"));
    setWindowTitle(QStringLiteral("Wiederherstellungsschl\u00FCssel"));
    auto *Layout = new QVBoxLayout(this);
    auto *Warnung = new QLabel(
        QStringLiteral("<b>Dieser Schl\u00FCssel wird nur jetzt ein einziges Mal angezeigt.</b><br>"
                       "Wenn das Passwort des Praxisinhabers vergessen wird, ist er der einzige Weg zur\u00FCck in "
                       "die Praxisdaten. Bitte drucken Sie ihn aus und bewahren Sie das Blatt verschlossen auf, "
                       "getrennt vom Computer. Wer den Schl\u00FCssel hat, kann das Passwort des Praxisinhabers neu "
                       "setzen."),
        this);
    Warnung->setWordWrap(true);
    Layout->addWidget(Warnung);
    auto *Anzeige = new QLabel(Schluessel, this);
    Anzeige->setObjectName(QStringLiteral("laSchluessel"));
    QFont Fest = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Fest.setPointSizeF(Fest.pointSizeF() * 1.6);
    Fest.setBold(true);
    Anzeige->setFont(Fest);
    Anzeige->setAlignment(Qt::AlignCenter);
    // Mouse selection lets the key be copied as text from the label.
    Anzeige->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Layout->addWidget(Anzeige);
    FAufbewahrt = new QCheckBox(QStringLiteral("Ich habe den Schl\u00FCssel &gedruckt oder sicher notiert."), this);
    FAufbewahrt->setObjectName(QStringLiteral("cbAufbewahrt"));
    Layout->addWidget(FAufbewahrt);
    auto *Knoepfe = new QDialogButtonBox(this);
    auto *Druck = Knoepfe->addButton(QStringLiteral("&Drucken \u2026"), QDialogButtonBox::ActionRole);
    Druck->setObjectName(QStringLiteral("btnDrucken"));
    FSchliessen = Knoepfe->addButton(QStringLiteral("&Schlie\u00DFen"), QDialogButtonBox::AcceptRole);
    FSchliessen->setObjectName(QStringLiteral("btnSchliessen"));
    // Close starts disabled; the toggled connection below keeps its enabled state equal to the
    // checkbox, both on ticking and on unticking.
    FSchliessen->setEnabled(false);
    connect(Druck, &QPushButton::clicked, this, &TfmWiederherstellungsschluessel::Drucken);
    connect(FAufbewahrt, &QCheckBox::toggled, FSchliessen, &QPushButton::setEnabled);
    // The checkbox is tested again here, so an accept signal from the button box while it is
    // unticked does nothing.
    connect(Knoepfe, &QDialogButtonBox::accepted, this, [this] {
        if (FAufbewahrt->isChecked())
            accept();
    });
    Layout->addWidget(Knoepfe);
    // Print is the default button and has the focus, so Enter prints instead of trying to close.
    Druck->setDefault(true);
    Druck->setFocus();
}

QStringList TfmWiederherstellungsschluessel::Blatt(const QString &Inhaber, const QString &Schluessel)
{
    // The sheet has five lines: the title, the owner, today's date as dd.MM.yyyy, the key itself
    // and the instructions for using it.
    return {QStringLiteral("KeloProfessional \u2013 Wiederherstellungsschl\u00FCssel"),
            QStringLiteral("Praxisinhaber: %1").arg(Inhaber),
            QStringLiteral("Erstellt am: %1").arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))),
            Schluessel,
            QStringLiteral("Mit diesem Schl\u00FCssel l\u00E4sst sich ein vergessenes Passwort des Praxisinhabers neu "
                           "setzen (Anmeldung \u203A \u201EPasswort vergessen \u2026\u201C). Bewahren Sie dieses Blatt "
                           "verschlossen und getrennt vom Computer auf.")};
}

void TfmWiederherstellungsschluessel::SetDrucken(TDrucken Drucken)
{
    // A null function restores the printer dialog, so the print path is never left empty.
    Druckweg() = Drucken ? std::move(Drucken) : TDrucken(AufDemDrucker);
}

void TfmWiederherstellungsschluessel::Drucken()
{
    // Only a print reported as successful ticks the box; a cancelled printer dialog leaves Close
    // disabled.
    if (Druckweg()(this, Blatt(FInhaber, FSchluessel)))
        FAufbewahrt->setChecked(true);
}

void TfmWiederherstellungsschluessel::reject()
{
    // Closing by Escape or the title bar would lose the key for good.
    if (FAufbewahrt->isChecked()) {
        QDialog::reject();
        return;
    }
    // While the box is unticked, the dialog stays open after the warning.
    MessageDialog(QStringLiteral("Bitte drucken oder notieren Sie den Wiederherstellungsschl\u00FCssel, bevor Sie das "
                                 "Fenster schlie\u00DFen: er wird nicht noch einmal angezeigt."),
                  mtWarning, mbOK, 0);
}

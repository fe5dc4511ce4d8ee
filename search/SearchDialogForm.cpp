/*
 * Builds the search dialog's controls in code: a grid of labelled pattern, comparison, region and
 * field controls, a direction group, and a column of buttons with an indeterminate progress bar.
 * The controls stay public members that the owner fills and wires; only OK and Help are connected
 * here. Escape goes through reject, which first asks OnEscape whether the owner handles it, so a
 * running search can be stopped without closing the dialog.
 */
#include "search/SearchDialogForm.h"

#include "core/ComponentNames.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A hint "short|long": the short half is the tool tip, the long one the status text.
void SetHint(QWidget *Control, const QString &Hint)
{
    Control->setToolTip(ComponentTexts::ShortHint(Hint));
    Control->setStatusTip(ComponentTexts::LongHint(Hint));
}

// Returns the same pointer with its type intact, so creating, naming and hinting a control fit
// into one expression.
template <class TControl>
TControl *Named(TControl *Control, const char *Name, const char *Hint = nullptr)
{
    Control->setObjectName(QString::fromLatin1(Name));
    if (Hint)
        SetHint(Control, QString::fromUtf8(Hint));
    return Control;
}

} // namespace

TfmSearchDlg::TfmSearchDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("fmSearchDlg"));
    setWindowTitle(QStringLiteral("Suche"));
    // The dialog stays above other windows, so the window being searched and its shown match never
    // cover it.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setProperty("HelpContext", 139);

    auto *Outer = new QVBoxLayout(this);
    pnlSuche = Named(new QWidget(this), "pnlSuche");
    Outer->addWidget(pnlSuche);
    auto *Grid = new QGridLayout(pnlSuche);
    Grid->setContentsMargins(0, 0, 0, 0);

    // The caption's & mnemonic moves focus to the buddy control, e.g. Alt+N to the pattern box.
    const auto Label = [this](const char *Caption, QWidget *Buddy, const char *Name) {
        auto *Text = Named(new QLabel(QString::fromUtf8(Caption), pnlSuche), Name);
        Text->setBuddy(Buddy);
        return Text;
    };

    cmbSearchItem = Named(new QComboBox(pnlSuche), "cmbSearchItem", "|Suchmuster");
    cmbSearchItem->setEditable(true);
    // NoInsert: pressing Enter does not add the typed pattern to the list; the history entries
    // come from the owner.
    cmbSearchItem->setInsertPolicy(QComboBox::NoInsert);
    cmbSearchItem->setMinimumWidth(260);
    cmbSearchCondition = Named(new QComboBox(pnlSuche), "cmbSearchCondition", "|Suchvergleich");
    cmbSearchCondition->addItems({QStringLiteral("Teil des Feldinhaltes"), QStringLiteral("Gesamter Feldinhalt"),
                                  QStringLiteral("Anfang des Feldinhaltes")});
    cmbSearchRegion = Named(new QComboBox(pnlSuche), "cmbSearchRegion", "|Suchbereich");
    lvSearchFields = Named(new QTreeWidget(pnlSuche), "lvSearchFields", "|Suchfelder");
    lvSearchFields->setHeaderLabels({QStringLiteral("Bezeichnung")});
    lvSearchFields->setHeaderHidden(true);
    lvSearchFields->setRootIsDecorated(false);
    // A flat, header-less list in which Ctrl and Shift let the user pick several fields at once.
    lvSearchFields->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvSearchFields->setMinimumHeight(110);

    Grid->addWidget(Label("Suchen &nach:", cmbSearchItem, "laSearchItem"), 0, 0);
    Grid->addWidget(cmbSearchItem, 0, 1);
    Grid->addWidget(Label("&Vergleichen:", cmbSearchCondition, "laSearchCondition"), 1, 0);
    Grid->addWidget(cmbSearchCondition, 1, 1);
    Grid->addWidget(Label("Such&bereich:", cmbSearchRegion, "laSearchRegion"), 2, 0);
    Grid->addWidget(cmbSearchRegion, 2, 1);
    Grid->addWidget(Label("&Felder:", lvSearchFields, "laSearchFields"), 3, 0, Qt::AlignTop);
    Grid->addWidget(lvSearchFields, 3, 1);

    rgrSearchDirection = Named(new QGroupBox(QStringLiteral("Richtung"), pnlSuche), "rgrSearchDirection",
                               "|Suchrichtung");
    auto *Directions = new QHBoxLayout(rgrSearchDirection);
    rbtAufwaerts = Named(new QRadioButton(QStringLiteral("A&ufwärts"), rgrSearchDirection), "rbtAufwaerts");
    rbtAbwaerts = Named(new QRadioButton(QStringLiteral("A&bwärts"), rgrSearchDirection), "rbtAbwaerts");
    // Both buttons share a parent, so Qt keeps them auto-exclusive and exactly one direction is
    // checked.
    rbtAbwaerts->setChecked(true);
    Directions->addWidget(rbtAufwaerts);
    Directions->addWidget(rbtAbwaerts);
    Grid->addWidget(rgrSearchDirection, 4, 0, 1, 2);

    auto *Buttons = new QVBoxLayout;
    btnSuchen = Named(new QPushButton(QStringLiteral("&Suchen"), pnlSuche), "btnSuchen", "|Suche starten");
    btnWeitersuchen = Named(new QPushButton(QStringLiteral("&Weitersuchen"), pnlSuche), "btnWeitersuchen",
                            "|Suche fortsetzen");
    btnHilfe = Named(new QPushButton(QStringLiteral("&Hilfe"), pnlSuche), "btnHilfe", "|Hilfe");
    btnOK = Named(new QPushButton(QStringLiteral("OK"), pnlSuche), "btnOK", "|Schließen");
    btnOK->setDefault(true);
    for (QPushButton *Button : {btnSuchen, btnWeitersuchen, btnHilfe, btnOK}) {
        // With auto-default off, Enter in the pattern box does not press whichever button last had
        // focus; it goes to OK, the default button.
        Button->setAutoDefault(false);
        Buttons->addWidget(Button);
    }
    btnOK->setDefault(true);
    Buttons->addStretch();
    aniSuchen = Named(new QProgressBar(this), "aniSuchen");
    aniSuchen->setTextVisible(false);
    // A range of 0 to 0 turns the bar into a busy indicator without a value.
    aniSuchen->setRange(0, 0);
    aniSuchen->setMaximumHeight(12);
    aniSuchen->setVisible(false);
    Buttons->addWidget(aniSuchen);
    // The button column spans all five grid rows in the third column.
    Grid->addLayout(Buttons, 0, 2, 5, 1);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // Help goes where F1 goes: the main window shows the page of the help context.
    connect(btnHilfe, &QPushButton::clicked, this, [this] {
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        // sendEvent delivers synchronously, so the event on the stack outlives its handling.
        QApplication::sendEvent(this, &Press);
    });
}

void TfmSearchDlg::SetAnimating(bool Active)
{
    aniSuchen->setVisible(Active);
    // Disables the pattern, region, field and button controls while the search runs, so no new
    // search can start from them.
    pnlSuche->setEnabled(!Active);
}

void TfmSearchDlg::reject()
{
    // True from OnEscape means the owner used the Escape (e.g. stopped a search) and the dialog
    // stays open; with no handler, or false, it closes as usual.
    if (OnEscape && OnEscape())
        return;
    QDialog::reject();
}

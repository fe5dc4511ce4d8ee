/*
 * Builds the modal patient chooser on the shared patient template by adding a fixed-height row of
 * "Ok", "Abbrechen" and "&Hilfe" buttons below it. The row is sized for the image module's
 * magnification and sized again when the display changes. ShowModal selects the given patient,
 * runs the modal loop through TModalRun, saves pending record edits and, on "Ok", hands back the
 * id of the selected patient node. Help goes to one program-wide callback set with SetHilfe, and
 * without one to a message.
 */
#include "clinical/PatientenDlg.h"

#include "clinical/Patientendaten.h"
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/MessageDialog.h"
#include "framework/Bilder.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A function-local static: one callback for every chooser, empty until SetHilfe sets it.
std::function<bool(int)> &Hilfe()
{
    static std::function<bool(int)> Show;
    return Show;
}

} // namespace

void TfmPatientenDlg::SetHilfe(std::function<bool(int Context)> ShowHelp)
{
    Hilfe() = std::move(ShowHelp);
}

TfmPatientenDlg::TfmPatientenDlg(QWidget *Owner) : TfmPatientenvorlage(Owner, QStringLiteral("Patient"))
{
    setObjectName(QStringLiteral("fmPatientenDlg"));
    setWindowTitle(QStringLiteral("Patient"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // "Patient auswählen" in the help outline; F1 and "&Hilfe" open it.
    SetHelpContext(12);
    // The sizes and margins set here are replaced by ApplyImages at the end of construction.
    auto *Buttons = new QWidget(this);
    pnlButtons = Buttons;
    Buttons->setObjectName(QStringLiteral("pnlButtons"));
    Buttons->setFixedHeight(30);
    auto *Row = new QHBoxLayout(Buttons);
    Row->setContentsMargins(2, 4, 2, 4);
    Row->setSpacing(6);
    Row->addStretch();
    auto Button = [&](const char *Name, const QString &Caption) {
        auto *B = new QPushButton(Caption, Buttons);
        B->setObjectName(QString::fromLatin1(Name));
        B->setFixedSize(75, 22);
        Row->addWidget(B);
        return B;
    };
    btnOk = Button("btnOk", QStringLiteral("Ok"));
    btnOk->setDefault(true);
    btnAbbrechen = Button("btnAbbrechen", QStringLiteral("Abbrechen"));
    btnHilfe = Button("btnHilfe", QStringLiteral("&Hilfe"));
    layout()->addWidget(Buttons);
    // Both buttons end the modal loop through Done, each with its own result.
    connect(btnOk, &QPushButton::clicked, this, [this] { Done(mrOk); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { Done(mrCancel); });
    connect(btnHilfe, &QPushButton::clicked, this, &TfmPatientenDlg::btnHilfeClick);
    ApplyImages();
    FinishCreation();
}

TfmPatientenDlg::~TfmPatientenDlg() = default;

int TfmPatientenDlg::ShowModal(int &PatientenID)
{
    if (PatientenID > 0)
        SelectPatient(PatientenID);
    // Blocks until Done is called or the window is closed.
    const int Result = FModal.Exec(*this);
    // What was typed in the record window is kept.
    if (TADOQuery *Data = FPatientendaten->Patienten(); Data->Active() && Data->State() != TDataSetState::dsBrowse)
        FPatientendaten->Speichern();
    if (Result == mrOk) {
        const QTreeWidgetItem *Node = trvPatienten->currentItem();
        // Top-level nodes are letter groups, so only a node with a parent is a patient; a group or
        // no selection gives 0.
        PatientenID = Node && Node->parent() ? NodeID(Node) : 0;
    }
    return Result;
}

void TfmPatientenDlg::Done(int Result) { FModal.Done(Result); }

void TfmPatientenDlg::closeEvent(QCloseEvent *Event)
{
    // When CloseAsCancel takes the event, the template's close handling is skipped.
    if (!FModal.CloseAsCancel(Event))
        TfmPatientenvorlage::closeEvent(Event);
}

void TfmPatientenDlg::btnHilfeClick()
{
    // The message appears when no context is set, no callback is installed or the callback returns
    // false.
    if (HelpContext() > 0 && Hilfe() && Hilfe()(HelpContext()))
        return;
    MessageDialog(QStringLiteral("Wählen Sie im Baum einen Patienten und bestätigen Sie mit „Ok“."), mtInformation, mbOK,
                  0);
}

void TfmPatientenDlg::ApplyImages()
{
    TBilderModule *Bilder = BilderModule();
    auto Scaled = [Bilder](int Size) { return Bilder ? Bilder->Scaled(Size) : Size; };
    pnlButtons->setFixedHeight(Scaled(30));
    auto *Row = static_cast<QHBoxLayout *>(pnlButtons->layout());
    // The buttons keep to the right, the help button 2 pixels from the edge.
    Row->setContentsMargins(0, (Scaled(30) - Scaled(22)) / 2, Scaled(2), 0);
    Row->setSpacing(Scaled(6));
    for (QPushButton *Button : {btnOk, btnAbbrechen, btnHilfe})
        Button->setFixedSize(Scaled(75), Scaled(22));
    // The three buttons and their gaps fill the button panel's design width.
    pnlButtons->setMinimumWidth(Scaled(249));
}

void TfmPatientenDlg::DoNotify(TMessage &Message)
{
    TfmPatientenvorlage::DoNotify(Message);
    // Only a display change that carries no message key triggers the resizing.
    if (MessageKey(Message.WParam) == MK_NONE && Message.LParam == NC_DISPLAYCHANGED)
        ApplyImages();
}

/*
 * Builds the options page of a docked form and stores what the user changes on it. DoShowObject
 * picks the source: BuildDatabasePage reads the Optionen rows of one outline ID, and
 * BuildBuiltInPage reads a TRegistryData record checked against the placement settings file. Both
 * first call ClearPage, which stores pending edits and removes the old controls. Each row or entry
 * becomes a control on pnlSeite, with a label, an open button or a frame as it needs, and
 * FinishPage then sizes and scales the page. Database controls store on editingFinished, on a
 * memo's focus-out through the event filter, or on a click, and the ShownText property marks what
 * is still unstored. Built-in controls pass their changes on only through each entry's
 * NotifyEvent.
 */
#include "shell/KeloOptionen.h"

#include "shell/PraxisserverWahl.h"

#include "billing/rules/Bankverbindung.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/AnzeigeEinstellungen.h"
#include "core/ComponentNames.h"
#include "core/DatabaseError.h"
#include "core/Field.h"
#include "core/KeloCurrency.h"
#include "core/KeloMessages.h"
#include "core/KeloOptions.h"
#include "core/KeloWindowMessages.h"
#include "core/MessageDialog.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"
#include "framework/ComponentTexts.h"
#include "framework/KeloFormScaling.h"
#include "framework/OptionControls.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtMath>

#include <optional>

namespace {

// Design size of the page in unscaled pixels: FinishPage never gives the page less room than this,
// and SetAutoAlign scales the page from it.
constexpr int PageWidth = 370;
constexpr int PageHeight = 312;
// A pick-list entry is a text field elsewhere; longer lines would not fit there.
constexpr int PickListLineLength = 255;

// What a control of a database page stands for.
const char *const OptionKind = "kelo_option_kind";
// The row's Format column: StoreEdit checks "Integer" and "Float" texts against it, and any other
// format is stored unchecked.
const char *const OptionFormat = "kelo_option_format";
// The row's raw Min and Max field values: Bound turns an invalid or null value into "no bound", so
// a row may limit one side only.
const char *const OptionMin = "kelo_option_min";
const char *const OptionMax = "kelo_option_max";
// The text the control showed after it was last read or stored: a control
// whose text still equals it holds nothing unstored.
const char *const ShownText = "kelo_shown_text";
// The path read from a TFileName option, kept before DisplayFileName replaces the edit's text with
// its display form.
const char *const StoredPath = "kelo_stored_path";

// A function-local static, so the chooser exists on first use whatever the order of static
// initialization; it stays empty until SetFileChooser fills it, and while empty ChooseFile opens
// the standard dialog.
TfmKeloOptionen::TFileChooser &FileChooserRef()
{
    static TfmKeloOptionen::TFileChooser Chooser;
    return Chooser;
}

// Same as the file chooser: empty until SetFolderChooser, and while empty ChooseFolder opens the
// standard folder dialog.
TfmKeloOptionen::TFolderChooser &FolderChooserRef()
{
    static TfmKeloOptionen::TFolderChooser Chooser;
    return Chooser;
}

// Every control of the page uses 8-point Tahoma; labels and frames ask for the bold variant.
QFont PageFont(bool Bold = false)
{
    QFont Font(QStringLiteral("Tahoma"), 8);
    Font.setBold(Bold);
    return Font;
}

// The text is trimmed first, so " 12 " gives 12, while "12a", an empty text or a number outside
// the int range gives nullopt, because toInt reports failure for each of them.
std::optional<int> WholeNumber(const QString &Text)
{
    bool Ok = false;
    const int Number = Text.trimmed().toInt(&Ok);
    return Ok ? std::optional<int>(Number) : std::nullopt;
}

// A row whose Min or Max field is missing or null sets no limit on that side; any other value is
// read with toInt, so "5" gives 5.
std::optional<int> Bound(const QVariant &Value)
{
    if (!Value.isValid() || Value.isNull())
        return std::nullopt;
    return Value.toInt();
}

// The templates folder of a file option: the language's, then the program's.
QString ResolveTemplate(const QString &Text, const QString &LanguagePath)
{
    // Only the file name is looked up, so "C:/alt/Brief.doc" is searched as "Brief.doc"; a path
    // that ends in a slash has no name and finds nothing.
    const QString Name = QFileInfo(Text).fileName();
    if (Name.isEmpty())
        return QString();
    // The language folder is tried first and is skipped when the language path is empty; that path
    // is joined without a separator, so it has to end in one, e.g. ".../de/" gives
    // ".../de/Templates/Brief.doc".
    const QStringList Folders{LanguagePath.isEmpty() ? QString() : LanguagePath + QStringLiteral("Templates/"),
                              QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Templates/"))};
    for (const QString &Folder : Folders)
        if (!Folder.isEmpty() && QFileInfo(Folder + Name).isFile())
            return Folder + Name;
    // Neither templates folder holds the file.
    return QString();
}

// The stored check state: 0 unchecked, 1 checked, 2 grayed (Qt counts 0, 2, 1).
int CheckStateValue(Qt::CheckState State)
{
    switch (State) {
    case Qt::Unchecked: return 0;
    case Qt::PartiallyChecked: return 2;
    case Qt::Checked: return 1;
    }
    // The three enum values all return above; this only covers a value outside the enum.
    return 0;
}

// Empty when no data module exists, and then ResolveTemplate and DisplayFileName skip the
// language's templates folder.
QString LanguagePath()
{
    TADODatenModule *Daten = ADODatenModule();
    return Daten ? Daten->GetLanguagePath() : QString();
}

} // namespace

// The form starts at design size, with one page widget filling it without margins; the widget's
// design size is registered for scaling before FinishCreation runs.
TfmKeloOptionen::TfmKeloOptionen(QWidget *Owner, THostPageControl *DockHost, QWidget *ControlPanel)
    : TDockForm(Owner, QStringLiteral("Optionen"), DockHost, ControlPanel)
{
    setObjectName(QStringLiteral("fmKeloOptionen"));
    setProperty("HelpContext", 127);
    setFont(PageFont());
    resize(PageWidth, PageHeight);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    pnlSeite = new QWidget(this);
    pnlSeite->setObjectName(QStringLiteral("pnlSeite"));
    pnlSeite->resize(PageWidth, PageHeight);
    Layout->addWidget(pnlSeite);
    SetAutoAlign(PageWidth, PageHeight, pnlSeite, true, true);
    FinishCreation();
    // Runs last because FitPageRoom sets pnlSeite's minimum size, so the page widget must exist by
    // then.
    ApplyDisplaySize();
}

void TfmKeloOptionen::ApplyDisplaySize()
{
    // The walk gives the form the magnification as its minimum scale: the
    // page's design positions, sizes and 8-point font are scaled by it, so
    // at "Groß" a page is as large as the outline and the bar beside it.
    if (TBilderModule *Bilder = BilderModule())
        Bilder->SetComponents(this, 8);
    // Follows the walk because it reads the minimum scale that the walk has just set.
    FitPageRoom();
}

// Only the display-size notification rescales the page; every other notification is ignored here.
void TfmKeloOptionen::DoNotify(TMessage &Message)
{
    if (MessageKey(Message.WParam) == MK_NONE && Message.LParam == NC_DISPLAYCHANGED)
        ApplyDisplaySize();
}

TfmKeloOptionen::~TfmKeloOptionen() = default;

// The chooser is shared by every options form in the process; passing an empty function brings the
// file dialog back.
void TfmKeloOptionen::SetFileChooser(TFileChooser Chooser)
{
    FileChooserRef() = std::move(Chooser);
}

// An empty result means the choice was cancelled, and every caller returns without a change in
// that case. The current path is passed as the dialog's start directory.
QString TfmKeloOptionen::ChooseFile(QWidget *Parent, const QString &Caption, const QString &Filter,
                                    const QString &Current)
{
    if (FileChooserRef())
        return FileChooserRef()(Parent, Caption, Filter, Current);
    return QFileDialog::getOpenFileName(Parent, Caption, Current, Filter);
}

void TfmKeloOptionen::SetFolderChooser(TFolderChooser Chooser)
{
    FolderChooserRef() = std::move(Chooser);
}

// Like ChooseFile: an empty result means cancelled, and the current text is where the dialog
// starts.
QString TfmKeloOptionen::ChooseFolder(QWidget *Parent, const QString &Caption, const QString &Current)
{
    if (FolderChooserRef())
        return FolderChooserRef()(Parent, Caption, Current);
    return QFileDialog::getExistingDirectory(Parent, Caption, Current);
}

// An empty path, or one that exists as a file, is shown as it is. For a missing file only the name
// is shown, unless it is a ".doc" found in the language's templates folder, which is shown with
// that full path. E.g. a missing "D:/alt/Rechnung.doc" shows ".../de/Templates/Rechnung.doc" if
// that file exists, while a missing "x.odt" shows "x.odt".
QString TfmKeloOptionen::DisplayFileName(const QString &Path, const QString &LanguagePath)
{
    if (Path.isEmpty() || QFileInfo(Path).isFile())
        return Path;
    const QString Name = QFileInfo(Path).fileName();
    if (Name.endsWith(QLatin1String(".doc"), Qt::CaseInsensitive) && !LanguagePath.isEmpty()) {
        const QString Template = LanguagePath + QStringLiteral("Templates/") + Name;
        if (QFileInfo(Template).isFile())
            return Template;
    }
    return Name;
}

// Finds the button by AddOpenButton's naming rule, "btn" plus the control's name; returns null for
// a null control or when no such button exists.
QPushButton *TfmKeloOptionen::OpenButton(const QWidget *Control) const
{
    return Control ? pnlSeite->findChild<QPushButton *>(QStringLiteral("btn") + Control->objectName(),
                                                         Qt::FindDirectChildrenOnly)
                   : nullptr;
}

// For MK_OPTIONSSEITE the LParam is the outline ID; for MK_EINSTELLUNGSSEITE it is a pointer to a
// registry record, and a null pointer is ignored.
void TfmKeloOptionen::DoShowObject(TMessage &Message)
{
    const int Key = MessageKey(Message.WParam);
    if (Key == MK_OPTIONSSEITE)
        BuildDatabasePage(static_cast<int>(Message.LParam));
    else if (Key == MK_EINSTELLUNGSSEITE && Message.LParam)
        BuildBuiltInPage(*ParamRecord<TRegistryData>(Message.LParam));
}

void TfmKeloOptionen::closeEvent(QCloseEvent *Event)
{
    // Pending edits are stored before the base class decides on the close, and the page is cleared
    // only when the close was accepted, so a refused close keeps the controls and their text.
    StorePending();
    TDockForm::closeEvent(Event);
    if (Event->isAccepted())
        ClearPage();
}

void TfmKeloOptionen::ClearPage()
{
    // The controls are about to go, so whatever they still hold is stored first.
    StorePending();
    for (QWidget *Control : pnlSeite->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        Control->hide();
        Control->deleteLater();
        // Deletion waits for the event loop, but taking the parent away at once removes the
        // control from pnlSeite's children, so the next page's findChild and findChildren calls,
        // such as AddFrame's lookup by name, see only new controls.
        Control->setParent(nullptr);
    }
}

template <typename T>
T *TfmKeloOptionen::CreateControl(const QString &Name, int Tag, const QString &Hint, int Left, int Top, int Width,
                                  int Height)
{
    // The Tag holds the row's OptionsID, which the store handlers read back as the option key;
    // built-in pages pass 0. The geometry is in design pixels and is scaled later by FinishPage's
    // walk.
    auto *Control = new T(pnlSeite);
    Control->setProperty("Tag", Tag);
    Control->setObjectName(Name);
    if (!Hint.isEmpty())
        Control->setToolTip(Hint);
    Control->setGeometry(Left, Top, Width, Height);
    Control->setFont(PageFont());
    Control->setVisible(true);
    return Control;
}

QLabel *TfmKeloOptionen::AddLabel(QWidget *Control, const QString &Text)
{
    // The label is named "la" plus the control's name, which OptionCaption relies on, and sits 15
    // pixels above the control; as the buddy, its mnemonic moves the focus to the control.
    auto *Label = new QLabel(Text, pnlSeite);
    Label->setObjectName(QStringLiteral("la") + Control->objectName());
    Label->setFont(PageFont(true));
    Label->move(Control->x(), Control->y() - 15);
    Label->adjustSize();
    SetAutoSized(Label);
    Label->setBuddy(Control);
    Label->setVisible(true);
    return Label;
}

void TfmKeloOptionen::AddCurrencyFormatPreview(QLineEdit *Edit)
{
    // Shows the format applied to 1234.5 and to -0.5 below the edit and updates on every
    // keystroke; an invalid format turns the text red and puts the error in the tooltip.
    auto *Preview = new QLabel(pnlSeite);
    Preview->setObjectName(QStringLiteral("laWaehrungsformatBeispiel"));
    Preview->setFont(PageFont());
    // The width reaches to 9 pixels before the page's 370-pixel design edge.
    Preview->setGeometry(Edit->x(), Edit->y() + Edit->height() + 4, 370 - 9 - Edit->x(), 17);
    const auto Show = [Preview](const QString &Format) {
        const QString Error = KeloCurrency::FormatError(Format);
        if (!Error.isEmpty()) {
            Preview->setStyleSheet(QStringLiteral("color: #b00000"));
            Preview->setText(QStringLiteral("Kein g\u00FCltiges Format"));
            Preview->setToolTip(Error);
            return;
        }
        // An empty format stands for the delivered one, as everywhere amounts are written.
        const QString Shown = Format.isEmpty() ? KeloCurrency::DefaultCurrencyFormat() : Format;
        const QString Currency = AnzeigeEinstellungen().Waehrung;
        Preview->setStyleSheet(QString());
        Preview->setText(QStringLiteral("Beispiel: %1; %2")
                             .arg(KeloCurrency::MoneyText(1234.5, Shown, Currency),
                                  KeloCurrency::MoneyText(-0.5, Shown, Currency)));
        Preview->setToolTip(QString());
    };
    Show(Edit->text());
    // With Preview as the context object, the connection ends when the preview is deleted together
    // with the page.
    connect(Edit, &QLineEdit::textChanged, Preview, Show);
    Preview->setVisible(true);
}

QPushButton *TfmKeloOptionen::AddOpenButton(QWidget *Control, const std::function<void()> &OnClick)
{
    // Placed right-aligned under the control, 9 pixels below it, and named "btn" plus the
    // control's name so that OpenButton can find it; it copies the control's Tag.
    auto *Button = new QPushButton(LoadResourceText(70), pnlSeite);
    Button->setObjectName(QStringLiteral("btn") + Control->objectName());
    Button->setGeometry(Control->x() + Control->width() - 75, Control->y() + Control->height() + 9, 75, 21);
    Button->setFont(PageFont());
    Button->setProperty("Tag", Control->property("Tag"));
    connect(Button, &QPushButton::clicked, this, OnClick);
    Button->setVisible(true);
    return Button;
}

QGroupBox *TfmKeloOptionen::AddFrame(QWidget *Button, const QString &Caption)
{
    // There is one frame per caption, so radio buttons of a page that share a caption share a
    // frame. The frame is only drawn around them: all buttons are children of pnlSeite, so Qt's
    // auto-exclusivity makes every radio button on the page one group.
    const QString Name = QStringLiteral("rg") + ComponentTexts::ValidComponentName(Caption);
    const int Top = Button->y() - 20;
    const int Height = Button->height() + 30;
    auto *Frame = pnlSeite->findChild<QGroupBox *>(Name, Qt::FindDirectChildrenOnly);
    if (!Frame) {
        Frame = new QGroupBox(Caption, pnlSeite);
        Frame->setObjectName(Name);
        Frame->setFont(PageFont(true));
        // The first button sets the frame's left and width: a button at (20,100) that is 150×17
        // gives a frame at (10,80) that is 170×47.
        Frame->setGeometry(Button->x() - 10, Top, Button->width() + 20, Height);
        // Lowered so that the frame is drawn behind the buttons, which raise themselves after this
        // call.
        Frame->lower();
        Frame->setVisible(true);
        return Frame;
    }
    // The frame grows to cover every button of the set; its width stays.
    QRect Bounds = Frame->geometry();
    if (Top < Bounds.top())
        Bounds.setTop(Top);
    // Continuing the example, a second button at y 120 gives Top 100 and Height 47: 100+47-80 = 67
    // is more than 47, so the frame grows to 67 and ends at 147.
    if (Top + Height - Bounds.top() > Bounds.height())
        Bounds.setHeight(Top + Height - Bounds.top());
    Frame->setGeometry(Bounds);
    return Frame;
}

void TfmKeloOptionen::BuildDatabasePage(int ID)
{
    // Asking for the shown page again does nothing, so unstored text survives a repeated show.
    if (ID == FOptionsgliederungsID)
        return;
    ClearPage();
    FOptionsgliederungsID = ID;
    TADODatenModule *Daten = ADODatenModule();
    TdmKeloOptions *Options = dmKeloOptions();
    // Without a positive ID, a data module, the options module or a connection, the page stays
    // empty but still goes through FinishPage.
    if (ID > 0 && Daten && Options && Daten->ADOCKeloDaten().Connected()) {
        TADOQuery Rows(&Daten->ADOCKeloDaten());
        Rows.SetSQL(QStringLiteral(
            "SELECT * FROM Optionen WHERE Optionen.OptionsgliederungsID=:OptionsgliederungsID"));
        Rows.ParamByName("OptionsgliederungsID").SetValue(ID);
        try {
            // On a failed query the error is shown and an empty page is finished; the ID is
            // already recorded, so asking for the same ID again does not retry the query.
            Rows.Open();
        } catch (const EDatabaseError &Error) {
            MessageDialog(Error.message(), mtError, mbOK, 0);
            FinishPage();
            return;
        }
        const QString Language = Daten->GetLanguagePath();
        for (Rows.First(); !Rows.Eof(); Rows.Next()) {
            // A missing column reads as an empty text, or as 0 in Number below, instead of
            // failing.
            auto Text = [&](const char *Field) {
                TField *F = Rows.FindField(QString::fromLatin1(Field));
                return F ? F->AsString() : QString();
            };
            auto Number = [&](const char *Field) {
                TField *F = Rows.FindField(QString::fromLatin1(Field));
                return F ? F->AsInteger() : 0;
            };
            const QString Type = Text("Type");
            const int Tag = Number("OptionsID");
            // Made a valid component name; label, button and preview names derive from it, and
            // StoreEdit picks its special cases (IBAN, BIC, Waehrungsformat, Rhythmus ...) by it.
            const QString Name = ComponentTexts::ValidComponentName(Text("Name"));
            const QString Hint = Text("Hinweis");
            const QString Caption = Text("Bezeichnung");
            const int L = Number("Left"), T = Number("Top"), W = Number("Width"), H = Number("Height");
            QWidget *Control = nullptr;
            if (Type == QLatin1String("TCheckBox")) {
                auto *Box = CreateControl<QCheckBox>(Name, Tag, Hint, L, T, W, H);
                Box->setText(Caption);
                ReadOption(*Options, Box, Tag);
                // clicked fires on a user click, not on ReadOption's setting of the state, so
                // reading never writes the option back.
                connect(Box, &QCheckBox::clicked, this, [Box] {
                    // A grayed box that the user clicked is a plain yes or no from then on.
                    Box->setTristate(false);
                    if (TdmKeloOptions *O = dmKeloOptions())
                        O->SetOption(Box->property("Tag").toInt(), QString::number(CheckStateValue(Box->checkState())));
                });
                Control = Box;
            } else if (Type == QLatin1String("TEdit") || Type == QLatin1String("TFileName")) {
                auto *Edit = CreateControl<QLineEdit>(Name, Tag, Hint, L, T, W, H);
                ReadOption(*Options, Edit, Tag);
                Edit->setProperty(OptionKind, Type);
                Edit->setProperty(OptionFormat, Text("Format"));
                if (TField *F = Rows.FindField(QStringLiteral("Min")))
                    Edit->setProperty(OptionMin, F->Value());
                if (TField *F = Rows.FindField(QStringLiteral("Max")))
                    Edit->setProperty(OptionMax, F->Value());
                if (Type == QLatin1String("TFileName")) {
                    // Kept before the text is replaced by its display form.
                    Edit->setProperty(StoredPath, Edit->text());
                    Edit->setText(DisplayFileName(Edit->text(), Language));
                }
                // Taken after the display form is applied, so an edit that still shows it counts
                // as unchanged.
                Edit->setProperty(ShownText, Edit->text());
                // editingFinished comes on Enter or on focus loss, and StorePending also emits it
                // for edits whose text differs.
                connect(Edit, &QLineEdit::editingFinished, this, [this, Edit] { StoreEdit(Edit); });
                AddLabel(Edit, Caption);
                if (Name == QLatin1String("Waehrungsformat"))
                    AddCurrencyFormatPreview(Edit);
                if (Type == QLatin1String("TFileName"))
                    AddOpenButton(Edit, [this, Edit] { ChooseDocument(Edit); });
                Control = Edit;
            } else if (Type == QLatin1String("TMemo") || Type == QLatin1String("TPickList")) {
                auto *Memo = CreateControl<QPlainTextEdit>(Name, Tag, Hint, L, T, W, H);
                Memo->clear();
                ReadOption(*Options, Memo, Tag);
                Memo->setProperty(OptionKind, Type);
                Memo->setProperty(ShownText, Memo->toPlainText());
                // QPlainTextEdit has no editingFinished signal, so the form's event filter stores
                // the memo when it loses focus.
                Memo->installEventFilter(this);
                AddLabel(Memo, Caption);
                Control = Memo;
            } else if (Type == QLatin1String("TImage")) {
                auto *Picture = CreateControl<QLabel>(Name, Tag, Hint, L, T, W, H);
                Picture->setFrameShape(QFrame::StyledPanel);
                Picture->setAlignment(Qt::AlignCenter);
                Picture->setProperty(OptionKind, Type);
                QImage Image;
                // An option without a picture leaves the frame empty; a read picture is scaled
                // once, to the control's size at build time.
                Options->ReadOption(Image, Tag);
                if (!Image.isNull())
                    Picture->setPixmap(QPixmap::fromImage(
                        Image.scaled(Picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
                AddLabel(Picture, Caption);
                AddOpenButton(Picture, [this, Picture] { ChoosePicture(Picture); });
                Control = Picture;
            } else if (Type == QLatin1String("TRadioButton")) {
                auto *Button = CreateControl<QRadioButton>(Name, Tag, Hint, L, T, W, H);
                // The frame is made or grown before the button is raised above it.
                AddFrame(Button, QStringLiteral("Auswahl"));
                Button->setText(Caption);
                Button->raise();
                ReadOption(*Options, Button, Tag);
                // A click on any radio button writes the state of every radio button on the page.
                connect(Button, &QRadioButton::clicked, this, [this] { StoreRadioButtons(); });
                Control = Button;
            }
            Q_UNUSED(Control);
        }
    }
    FinishPage();
}

void TfmKeloOptionen::BuildBuiltInPage(const TRegistryData &Source)
{
    // Works on a copy of the record. Controls here get Tag 0 and write no option themselves: their
    // changes leave the page only through the entry's NotifyEvent. Exists is false when the key is
    // missing from the placement settings file, and then every control shows its entry's default.
    const TRegistryData Data = Source;
    if (Data.RegistryID == FOptionsgliederungsID)
        return;
    ClearPage();
    FOptionsgliederungsID = Data.RegistryID;
    TStdRegistry Registry(PlacementSettingsFile());
    const bool Exists = Registry.OpenKey(Data.Path, false);
    for (const TRegistryEntry &Entry : Data.Entries) {
        const QString Name = ComponentTexts::ValidComponentName(Entry.Name);
        if (Entry.FieldType == QLatin1String("TCheckBox")) {
            auto *Box = CreateControl<QCheckBox>(Name, 0, QString(), Entry.Left, Entry.Top, Entry.Width, Entry.Height);
            // With no key the box is checked whatever the entry says; with a key but no value, an
            // entry value of "0" means unchecked and any other value means checked.
            Box->setChecked(Exists ? Registry.ReadBoolDef(Entry.Key, Entry.Value != QLatin1String("0")) : true);
            Box->setText(Entry.Name);
            if (Entry.NotifyEvent)
                connect(Box, &QCheckBox::clicked, this, [Box, Notify = Entry.NotifyEvent] { Notify(Box); });
        } else if (Entry.FieldType == QLatin1String("TFileName")) {
            auto *Edit = CreateControl<QLineEdit>(Name, 0, QString(), Entry.Left, Entry.Top, Entry.Width, Entry.Height);
            QString Text = Entry.Value;
            if (Exists) {
                Text = Registry.ReadStringDef(Entry.Key, Entry.Value);
                if (!QFileInfo(Text).isFile())
                    Text = Entry.Key;
            }
            // Shown with native separators; the open button turns the text back into '/' form for
            // the dialog.
            Edit->setText(QDir::toNativeSeparators(Text));
            Edit->setProperty(OptionKind, Entry.FieldType);
            Edit->setProperty(ShownText, Edit->text());
            if (Entry.NotifyEvent)
                connect(Edit, &QLineEdit::editingFinished, this, [Edit, Notify = Entry.NotifyEvent] { Notify(Edit); });
            // A cancelled choice keeps the text and skips the notification.
            AddOpenButton(Edit, [this, Edit, Notify = Entry.NotifyEvent] {
                const QString Current = Edit->text().isEmpty() ? QString() : QDir::fromNativeSeparators(Edit->text());
                const QString Chosen = ChooseFile(this, QStringLiteral("Datenbank w\u00E4hlen"),
                                                  QStringLiteral("Datenbanken (*.db)"), Current);
                if (Chosen.isEmpty())
                    return;
                Edit->setText(QDir::toNativeSeparators(Chosen));
                if (Notify)
                    Notify(Edit);
            });
            // The label is the key with a colon, which OptionCaption strips again.
            AddLabel(Edit, Entry.Key + QLatin1Char(':'));
        } else if (Entry.FieldType == QLatin1String("TEdit") || Entry.FieldType == QLatin1String("TFolderName")) {
            // A plain value or a folder: the label is the name, the stored
            // value is taken as it is (the page's store handler checks it).
            auto *Edit = CreateControl<QLineEdit>(Name, 0, QString(), Entry.Left, Entry.Top, Entry.Width, Entry.Height);
            QString Text = Exists ? Registry.ReadStringDef(Entry.Key, Entry.Value) : Entry.Value;
            if (Entry.FieldType == QLatin1String("TFolderName"))
                Text = QDir::toNativeSeparators(Text);
            Edit->setText(Text);
            Edit->setProperty(OptionKind, Entry.FieldType);
            Edit->setProperty(ShownText, Edit->text());
            if (Entry.NotifyEvent)
                connect(Edit, &QLineEdit::editingFinished, this, [Edit, Notify = Entry.NotifyEvent] { Notify(Edit); });
            if (Entry.FieldType == QLatin1String("TFolderName"))
                AddOpenButton(Edit, [this, Edit, Caption = Entry.Name, Notify = Entry.NotifyEvent] {
                    const QString Current = QDir::fromNativeSeparators(Edit->text().trimmed());
                    const QString Chosen = ChooseFolder(this, Caption, Current);
                    if (Chosen.isEmpty())
                        return;
                    Edit->setText(QDir::toNativeSeparators(Chosen));
                    if (Notify)
                        Notify(Edit);
                });
            AddLabel(Edit, Entry.Name + QLatin1Char(':'));
        } else if (Entry.FieldType == QLatin1String("TDatenquelle")) {
            // Local files or the practice server: a group of its own that
            // stores its choice only once the server has been looked at.
            auto *Wahl = CreateControl<TPraxisserverWahl>(Name, 0, QString(), Entry.Left, Entry.Top, Entry.Width,
                                                          Entry.Height);
            // Reads its state from the placement settings file itself; OnGespeichert forwards to
            // the entry's NotifyEvent once it has stored.
            Wahl->Laden(PlacementSettingsFile());
            Wahl->OnGespeichert = [Wahl, Notify = Entry.NotifyEvent] {
                if (Notify)
                    Notify(Wahl);
            };
        } else if (Entry.FieldType == QLatin1String("TRadioButton")) {
            auto *Button =
                CreateControl<QRadioButton>(Name, 0, QString(), Entry.Left, Entry.Top, Entry.Width, Entry.Height);
            AddFrame(Button, Entry.Key);
            Button->raise();
            // The entry value is "default,tag": with "1,3" the button is checked by default and
            // stands for 3, and with an existing key it is checked when the stored integer, read
            // with 3 as default, equals 3. With "0,2" the read default is 0, so only a stored 2
            // checks it; with no key the first number alone decides.
            const QStringList Numbers = Entry.Value.split(QLatin1Char(','));
            const bool CheckedByDefault = Numbers.value(0).trimmed().toInt() > 0;
            const int Tag = Numbers.value(1).trimmed().toInt();
            Button->setProperty("Tag", Tag);
            Button->setChecked(Exists ? Registry.ReadIntegerDef(Entry.Key, Tag * int(CheckedByDefault)) == Tag
                                      : CheckedByDefault);
            Button->setText(Entry.Name);
            if (Entry.NotifyEvent)
                connect(Button, &QRadioButton::clicked, this, [Button, Notify = Entry.NotifyEvent] { Notify(Button); });
        }
    }
    FinishPage();
}

void TfmKeloOptionen::FinishPage()
{
    // The rows may place a control below the design height (the third
    // reminder fee): the page's room reaches to its lowest control.
    QRect Extent(0, 0, PageWidth, PageHeight);
    for (const QWidget *Control : pnlSeite->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        Extent |= Control->geometry().adjusted(0, 0, 4, 4);
    // right() and bottom() are the last pixels, so a page with nothing beyond the design size gets
    // 369 × 311, and the example above gets 369 × 354.
    FDesignRoom = QSize(Extent.right(), Extent.bottom());
    SetAutoAlign(FDesignRoom.width(), FDesignRoom.height(), pnlSeite, true, true);
    if (TADODatenModule *Daten = ADODatenModule())
        SetComponents(*Daten, this);
    // Follows SetComponents and comes before the realignment, so the containers are aligned around
    // the page's new minimum size.
    FitPageRoom();
    RealignContainerControls();
}

void TfmKeloOptionen::FitPageRoom()
{
    // The controls stand where the page's rows put them, never scaled below
    // the form's minimum scale: the page asks for that much room, so the
    // dialog grows around it when the outline grows with the display size's
    // font, instead of squeezing the page and cutting its texts off.
    pnlSeite->setMinimumSize(qCeil(FDesignRoom.width() * MinimumScale()),
                             qCeil(FDesignRoom.height() * MinimumScale()));
    // The page control leaves the height to its pages; this one needs it all.
    if (auto *Host = qobject_cast<QTabWidget *>(DockHost()))
        Host->setMinimumHeight(Host->QTabWidget::minimumSizeHint().height());
}

bool TfmKeloOptionen::eventFilter(QObject *Watched, QEvent *Event)
{
    // Only a memo's focus loss stores anything here; every event is still passed on to the base
    // filter, so nothing is swallowed.
    if (Event->type() == QEvent::FocusOut)
        if (auto *Memo = qobject_cast<QPlainTextEdit *>(Watched))
            StoreMemo(Memo);
    return TDockForm::eventFilter(Watched, Event);
}

void TfmKeloOptionen::StorePending()
{
    // FStoring is set while StoreEdit runs, so a close or clear that comes while its message box
    // is open stores nothing twice.
    if (FStoring || !pnlSeite)
        return;
    for (QLineEdit *Edit : pnlSeite->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly))
        if (Edit->text() != Edit->property(ShownText).toString())
            emit Edit->editingFinished();
    // Memos go to StoreMemo unconditionally, since it compares with ShownText itself.
    for (QPlainTextEdit *Memo : pnlSeite->findChildren<QPlainTextEdit *>(QString(), Qt::FindDirectChildrenOnly))
        StoreMemo(Memo);
}

QString TfmKeloOptionen::OptionCaption(const QWidget *Control) const
{
    // E.g. a label "IBAN:" gives "IBAN"; a control without a label, or with an empty one, is named
    // by its object name.
    if (auto *Label = pnlSeite->findChild<QLabel *>(QStringLiteral("la") + Control->objectName(),
                                                    Qt::FindDirectChildrenOnly)) {
        QString Text = Label->text().trimmed();
        if (Text.endsWith(QLatin1Char(':')))
            Text.chop(1);
        if (!Text.isEmpty())
            return Text;
    }
    return Control->objectName();
}

void TfmKeloOptionen::Refuse(QWidget *Control, const QString &Message)
{
    // The stored value is shown again before the message, so that the focus
    // change of the message box finds nothing left to store.
    if (auto *Edit = qobject_cast<QLineEdit *>(Control))
        Edit->setText(Edit->property(ShownText).toString());
    // Every refusal reads „caption“: message.
    MessageDialog(QStringLiteral("\u201E%1\u201C: %2").arg(OptionCaption(Control), Message), mtError, mbOK, 0);
}

void TfmKeloOptionen::StoreEdit(QLineEdit *Edit)
{
    TdmKeloOptions *Options = dmKeloOptions();
    const QString Text = Edit->text();
    // Nothing is stored when the text is unchanged, when no options module exists, or while
    // another store is running.
    if (!Options || FStoring || Text == Edit->property(ShownText).toString())
        return;
    FStoring = true;
    // The scope guard clears FStoring on every return below, including each refusal.
    const auto Done = qScopeGuard([this] { FStoring = false; });
    const int Tag = Edit->property("Tag").toInt();
    const QString Format = Edit->property(OptionFormat).toString();
    if (Format == QLatin1String("Integer")) {
        const std::optional<int> Min = Bound(Edit->property(OptionMin));
        const std::optional<int> Max = Bound(Edit->property(OptionMax));
        const std::optional<int> Number = WholeNumber(Text);
        // E.g. with Min 1 and Max 12, "13" is refused with "eine ganze Zahl von 1 bis 12". An
        // empty text fails WholeNumber and is refused, whereas the float check below lets an empty
        // text through.
        if (!Number || (Min && *Number < *Min) || (Max && *Number > *Max)) {
            QString Range;
            if (Min && Max)
                Range = QStringLiteral("eine ganze Zahl von %1 bis %2").arg(*Min).arg(*Max);
            else if (Min)
                Range = QStringLiteral("eine ganze Zahl ab %1").arg(*Min);
            else if (Max)
                Range = QStringLiteral("eine ganze Zahl bis %1").arg(*Max);
            else
                Range = QStringLiteral("eine ganze Zahl");
            Refuse(Edit, QStringLiteral("\u201E%1\u201C ist nicht zul\u00E4ssig. Bitte geben Sie %2 ein; der "
                                        "gespeicherte Wert bleibt.")
                             .arg(Text.trimmed(), Range));
            return;
        }
    } else if (Format == QLatin1String("Float") && !Text.trimmed().isEmpty()) {
        double Amount = 0;
        // The refusal shows 5 written in the currency number format, as an example input.
        if (!KeloCurrency::TryParseNumber(Text, Amount)) {
            Refuse(Edit, QStringLiteral("\u201E%1\u201C ist kein Betrag. Bitte geben Sie eine Zahl ein, z. B. %2; "
                                        "der gespeicherte Wert bleibt.")
                             .arg(Text.trimmed(),
                                  KeloCurrency::FormatNumber(AnzeigeEinstellungen().Waehrungsformat, 5)));
            return;
        }
    }
    if (Edit->objectName() == QLatin1String("Waehrungsformat")) {
        // The same check as the preview's, so red preview text and a refusal always agree.
        const QString Error = KeloCurrency::FormatError(Text);
        if (!Error.isEmpty()) {
            Refuse(Edit, QStringLiteral("\u201E%1\u201C ist kein W\u00E4hrungsformat. %2 Das gespeicherte Format bleibt.")
                             .arg(Text, Error));
            return;
        }
    }
    QString Value = Text;
    // --- bank details of the practice -------------------------------------------------------
    // The payment code and the letter footer print them from here: a typing
    // error would reach every invoice, so they are checked as they are entered.
    if (Edit->objectName() == QLatin1String("IBAN") || Edit->objectName() == QLatin1String("BIC")) {
        const bool IstIban = Edit->objectName() == QLatin1String("IBAN");
        const QString Fehler = IstIban ? Bankverbindung::IbanFehler(Text) : Bankverbindung::BicFehler(Text);
        if (!Fehler.isEmpty()) {
            Refuse(Edit, QStringLiteral("\u201E%1\u201C ist keine g\u00FCltige %2. %3 Die gespeicherte %2 bleibt.")
                             .arg(Text.trimmed(), IstIban ? QStringLiteral("IBAN") : QStringLiteral("BIC"), Fehler));
            return;
        }
        // Stored in the form the Bankverbindung helpers return, not as typed; the edit then shows
        // what the store returned.
        if (IstIban)
            Value = Bankverbindung::IbanLesbar(Text);
        else
            Value = Bankverbindung::Bic(Text);
    }
    // --- end of the bank details ------------------------------------------------------------
    if (Edit->property(OptionKind).toString() == QLatin1String("TFileName") && !Text.trimmed().isEmpty()) {
        // Separators go back to '/'. A path to an existing file is stored as is; a missing file is
        // accepted only as a bare name found in a templates folder, and then the bare name is
        // stored. E.g. a missing "Brief.doc" found in Templates is stored as "Brief.doc", while a
        // missing "C:/x/Brief.doc" is refused even when the template exists.
        QString Path = QDir::fromNativeSeparators(Text.trimmed());
        if (!QFileInfo(Path).isFile()) {
            const QString Template = ResolveTemplate(Path, LanguagePath());
            if (Template.isEmpty() || QFileInfo(Path).fileName() != Path) {
                Refuse(Edit, QStringLiteral("Die Datei \u201E%1\u201C gibt es nicht; der gespeicherte Wert bleibt.")
                                 .arg(QDir::toNativeSeparators(Path)));
                return;
            }
        }
        Value = Path;
    }
    QString Result;
    try {
        // Result receives the text that was stored, which is then shown; on a database error the
        // shown value returns and the message names the option.
        Options->SetOption(Tag, Value, Result);
    } catch (const EDatabaseError &Error) {
        Refuse(Edit, Error.message());
        return;
    }
    Edit->setText(Edit->property(OptionKind).toString() == QLatin1String("TFileName")
                      ? DisplayFileName(Result, LanguagePath())
                      : Result);
    // From here on the edit counts as stored, so StorePending skips it.
    Edit->setProperty(ShownText, Edit->text());
    const QString Name = Edit->objectName();
    // These four options feed the display settings: they are read again and a broadcast tells
    // other forms, with NC_GRIDROWSCHANGED for the grid options and NC_CURRENCYCHANGED for the
    // currency options.
    if (Name == QLatin1String("Rhythmus") || Name == QLatin1String("Tagesanfang") ||
        Name == QLatin1String("Waehrung") || Name == QLatin1String("Waehrungsformat")) {
        if (TADODatenModule *Daten = ADODatenModule())
            LeseAnzeigeEinstellungen(*Options, *Daten);
        const bool Grid = Name == QLatin1String("Rhythmus") || Name == QLatin1String("Tagesanfang");
        BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY),
                         Grid ? NC_GRIDROWSCHANGED : NC_CURRENCYCHANGED, false);
    }
}

void TfmKeloOptionen::StoreMemo(QPlainTextEdit *Memo)
{
    TdmKeloOptions *Options = dmKeloOptions();
    // Unlike StoreEdit this has no FStoring guard; the comparison with ShownText alone keeps it
    // from storing the same text twice.
    if (!Options || Memo->toPlainText() == Memo->property(ShownText).toString())
        return;
    // Stored as a list of lines, split at '\n'.
    QStringList Lines = Memo->toPlainText().split(QLatin1Char('\n'));
    if (Memo->property(OptionKind).toString() == QLatin1String("TPickList")) {
        for (QString &Line : Lines)
            Line.truncate(PickListLineLength);
        // The memo shows what was stored.
        const QString Stored = Lines.join(QLatin1Char('\n'));
        if (Stored != Memo->toPlainText()) {
            // The blocker keeps textChanged listeners from seeing the shortened text as a new
            // edit.
            const QSignalBlocker Blocker(Memo);
            Memo->setPlainText(Stored);
        }
    }
    try {
        Options->SetOption(Memo->property("Tag").toInt(), Lines);
    } catch (const EDatabaseError &Error) {
        MessageDialog(QStringLiteral("\u201E%1\u201C: %2").arg(OptionCaption(Memo), Error.message()), mtError, mbOK, 0);
        // ShownText stays as before, so the next focus loss tries to store again.
        return;
    }
    Memo->setProperty(ShownText, Memo->toPlainText());
}

void TfmKeloOptionen::StoreRadioButtons()
{
    TdmKeloOptions *Options = dmKeloOptions();
    if (!Options)
        return;
    // Every radio button of the page is written by its Tag, "1" for the checked one and "0" for
    // the rest, not only the clicked one.
    for (QRadioButton *Button : pnlSeite->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly))
        Options->SetOption(Button->property("Tag").toInt(),
                           Button->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TfmKeloOptionen::ChooseDocument(QLineEdit *Edit)
{
    // The dialog starts at the current text in '/' form, or at no folder when the edit is empty.
    QString Current = Edit->text().isEmpty() ? QString() : QDir::fromNativeSeparators(Edit->text());
    const QString Chosen = ChooseFile(this, QStringLiteral("Vorlage w\u00E4hlen"),
                                      QStringLiteral("Word-Dateien (*.doc *.DOC *.docx *.odt)"), Current);
    if (Chosen.isEmpty())
        return;
    Edit->setText(QDir::toNativeSeparators(Chosen));
    // StoreEdit checks that the file exists and shows the stored value in its display form.
    StoreEdit(Edit);
}

void TfmKeloOptionen::ChoosePicture(QLabel *Picture)
{
    TdmKeloOptions *Options = dmKeloOptions();
    // The dialog always starts at no folder; the option stores the chosen path, not the picture's
    // data.
    const QString Chosen =
        ChooseFile(this, QStringLiteral("Bild w\u00E4hlen"),
                   QStringLiteral("Bilddateien (*.bmp *.dib *.jpg *.jpeg *.jpe *.jfif *.png *.BMP *.JPG *.PNG)"),
                   QString());
    // The dialog opens even without an options module, but nothing is shown or stored in that
    // case.
    if (Chosen.isEmpty() || !Options)
        return;
    // A file that cannot be shown leaves the picture empty; the path is kept
    // all the same, the printout may still read it.
    const QImage Image(Chosen);
    if (Image.isNull())
        Picture->clear();
    else
        Picture->setPixmap(
            QPixmap::fromImage(Image.scaled(Picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    try {
        Options->SetOption(Picture->property("Tag").toInt(), Chosen);
    } catch (const EDatabaseError &Error) {
        // A database error is only reported; the picture keeps showing the new image.
        MessageDialog(QStringLiteral("\u201E%1\u201C: %2").arg(OptionCaption(Picture), Error.message()), mtError,
                      mbOK, 0);
    }
}

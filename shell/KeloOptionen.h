#pragma once

#include "framework/KeloForms.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QVector>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// One control of a built-in settings page (a page whose values live in the
// settings store rather than in the practice database).
struct TRegistryEntry
{
    QString FieldType;  // "TCheckBox", "TFileName", "TRadioButton", "TEdit" or "TFolderName"
    QString Name;       // base of the control's name and its caption (an edit's label)
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::function<void(QWidget *Sender)> NotifyEvent;  // runs when the control changes
    QString Key;        // value name in the settings section; a radio button's frame caption
    QString Value;      // default; radio buttons: "checked by default (1/0), tag"
};

// A built-in settings page: its outline key, its settings section, its controls.
struct TRegistryData
{
    int RegistryID = 0;
    QString Path;
    QVector<TRegistryEntry> Entries;
};

// The page window of the options dialog: it builds the controls of one page
// at run time, from the Optionen rows of a database page (key 15 of a shown
// object) or from the description of a built-in page (key 16), and stores
// every change the moment it is made. A value that cannot be stored (a number
// outside its bounds, a money text that is no number, a file that does not
// exist) is refused with a message naming the option, and the control shows
// the stored value again.
//
//   auto *Seite = new TfmKeloOptionen(this, pgcOptionen, pnlOptionen);
//   WindowMessage(WM_HOSTMESSAGE, MakeWParam(MK_OPTIONSSEITE, MA_SHOW), 21);
class TfmKeloOptionen : public TDockForm
{
    Q_OBJECT
public:
    TfmKeloOptionen(QWidget *Owner, THostPageControl *DockHost, QWidget *ControlPanel);
    ~TfmKeloOptionen() override;

    // The key of the page shown: an OptionsgliederungsID or a built-in page's
    // RegistryID; 0 before the first page.
    int OptionsgliederungsID() const { return FOptionsgliederungsID; }
    QWidget *PagePanel() const { return pnlSeite; }

    // Stores what an edit or memo still holds unstored (the focus may never
    // leave it when the dialog closes or the page changes).
    void StorePending();

    // How a file is chosen: parent, caption, filter (Qt form), current path;
    // the chosen path or empty. QFileDialog unless replaced (tests).
    using TFileChooser =
        std::function<QString(QWidget *Parent, const QString &Caption, const QString &Filter, const QString &Current)>;
    static void SetFileChooser(TFileChooser Chooser);
    static QString ChooseFile(QWidget *Parent, const QString &Caption, const QString &Filter, const QString &Current);

    // How a folder is chosen: parent, caption, current folder; the chosen
    // folder or empty. QFileDialog unless replaced (tests).
    using TFolderChooser = std::function<QString(QWidget *Parent, const QString &Caption, const QString &Current)>;
    static void SetFolderChooser(TFolderChooser Chooser);
    static QString ChooseFolder(QWidget *Parent, const QString &Caption, const QString &Current);

    // A stored file option shown as the user can use it: P when that file
    // exists; for a ".doc" name the copy in the language's "Templates"
    // folder when there is one; else only the file name.
    static QString DisplayFileName(const QString &Path, const QString &LanguagePath);

    // The "Öffnen" button that belongs to a control of the page.
    QPushButton *OpenButton(const QWidget *Control) const;

    // Refuses what a control of the page holds: the control shows the stored
    // value again, then a message names the option ("„Caption“: Message").
    void Refuse(QWidget *Control, const QString &Message);

protected:
    void DoShowObject(TMessage &Message) override;
    // A new display size: the page takes its font and its scale.
    void DoNotify(TMessage &Message) override;
    void closeEvent(QCloseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void ApplyDisplaySize();
    // The page's minimum size: its design room at the form's minimum scale.
    void FitPageRoom();
    void ClearPage();
    void BuildDatabasePage(int ID);
    void BuildBuiltInPage(const TRegistryData &Data);
    void FinishPage();
    template <typename T>
    T *CreateControl(const QString &Name, int Tag, const QString &Hint, int Left, int Top, int Width, int Height);
    QLabel *AddLabel(QWidget *Control, const QString &Text);
    QPushButton *AddOpenButton(QWidget *Control, const std::function<void()> &OnClick);
    QGroupBox *AddFrame(QWidget *Button, const QString &Caption);

    // Store handlers of database pages.
    void StoreEdit(QLineEdit *Edit);
    void StoreMemo(QPlainTextEdit *Memo);
    void StoreRadioButtons();
    void ChooseDocument(QLineEdit *Edit);
    void ChoosePicture(QLabel *Picture);
    // The option's caption for messages: its label without the colon, else its name.
    QString OptionCaption(const QWidget *Control) const;

    // The currency format ("Waehrungsformat"): an example below the edit,
    // renewed as the user types, and the format language's check before
    // the format is stored.
    void AddCurrencyFormatPreview(QLineEdit *Edit);

    int FOptionsgliederungsID = 0;
    QWidget *pnlSeite = nullptr;
    // Reaches down to the page's lowest control at the design size.
    QSize FDesignRoom{370, 312};
    bool FStoring = false;
};

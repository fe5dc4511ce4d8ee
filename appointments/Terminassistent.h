#pragma once

#include "core/KeloMessages.h"
#include "framework/KeloForms.h"
#include "framework/KeloModal.h"

#include <QDate>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class TKeloDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class TTerminAbfragen;

// What the assistant shows: one appointment, the appointments of one
// patient, or the appointments that cover one day.
enum TTerminassistentStates { vsTaInvalid, vsEinzelterminID, vsPatientenID, vsDate };

// The editor of appointments: begin and end, colour, the four purpose
// flags, the participant and the note. Every stored change is broadcast to
// the other windows (0x1230 changed, 0x1220 inserted, 0x1210 deleted).
class TfmTerminassistent : public TDockForm
{
    Q_OBJECT
public:
    explicit TfmTerminassistent(QWidget *Owner = nullptr, const QString &DesignCaption = QStringLiteral("Terminassistent"));
    ~TfmTerminassistent() override;

    TTerminassistentStates View() const { return FView; }
    void SetView(TTerminassistentStates Value);

    // Stores a pending edit. False (after the message) when it is refused;
    // the edit then stays pending.
    bool Post();
    // Drops a pending edit and shows the stored row again.
    void Cancel();
    bool Editing() const { return FEditing; }
    // A new appointment (in the views that list several).
    void Insert();
    // Deletes the current appointment after asking.
    void Delete();
    void Navigate(int Step); // -2 first, -1 prior, 1 next, 2 last

    // The refusal text for the current controls, empty when they may be stored.
    QString Pruefen() const;

    // The current row as shown (what Post would store), and the stored rows.
    const TEinzelterminData *Current() const;
    int RowCount() const { return int(FRows.size()); }
    int Param() const { return FParam; }
    const TEinzelterminData &LastData() const { return FEinzelterminData; }

    // The times the begin list offers, and the end list for the begin time shown.
    QStringList BeginTimes() const;
    QStringList EndTimes() const;

    // Opens the patient chooser; how it answers can be replaced (tests).
    // Returns true with OK; PatientenID is in and out.
    std::function<bool(QWidget *Owner, int &PatientenID)> ChoosePatient;
    // Opens the colour dialog; returns false when cancelled.
    std::function<bool(QWidget *Owner, int &Farbe)> ChooseColour;

    // Controls, named as the language database knows them.
    QWidget *pnlEinzeltermin = nullptr;
    TKeloDateEdit *Einzelterminbeginndatum = nullptr;
    QComboBox *Einzelterminbeginnuhrzeit = nullptr;
    TKeloDateEdit *Einzelterminenddatum = nullptr;
    QComboBox *Einzelterminenduhrzeit = nullptr;
    QLabel *laEinzelterminfarbe = nullptr;
    QFrame *shpEinzelterminfarbe = nullptr;
    QCheckBox *cbDiagnose = nullptr;
    QCheckBox *cbTherapie = nullptr;
    QCheckBox *cbRechnung = nullptr;
    QCheckBox *cbSonstiges = nullptr;
    QLineEdit *Teilnehmer = nullptr;
    QToolButton *sbtnTeilnehmerladen = nullptr;
    QToolButton *sbtnTeilnehmerloeschen = nullptr;
    QPlainTextEdit *Notiz = nullptr;
    QToolBar *hcbEinzeltermine = nullptr;
    // The navigator buttons; as wide as the buttons it shows.
    QToolBar *pnlNavigator = nullptr;
    QLabel *laAnzahl = nullptr;
    QLabel *laStatus = nullptr;
    QAction *actErster = nullptr, *actVorheriger = nullptr, *actNaechster = nullptr, *actLetzter = nullptr;
    QAction *actEinfuegen = nullptr, *actSpeichern = nullptr, *actAbbrechen = nullptr, *actLoeschen = nullptr;

    void sbtnTeilnehmerladenClick();
    void sbtnTeilnehmerloeschenClick();
    void laEinzelterminfarbeClick();

protected:
    void DoShowObject(TMessage &Message) override;
    void DoDeleted(TMessage &Message) override;
    void DoInserted(TMessage &Message) override;
    void DoChanged(TMessage &Message) override;
    void DoNotify(TMessage &Message) override;
    void closeEvent(QCloseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

    // Images and sizes for the image module's magnification (at creation and
    // when the display settings change).
    virtual void ApplySizes();
    void Reload(int KeepID);
    void ShowRow();
    void Edit();
    int Farbe() const { return FFarbe; }
    bool FEditing = false;
    bool FInserting = false;

private:
    void BuildControls();
    void SetFarbe(int Value);
    void UpdateNavigation();
    void LayoutNavigator();
    void cbFlagClick(QCheckBox *Box, int Bit);
    bool ReadTime(const QComboBox *Box, QTime &Time) const;

    TTerminassistentStates FView = vsTaInvalid;
    int FPatientenID = 0;
    QDate FDate;
    int FEinzelterminID = 0;
    TEinzelterminData FEinzelterminData;
    int FParam = 0;
    std::unique_ptr<TTerminAbfragen> FAbfragen;
    std::vector<TEinzelterminData> FRows;
    std::vector<int> FReferenziert;
    int FIndex = -1;
    TEinzelterminData FEdit;  // the row as being edited
    int FFarbe = 0;
    bool FShowing = false;
};

// The assistant as the calendar opens it: one appointment, modal, with
// "Ok", "Abbrechen" and "&Hilfe" (help context 305).
class TfmTerminassistentDlg : public TfmTerminassistent
{
    Q_OBJECT
public:
    explicit TfmTerminassistentDlg(QWidget *Owner = nullptr);
    ~TfmTerminassistentDlg() override;

    // Brings the dialog to the front and waits for it to close; the modal result.
    int ShowModal();
    void btnOkClick();
    void btnAbbrechenClick();
    void btnHilfeClick();

    QPushButton *btnOk = nullptr;
    QPushButton *btnAbbrechen = nullptr;
    QPushButton *btnHilfe = nullptr;
    QWidget *pnlButtons = nullptr;

protected:
    int AssistanceID() override { return FAssistanceID; }
    void ApplySizes() override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void Done(int Result);

    TModalRun FModal;
    int FAssistanceID = 0;
};

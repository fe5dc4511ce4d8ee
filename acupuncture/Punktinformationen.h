#pragma once

#include "framework/KeloForms.h"
#include "framework/KeloTCMControls.h"

#include <array>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QTabBar;
class QTimer;
class TADOQuery;

// "Punktinformationen": the reference text of one acupuncture point (name,
// location, function circles, and on tabs function, indication,
// qualification, explanation of the Pinyin name, needling) and the user's
// own note on it. A floating one stays on top; the research window docks
// one of its own.
//
//   auto *Window = new TfmPunktinformationen(OwnerForm);
//   TInformationenData Data{PunktID, QStringLiteral("Di 4")};
//   SendMessage(Window, WM_DATAMESSAGE, MakeWParam(MK_INFORMATIONENDATA, MA_SHOW), RecordParam(&Data));
//   Window->show();
//
// The note is the only thing the user edits here. It is written as soon as
// an edit ends: when the memo loses the focus, another tab or point is
// shown, the window closes or goes, and shortly after typing stops, so
// neither a crash nor a forgotten close loses more than the last moments.
class TfmPunktinformationen : public TDockForm
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 266;
    static constexpr int TabCount = 6;
    static constexpr int TabNotiz = 5;
    // Quiet time after the last keystroke before the note is written anyway.
    static constexpr int NotizVerzoegerungMs = 800;

    // Owner nullptr: a plain widget to be docked by the caller.
    explicit TfmPunktinformationen(QWidget *Owner = nullptr);
    ~TfmPunktinformationen() override;

    // The point trees' "Punkt&informationen" opens this window.
    static void Register();

    // Shows point ID; Indexes (IndexCount of them) name the wanted tabs, none
    // means all six.
    void ShowPunkt(int ID, const QString &Context, const int *Indexes = nullptr, int IndexCount = 0);
    int PunktID() const { return FPunktID; }
    QString Context() const { return FContext; }

    // Writes a changed note; false (after a message, the text kept in the
    // memo) when it could not be written.
    bool SaveNotiz();
    bool NotizGeaendert() const { return FNotizGeaendert; }

    QPlainTextEdit *Memo(int Tab) const { return FMemos.at(size_t(Tab)); }
    QPlainTextEdit *Name() const { return FName; }
    QPlainTextEdit *Lage() const { return FLage; }
    QPlainTextEdit *Notiz() const { return FMemos[TabNotiz]; }
    TOrganPanels *pnlFunktionskreise() const { return FOrgane; }
    QTabBar *tabsPunktInformationen() const { return FTabs; }
    // The text of the reference query as last run (the fields it fetched).
    QString ExterneSQL() const;

    void tabsPunktInformationenChange(int Index);
    void RefreshData() override;
    // Lays the window out for the program's magnification.
    void Relayout();

protected:
    void DoShowObject(TMessage &Message) override;
    void DoNotify(TMessage &Message) override;
    void DoFloated() override;
    void closeEvent(QCloseEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void ShowCaption();
    void LoadExterne();
    void LoadFunktionskreise();
    void LoadNotiz();

    QString FContext;
    int FPunktID = 0;
    // The tabs the last message asked for.
    std::array<bool, TabCount> FWanted{};
    bool FNotizGeaendert = false;
    bool FLadend = false;
    bool FSpeichernd = false;

    QWidget *FOben = nullptr;
    QWidget *FNamePanel = nullptr;
    QWidget *FLagePanel = nullptr;
    QPlainTextEdit *FName = nullptr;
    QPlainTextEdit *FLage = nullptr;
    TOrganPanels *FOrgane = nullptr;
    QTabBar *FTabs = nullptr;
    QStackedWidget *FSeiten = nullptr;
    std::array<QPlainTextEdit *, TabCount> FMemos{};
    QTimer *FNotizTimer = nullptr;
    std::unique_ptr<TADOQuery> FExterne;
    std::unique_ptr<TADOQuery> FInterne;
    std::unique_ptr<TADOQuery> FFunktionskreise;
};

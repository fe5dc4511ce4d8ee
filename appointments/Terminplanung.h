#pragma once

#include "framework/KeloForms.h"
#include "search/ControlList.h"

#include <QDate>

class QAction;
class QBoxLayout;
class QSplitter;
class QCalendarWidget;
class TBMTabSet;
class TSearchDialog;
class TSearchEngine;
class TfmSearchDlg;
class TfmTermine;

// The appointment calendar, a module window of the main window: a month
// calendar with week numbers and date bookmarks on the left, the docked
// appointment window on the right. Every change of date reaches the docked
// window as the show-date message (0x0102).
class TfmTerminplanung : public THostForm
{
    Q_OBJECT
public:
    explicit TfmTerminplanung(QWidget *Owner = nullptr, const QString &SettingsFile = QString());
    ~TfmTerminplanung() override;

    TfmTermine *Termine() const { return FDockForms; }
    QCalendarWidget *Kalender() const { return mcTerminkalender; }
    TBMTabSet *Lesezeichen() const { return bmtsBMTerminkalender; }
    QAction *LesezeichenAction() const { return tbtnBMTerminplanung; }
    TSearchDialog *Suchdialog() const { return FSuchdialog; }
    TSearchEngine *SearchEngine() const { return FSearchEngine; }

    void mcTerminkalenderClick();
    void tbtnBMTerminplanungClick();
    void bmtsBMTerminkalenderChange(int Index);
    void SearchDialogCreateDlg(TfmSearchDlg *Form);

    // Whether the month panel stands beside the appointments (it goes below
    // them where the window is too narrow for both side by side).
    bool MonatDaneben() const;
    QWidget *Monatsbereich() const { return pnlTerminplanung; }
    QSize minimumSizeHint() const override;

    // The bookmark key of a date: its day number in the practice files.
    static int DatumsSchluessel(const QDate &Date);
    static QDate SchluesselDatum(int Key);

protected:
    void DoNotify(TMessage &Message) override;
    void DoShowObject(TMessage &Message) override;
    void SaveShownState(TStdRegistry &Registry) override;
    void LoadShownState(const TStdRegistry &Registry) override;
    void resizeEvent(QResizeEvent *Event) override;
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void ShowBookmarkState();
    // The least size of the window with the month panel beside the
    // appointments or below them.
    QSize Bedarf(bool Daneben) const;
    void MonatAnordnen();

    TfmTermine *FDockForms = nullptr;
    QCalendarWidget *mcTerminkalender = nullptr;
    QAction *tbtnBMTerminplanung = nullptr;
    TBMTabSet *bmtsBMTerminkalender = nullptr;
    THostPageControl *Terminkalender = nullptr;
    QWidget *pnlTerminplanung = nullptr;
    QWidget *pnlLesezeichen = nullptr;
    QSplitter *splTerminplanung = nullptr;
    QBoxLayout *FMonatLayout = nullptr;
    TSearchEngine *FSearchEngine = nullptr;
    TSearchDialog *FSuchdialog = nullptr;
    // What the search walks: the appointment window, docked or floating.
    TControlList FSuchbereich;
};

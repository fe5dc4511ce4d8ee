#pragma once

#include "framework/KeloForms.h"
#include "search/ControlList.h"

#include <QDate>

class QAction;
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

    // The bookmark key of a date: its day number in the practice files.
    static int DatumsSchluessel(const QDate &Date);
    static QDate SchluesselDatum(int Key);

protected:
    void DoNotify(TMessage &Message) override;
    void DoShowObject(TMessage &Message) override;
    void SaveShownState(TStdRegistry &Registry) override;
    void LoadShownState(const TStdRegistry &Registry) override;

private:
    void ShowBookmarkState();

    TfmTermine *FDockForms = nullptr;
    QCalendarWidget *mcTerminkalender = nullptr;
    QAction *tbtnBMTerminplanung = nullptr;
    TBMTabSet *bmtsBMTerminkalender = nullptr;
    THostPageControl *Terminkalender = nullptr;
    TSearchEngine *FSearchEngine = nullptr;
    TSearchDialog *FSuchdialog = nullptr;
    // What the search walks: the appointment window, docked or floating.
    TControlList FSuchbereich;
};

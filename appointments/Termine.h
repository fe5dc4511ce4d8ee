#pragma once

#include "appointments/TimerObjects.h"
#include "core/KeloMessages.h"
#include "framework/KeloForms.h"

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTabBar;
class QToolBar;
class TTerminAbfragen;

// The appointments of a period in the grid, docked into the calendar's host:
// creating by double click, moving and sizing by dragging, cut, copy, paste
// and delete through the pop-up menu, and opening an appointment in the
// assistant, as diagnosis or therapy in the patient window, or in the
// accounting window.
class TfmTermine : public TDockForm
{
    Q_OBJECT
public:
    TfmTermine(QWidget *Owner, THostPageControl *DockHost, QWidget *ControlPanel);
    explicit TfmTermine(QWidget *Owner = nullptr);
    ~TfmTermine() override;

    // vsInvalid, one of the day views or the month.
    void SetView(TTermineStates Value);
    TTermineStates View() const;
    // Shows the period of a date (what 0x0102 does).
    void ShowDate(const QDate &Date);
    // Loads the appointments of the shown period into the active view object.
    void Load();
    void RefreshData() override { Load(); }

    // The width at which the day views show every day's short name with
    // its date; never less than the window's minimum.
    int Wunschbreite() const;
    TTimerObjects *ActiveObjects() const { return FActiveObjects; }
    TDVObjects *DVObjects() const { return FDVObjects.get(); }
    TMVObjects *MVObjects() const { return FMVObjects.get(); }
    int Param() const { return FParam; }
    const TEinzelterminData &LastData() const { return FEinzelterminData; }

    // How an appointment is opened in the assistant; the modal dialog unless
    // replaced (tests).
    std::function<void(TfmTermine *Sender, int EinzelterminID)> OpenAssistant;

    // The accounting module the billing command opens for the appointment's
    // patient; billing builds on this subsystem, so the program sets it.
    // Without one the command stays disabled.
    static void SetRechnungswesenKlasse(const QMetaObject *Klasse);

    // Handlers.
    void DVMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, bool Double, int X, int Y);
    void DVMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void MVMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, bool Double, int X, int Y);
    void MVMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
    void tabsAnsichtChange(int Index);
    void popmnuTerminuebersichtPopup();
    void itmAusschneidenClick();
    void itmKopierenClick();
    void itmEinfuegenClick();
    void itmLoeschenClick();
    void itmTerminassistentClick();
    void itmDiagnoseClick();
    void itmTherapieClick();
    void itmRechnungswesenClick();
    void tbtnWordClick();
    void tbtnemailClick();
    void tbtnKalenderExportClick();
    void tbtnKalenderImportClick();

    TTimerGrid *sgTerminuebersicht = nullptr;
    QTabBar *tabsAnsicht = nullptr;
    QToolBar *hcbTermine = nullptr;
    QAction *tbtnWord = nullptr;
    QAction *tbtnemail = nullptr;
    QAction *tbtnKalenderExport = nullptr;
    QAction *tbtnKalenderImport = nullptr;
    QWidget *pnlStatusKey = nullptr;
    QLabel *laHint = nullptr;
    QWidget *pnlTermine = nullptr;
    QMenu *popmnuTerminuebersicht = nullptr;
    QAction *itmAusschneiden = nullptr, *itmKopieren = nullptr, *itmEinfuegen = nullptr, *itmLoeschen = nullptr;
    QAction *itmTerminassistent = nullptr, *itmDiagnose = nullptr, *itmTherapie = nullptr, *itmRechnungswesen = nullptr;

protected:
    void DoNotify(TMessage &Message) override;
    void DoDeleted(TMessage &Message) override;
    void DoInserted(TMessage &Message) override;
    void DoChanged(TMessage &Message) override;
    void DoShowObject(TMessage &Message) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void Build();
    void PanelResize();
    // Images and the status key width for the image module's magnification.
    void ApplyImages();
    void Neuzeichnen();
    void CreateAt(int Col, int Row);
    void OpenAction(TMouseActionStates Action, const TTerminData &Entry);
    void OpenPatientPage(int Key, int EinzelterminID);
    void Broadcast(int WParam, TEinzelterminData *Data, bool IncludeSelf);
    void ShowPopup(const QPoint &Global);
    QString Teilnehmer(int PatientenID) const;

    TTimerObjects *FActiveObjects = nullptr;
    std::unique_ptr<TDVObjects> FDVObjects;
    std::unique_ptr<TMVObjects> FMVObjects;
    std::unique_ptr<TTerminAbfragen> FAbfragen;
    int FParam = 0;
    TEinzelterminData FEinzelterminData;
};

#pragma once

#include "core/KeloMessages.h"
#include "framework/KeloForms.h"

#include <memory>

class QAction;
class QComboBox;
class TKeloDateEdit;
class QLabel;
class QRadioButton;
class QTabWidget;
class QToolBar;
class TADOQuery;
class TPatientenAbfragen;
enum class TPatientenSchritt;
class TKeloDBEdit;
class TKeloDBMemo;

// The editable record of one patient, docked into the "Daten" host of every
// patient-tree window. Every stored change goes to all other windows as a
// WM_DATAMESSAGE with key 17 and a TPatientenData.
class TfmPatientendaten : public TDockForm
{
    Q_OBJECT
public:
    TfmPatientendaten(QWidget *Owner, THostPageControl *DockHost, QWidget *ControlPanel);
    ~TfmPatientendaten() override;

    int PatientenID() const { return FPatientenID; }
    TADOQuery *Patienten() const { return FPatienten.get(); }
    // Shows the patient (0 or an unknown id: no patient).
    void ZeigePatient(int ID);
    // The record actions of the tool bar; each answers whether it happened.
    bool Speichern();
    void Abbrechen();
    bool Einfuegen();
    // Brings the address page forward with its first field focused, where a
    // new record is filled in.
    void FocusFirstField();
    bool Loeschen();
    void RefreshData() override;
    // Writes the letter's data source (practice and shown patient) beside the
    // main document; its path, empty after a message when it cannot.
    QString SchreibeBriefdaten(const QString &Hauptdokument);

    // Writes the data-access export of the shown patient (PDF and JSON) into
    // the folder, after storing pending edits; says in a message what was
    // written or why not. Whether the files were written.
    bool Datenauskunft(const QString &Ordner);

    QAction *tbtnWord = nullptr;
    QAction *tbtnemail = nullptr;
    QAction *tbtnDatenauskunft = nullptr;
    QLabel *RecordCountLabel() const { return laRecordCount; }

protected:
    void DoShowObject(TMessage &Message) override;
    void DoNewObject(TMessage &Message) override;
    void DoDeleted(TMessage &Message) override;
    void DoChanged(TMessage &Message) override;
    void DoInserted(TMessage &Message) override;
    void DoNotify(TMessage &Message) override;
    void DoFloated() override;
    bool event(QEvent *Event) override;

private:
    void BuildPages();
    TKeloDBEdit *Feld(QWidget *Page, const QString &Name, const QString &Label, const QString &Column = QString(),
                      const char *OptionKey = nullptr);
    void AddGeburtsdatumPicker(QWidget *Page, TKeloDBEdit *Edit);
    void dtpGeburtsdatumChange(const QDate &Datum);
    void ShowGeburtsdatum();
    void FillPatientenData(WPARAM Param);
    void Broadcast();
    // The shown patient was deleted at another workstation before a change
    // of it could be stored.
    void AnderswoGeloescht();
    void RowShown();
    void FieldChanged();
    void UpdateStatus();
    void HostShowPatient();
    // The navigator: the patient a step away in the list's order.
    void Gehe(TPatientenSchritt Schritt);
    // After a patient went: the first of the list, or none.
    void ZeigeErsten();
    // Sizes and pictures of the current display size.
    void ApplyImages();
    // Floating, the caption names the patient shown.
    void UpdateCaption();
    void tbtnWordClick();
    void tbtnemailClick();
    void tbtnDatenauskunftClick();

    // The one patient shown (the window never holds the whole list); its
    // neighbours and the count come from the list's queries.
    std::unique_ptr<TADOQuery> FPatienten;
    std::unique_ptr<TPatientenAbfragen> FAbfragen;
    int FAnzahl = -1;  // patients in the list; -1 until counted again
    int FPatientenID = 0;
    TPatientenData FPatientenData;
    WPARAM FParam = 0;
    bool FVerwerfen = false;
    QTabWidget *tabsPatientendaten = nullptr;
    QToolBar *dcbPatientendaten = nullptr;
    QToolBar *dcbNavigator = nullptr;
    QLabel *laRecordCount = nullptr;
    QLabel *laHint = nullptr;
    QRadioButton *rbmaennlich = nullptr;
    QRadioButton *rbweiblich = nullptr;
    QList<TKeloDBEdit *> FEdits;
    QList<TKeloDBMemo *> FMemos;
    QList<QComboBox *> FPickLists;
    TKeloDateEdit *dtpGeburtsdatum = nullptr;
};

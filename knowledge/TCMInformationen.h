#pragma once

#include "framework/KeloForms.h"

#include <QList>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolButton;
class TAkupunkturTree;
class TCatalog;
class TSymptomTree;
class TTCMList;
class TTreeIndex;
struct TCatalogNodeData;

// The up-down control of the roots-and-branches page: a position between a
// negative minimum and 0 (the newest entry of the history).
class TUpDown : public QWidget
{
    Q_OBJECT
public:
    explicit TUpDown(QWidget *Parent = nullptr);
    int Minimum() const { return FMinimum; }
    void SetMinimum(int Value);
    int Position() const { return FPosition; }
    void SetPosition(int Value);
    // Steps one entry back (-1) or forward (+1) as the arrows do.
    void Step(int Delta);

signals:
    void Clicked();

private:
    void Refresh();

    int FMinimum = 0;
    int FPosition = 0;
    QToolButton *FUp;
    QToolButton *FDown;
};

// Everything the program knows about one TCM term: its symptoms, causes,
// therapy notes, roots and branches, the point combination proposed for it
// and the practitioner's note. The point combination and the note are the
// practitioner's data: both are written the moment they change, so closing
// the window or the program never loses them.
//
//   TInformationenData Data{ID, Text};
//   OpenCatalogWindow(Control, MK_INFORMATIONENDATA, RecordParam(&Data));
class TfmTCMInformationen : public TDockForm
{
    Q_OBJECT
public:
    enum TTab { TabSymptome, TabUrsachen, TabTherapiehinweise, TabWurzelZweig, TabPunktkombination, TabNotiz };
    static constexpr int HelpContext = 241;
    // The assistant's topic for a term without symptoms: its action shows the
    // next term that has some.
    static constexpr int AssistanceOhneSymptome = 5;

    explicit TfmTCMInformationen(QWidget *Owner = nullptr);
    TfmTCMInformationen(QWidget *Owner, THostPageControl *DockHost, QWidget *ControlPanel);
    ~TfmTCMInformationen() override;

    // Opens from every TCM tree and list (MK_INFORMATIONENDATA).
    static void Register();

    const TInformationenData &InformationenData() const { return FInformationenData; }
    int TermID() const { return FInformationenData.ID; }

    QTabBar *tabsTCMInformationen = nullptr;
    QStackedWidget *pnlInformationen = nullptr;
    TSymptomTree *trvSymptome = nullptr;
    QPlainTextEdit *memUrsachen = nullptr;
    QPlainTextEdit *memTherapiehinweise = nullptr;
    QWidget *pnlWurzelZweig = nullptr;
    TTCMList *lvZweig = nullptr;
    TTCMList *lvWurzel = nullptr;
    QLabel *pnlTCMDiagnose = nullptr;
    TUpDown *odTCMDiagnosen = nullptr;
    TAkupunkturTree *trvPunktkombination = nullptr;
    QToolButton *tbtnLKAkupunkturKatalog = nullptr;
    QToolButton *tbtnPunktkombinationAkupunkturtafeln = nullptr;
    QPlainTextEdit *memNotiz = nullptr;

    TTreeIndex *SymptomIdx() const { return FSymptomIdx.get(); }
    TTreeIndex *AkupunkturpunktIdx() const { return FAkupunkturpunktIdx.get(); }
    // The terms visited on the roots-and-branches page, oldest first.
    const QList<TCatalogNodeData *> &History() const { return FLVList; }
    // The term the middle panel shows (nullptr when none).
    TCatalogNodeData *ShownRelation() const { return FShownRelation; }

    // Shows the roots and branches of a term as a double-click does.
    void FollowRelation(QTreeWidgetItem *Item);
    void odTCMDiagnosenClick();
    // Writes the note now when it was changed (also done shortly after typing).
    bool StoreNote();
    // Stores a new point combination: every node of the tree, group nodes
    // included, in node order, replacing the stored rows of the term.
    bool StorePunktkombination();
    // "Akupunktur-Katalog": choose the points in the catalog window.
    void tbtnLKAkupunkturKatalogClick();
    void tbtnPunktkombinationAkupunkturtafelnClick();
    void RefreshData() override;

protected:
    void DoShowObject(TMessage &Message) override;
    void DoNotify(TMessage &Message) override;
    void DoFloated() override;
    int AssistanceID() override;
    void DoAssistance(TMessage &Message) override;
    void closeEvent(QCloseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void Build();
    void ShowTerm(const TInformationenData &Data);
    bool Requested(int Page) const;
    void ShowRelations(int ID);
    void PushHistory(TCatalogNodeData *Record);
    void LoadNote();
    void pnlWurzelZweigResize();
    void ShowCaption();

    std::unique_ptr<TTreeIndex> FAkupunkturpunktIdx;
    std::unique_ptr<TTreeIndex> FSymptomIdx;
    TInformationenData FInformationenData;
    QList<int> FIndexes;
    QList<TCatalogNodeData *> FLVList;
    TCatalogNodeData *FShownRelation = nullptr;
    QWidget *pnlWurzel = nullptr;
    QWidget *pnlZweig = nullptr;
    QWidget *pnlMitte = nullptr;
    QTimer *FNoteTimer = nullptr;
    // The term whose note the memo holds, and whether it was typed into since loading.
    int FNoteID = 0;
    bool FNoteChanged = false;
    bool FLoadingNote = false;
    // The symptoms of the term were looked up and there are none.
    bool FOhneSymptome = false;
};

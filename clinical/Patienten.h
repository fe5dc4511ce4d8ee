#pragma once

#include "clinical/Patientenvorlage.h"

#include <QHash>

class QAction;
class QMenu;
class QToolButton;
class TBMTabSet;

// The patient module window of the main window: the patient tree and, for
// the selected patient, the pages "&Diagnosen" (appointments with their
// interviews) and "&Therapien" (appointments with their treatments), each
// with a dock host of its own for the clinical windows; a bookmark strip of
// favourite patients below.
class TfmPatienten : public TfmPatientenvorlage
{
    Q_OBJECT
public:
    explicit TfmPatienten(QWidget *Owner = nullptr, const QString &SettingsFile = QString());
    ~TfmPatienten() override;

    // Page 1 = diagnosis side, page 2 = therapy side.
    struct TTreeData
    {
        int ID = 0;
        int EinzelterminID = 0;
        QTreeWidget *Tree = nullptr;
        THostPageControl *Host = nullptr;
        QWidget *Tab = nullptr;
        int TerminKey = 0;
        int EintragKey = 0;
        QHash<int, QTreeWidgetItem *> IDIdx;
        QHash<int, QTreeWidgetItem *> EinzelterminIdx;
    };
    const TTreeData &TreeData(int Seite) const { return FTreeData[Seite - 1]; }
    QTreeWidget *SeitenTree(int Seite) const { return FTreeData[Seite - 1].Tree; }
    TBMTabSet *Lesezeichen() const { return bmtsBMPatienten; }
    QAction *LesezeichenAction() const { return tbtnBMPatienten; }
    // Rebuilds the page tree of the current patient.
    void RebuildPage(int Seite);
    void tbtnBMPatientenClick();
    // The serial letter's data source for every patient beside the main
    // document; its path, or empty after a message.
    QString SerienbriefDaten(const QString &Hauptdokument);
    QMenu *Serienbriefe() const { return popmnuSerienbriefe; }

protected:
    void PatientClicked() override;
    void PatientCountChanged() override;
    void DoShowObject(TMessage &Message) override;
    void DoInserted(TMessage &Message) override;
    void DoChanged(TMessage &Message) override;
    void DoDeleted(TMessage &Message) override;

private:
    void PageClicked(int Seite);
    void ShowAppointment(int Seite, int EinzelterminID);
    QIcon IconFor(int Index, int ID, int IDTyp) const;
    void ApplyAppointmentIcon(int Seite, QTreeWidgetItem *Node);

    TTreeData FTreeData[2];
    TBMTabSet *bmtsBMPatienten = nullptr;
    QAction *tbtnBMPatienten = nullptr;
    QMenu *popmnuSerienbriefe = nullptr;
};

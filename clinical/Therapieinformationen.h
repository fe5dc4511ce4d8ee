#pragma once

#include "clinical/Termineintraege.h"

#include <QPointer>
#include <QVariant>

#include <memory>
#include <vector>

class QAction;
class QToolButton;
class TAkupunkturTree;
class TTreeIndex;

// One point of a treatment and how it is needled: 0 neutral (stored as no
// value), 1 sedating, 2 tonifying, 3 moxibustion.
struct TTherapiepunkt
{
    int PunktID = 0;
    int Status = 0;
    bool operator==(const TTherapiepunkt &) const = default;
};

// "Therapie": the treatments of the appointment the patient window selects on
// its therapy page, each with its information texts per rubric and its
// acupuncture points with the needling method per point. It works as the
// findings window does; only the point page is its own.
//
// Points the catalog no longer holds stay stored with their method and show
// as "unbekannter Eintrag (ID n)".
class TfmTherapieinformationen : public TTermineintragsfenster
{
    Q_OBJECT
public:
    static constexpr int TabInformationen = 0;
    static constexpr int TabAkupunktur = 1;
    // State images of the methods; 4 is "neutral".
    static constexpr int Neutral = 4;

    static const TEintragsArt &Behandlungsart();
    // The menu text of a method (1 to 3, anything else neutral).
    static QString Methodentext(int Status);

    explicit TfmTherapieinformationen(QWidget *Owner, THostPageControl *DockHost = nullptr,
                                      QWidget *ControlPanel = nullptr);
    ~TfmTherapieinformationen() override;

    // The point catalog to use instead of the catalog window's (tests).
    static void SetPunktkatalog(TCatalogSource *Katalog);

    // The stored points of the treatment, by PunktID.
    const std::vector<TTherapiepunkt> &Punkte() const { return FPunkte; }
    // Replaces the points by IDs (making the treatment first when there is
    // none): points that stay keep their method, new ones are neutral.
    bool SetPunkte(const std::vector<int> &IDs);
    // Sets the method of one stored point; false for a point not stored.
    bool SetMethode(int PunktID, int Status);
    int tbtnLKAkupunkturKatalogClick();

    // Dragging a point in from a point tree: accepted for a catalog point not
    // yet in the treatment; the drop stores it neutral (the treatment made
    // after "Neue Therapie?" when there is none).
    bool PunktDragOver(QObject *Source) const;
    bool PunktDragDrop(QObject *Source);
    // Opens a chart window on the treatment's points, highlighted; false when
    // there are none or no chart window is registered.
    bool tbtnAkupunkturpunkttafelnClick();
    // Shows the node's point in the docked point information.
    void trvAkupunkturpunkteClick(QTreeWidgetItem *Node);

    TAkupunkturTree *trvAkupunkturpunkte() const { return FTree; }
    QToolButton *tbtnLKAkupunkturKatalog() const { return FKatalogButton; }
    QToolButton *tbtnAkupunkturpunkttafeln() const { return FTafelnButton; }
    // The docked point information; nullptr when no such window is registered.
    QWidget *Punktinformationen() const { return FPunktinformationen; }
    // The four method items of the tree's menu, in the order 1, 2, 3, neutral.
    const std::vector<QAction *> &Methoden() const { return FMethoden; }
    // The node of a stored point (also of an unknown one), or nullptr.
    QTreeWidgetItem *PunktNode(int PunktID) const;
    void RefreshData() override;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    bool AblageMoeglich(QObject *Source) const override { return PunktDragOver(Source); }
    bool Ablegen(QObject *Source) override { return PunktDragDrop(Source); }
    void EintragGewechselt() override;
    void TabGewechselt(int Index) override;
    void LoescheDetails(TADOConnection &C, int EintragID) override;

private:
    TCatalogSource *Katalog() const;
    void LiesPunkte();
    void BaueBaum();
    void ZeigeMethode(QTreeWidgetItem *Node, int Status);
    void MenueZeigen();
    void ZeigeTafelnButton();

    std::vector<TTherapiepunkt> FPunkte;
    bool FGeladen = false;
    TAkupunkturTree *FTree = nullptr;
    QToolButton *FKatalogButton = nullptr;
    QToolButton *FTafelnButton = nullptr;
    QPointer<QWidget> FPunktinformationen;
    std::vector<QAction *> FMethoden;
    std::unique_ptr<TTreeIndex> FIdx;
};

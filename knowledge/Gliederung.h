#pragma once

#include "framework/KeloForms.h"
#include "knowledge/Katalog.h"

#include <QString>

#include <array>

class TAVLTreeView;
class TExpandTreeViewButton;

// "Übersicht": one catalog tree restricted to the entries related to a given
// entry — the symptoms of a TCM term, the TCM terms a symptom indicates or
// the TCM terms of an acupuncture point. The opener chooses the relation and
// may filter the entries one by one (OnLoadNode of the request).
//
//   const int ID = ...;
//   TGliederungData Data{&ID, 1, Text, TGliederungsTyp::gtSymptomTCMDiagnosen};
//   OpenCatalogWindow(Control, MK_GLIEDERUNGDATA, RecordParam(&Data));
class TfmGliederung : public TDockForm
{
    Q_OBJECT
public:
    explicit TfmGliederung(QWidget *Owner = nullptr);
    ~TfmGliederung() override;

    static void Register();

    // The relation's query text and the catalog whose tree shows its rows;
    // false for a value outside the three relations.
    static bool Relation(TGliederungsTyp Typ, QString &Sql, TCatalogState &State);

    TCatalogState ActiveState() const { return FActiveState; }
    TAVLTreeView *Tree(TCatalogState State) const { return FGliederung[static_cast<int>(State)]; }
    TAVLTreeView *ActiveTree() const { return Tree(FActiveState); }
    TExpandTreeViewButton *tbtnAnsichtGliederung = nullptr;

protected:
    void DoShowObject(TMessage &Message) override;
    void DoFloated() override;

private:
    void ShowCaption();

    TCatalogState FActiveState = TCatalogState::csTCMDiagnosen;
    QString FContext;
    std::array<TAVLTreeView *, CatalogStateCount> FGliederung{};
};

/*
 * A demonstration host window for tests, built the way the program builds its module windows. A
 * splitter puts a fixed-width control panel beside a page control that carries two dock forms,
 * with a control bar below. Both form classes record every hook they receive through the
 * TRecordingForm template, and each constructor calls FinishCreation only after its children
 * exist. The host owns the entries attached to its tree and list items, and its View-style image
 * list, DesignImages, is a member that the tree and list point to.
 */
#pragma once

// A small host window as the program's module windows are built: a control
// panel with a tree and a list beside a page control that carries two dock
// windows, a tool bar at the bottom. Every message that reaches a form is
// recorded, so tests see what was delivered where.

#include "framework/KeloComCtrls.h"
#include "framework/KeloForms.h"
#include "framework/KeloItemData.h"
#include "framework/PngImageList.h"

#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

#include <vector>

// One hook call: the hook's name and the two parameters of the message.
struct TReceived
{
    QString Hook;
    WPARAM WParam;
    LPARAM LParam;
};

// Records the hooks it is called through.
template <typename TBase>
class TRecordingForm : public TBase
{
public:
    using TBase::TBase;

    // In order of arrival, one entry per hook call.
    std::vector<TReceived> Received;
    // Counted by the dock form's DoFloated.
    int Floated = 0;

protected:
    void Record(const char *Hook, const TMessage &Message)
    {
        Received.push_back({QString::fromLatin1(Hook), Message.WParam, Message.LParam});
    }
    // No override forwards to TBase, so recorded messages get no base handling.
    void DoNotify(TMessage &M) override { Record("DoNotify", M); }
    void DoShowObject(TMessage &M) override { Record("DoShowObject", M); }
    void DoNewObject(TMessage &M) override { Record("DoNewObject", M); }
    void DoDeleted(TMessage &M) override { Record("DoDeleted", M); }
    void DoInserted(TMessage &M) override { Record("DoInserted", M); }
    void DoChanged(TMessage &M) override { Record("DoChanged", M); }
    void DoReserved64(TMessage &M) override { Record("DoReserved64", M); }
    void DoReserved80(TMessage &M) override { Record("DoReserved80", M); }
    void DoReserved96(TMessage &M) override { Record("DoReserved96", M); }
};

// A content window with a scaled panel of labelled fields.
class TDemoDockForm : public TRecordingForm<TDockForm>
{
public:
    // The base class receives the page control to dock into and the control panel; 386×350 is the
    // design size, the same base dock size the image module tests scale.
    TDemoDockForm(QWidget *Owner, const QString &Caption, THostPageControl *DockHost, QWidget *ControlPanel)
        : TRecordingForm<TDockForm>(Owner, Caption, DockHost, ControlPanel)
    {
        setObjectName(QStringLiteral("fm") + Caption);
        resize(386, 350);
        auto *Layout = new QVBoxLayout(this);
        Layout->setContentsMargins(0, 0, 0, 0);
        Panel = new QWidget(this);
        Panel->setObjectName(QStringLiteral("pnlFelder"));
        Layout->addWidget(Panel);
        Panel->resize(386, 350);
        const QStringList Labels{QStringLiteral("Datum"), QStringLiteral("Beschwerden"), QStringLiteral("Befund")};
        for (int Row = 0; Row < Labels.size(); ++Row) {
            auto *Label = new QLabel(Labels[Row] + QLatin1Char(':'), Panel);
            Label->setObjectName(QStringLiteral("la") + Labels[Row]);
            // Rows 30 pixels apart: labels at y 12, 42 and 72, with the edits two pixels higher so
            // they line up with the label text.
            Label->setGeometry(8, 12 + Row * 30, 90, 21);
            auto *Edit = new QLineEdit(Panel);
            Edit->setObjectName(QStringLiteral("ed") + Labels[Row]);
            Edit->setGeometry(100, 10 + Row * 30, 270, 24);
            Edit->setPlaceholderText(Caption + QStringLiteral(": ") + Labels[Row]);
        }
        // Registers the 386×350 design size and the field panel for aligning, before
        // FinishCreation.
        SetAutoAlign(386, 350, Panel, true);
        FinishCreation();
    }

    void DoFloated() override
    {
        ++Floated;
        // BaseCaption, not the current title, so floating again does not stack the suffix.
        setWindowTitle(BaseCaption() + QStringLiteral(" – schwebend"));
    }

    QWidget *Panel;
};

// The data each tree node and list item carries through SetItemData.
struct TDemoEntry
{
    int ID;
};

class TDemoHostForm : public TRecordingForm<THostForm>
{
public:
    explicit TDemoHostForm(QWidget *Owner = nullptr)
        : TRecordingForm<THostForm>(Owner, QStringLiteral("Demonstration"))
    {
        setObjectName(QStringLiteral("fmDemonstration"));
        auto *Layout = new QVBoxLayout(this);
        Layout->setContentsMargins(0, 0, 0, 0);
        Layout->setSpacing(0);
        Splitter = new QSplitter(Qt::Horizontal, this);
        Splitter->setObjectName(QStringLiteral("splSeiten"));
        Splitter->setChildrenCollapsible(false);
        Layout->addWidget(Splitter, 1);

        ControlPanel = new QWidget(Splitter);
        ControlPanel->setObjectName(QStringLiteral("pnlSteuerung"));
        // 205 wide, the base control panel width the image module scales.
        ControlPanel->resize(205, 300);
        auto *PanelLayout = new QVBoxLayout(ControlPanel);
        PanelLayout->setContentsMargins(2, 2, 2, 2);
        Tree = new TAVLTreeView(ControlPanel);
        Tree->setObjectName(QStringLiteral("trvKatalog"));
        PanelLayout->addWidget(Tree, 3);
        List = new TAVLListView(ControlPanel);
        List->setObjectName(QStringLiteral("lvEintraege"));
        List->setHeaderLabels({QStringLiteral("Eintrag")});
        PanelLayout->addWidget(List, 2);
        FillTreeAndList();

        Pages = new THostPageControl(Splitter);
        Pages->setObjectName(QStringLiteral("pgcSeiten_1"));
        Splitter->addWidget(ControlPanel);
        Splitter->addWidget(Pages);
        // The control panel does not stretch, so extra width goes to the pages.
        Splitter->setStretchFactor(0, 0);
        Splitter->setStretchFactor(1, 1);

        Bar = new THostControlBar(this);
        Bar->setObjectName(QStringLiteral("hcbLeiste"));
        Layout->addWidget(Bar);
        Tools = new TDockControlBar(Bar);
        Tools->setObjectName(QStringLiteral("dcbWerkzeuge"));
        // The action image indices 0 and 1 are given to the actions named Neu and Löschen.
        Tools->SetActionImageIndex(Tools->addAction(QStringLiteral("Neu")), 0);
        Tools->SetActionImageIndex(Tools->addAction(QStringLiteral("Löschen")), 1);

        // The dock forms are created last, because they need Pages and ControlPanel to exist
        // already.
        Befunde = new TDemoDockForm(this, QStringLiteral("Befunde"), Pages, ControlPanel);
        Therapie = new TDemoDockForm(this, QStringLiteral("Therapie"), Pages, ControlPanel);
        FinishCreation();
    }

    ~TDemoHostForm() override
    {
        // The host owns every entry; the tree and list items hold the same pointers without owning
        // them.
        for (TDemoEntry *Entry : Entries)
            delete Entry;
    }

    QSplitter *Splitter;
    QWidget *ControlPanel;
    TAVLTreeView *Tree;
    TAVLListView *List;
    THostPageControl *Pages;
    THostControlBar *Bar;
    TDockControlBar *Tools;
    TDemoDockForm *Befunde;
    TDemoDockForm *Therapie;
    std::vector<TDemoEntry *> Entries;
    // Stands in for the image module's 16-pixel View list until the display
    // size gives the views the real one.
    TPngImageList DesignImages;
    // Index base of the tree, also the image used by group nodes.
    static constexpr int GroupImage = 3;
    static constexpr int TermImage = 4;

private:
    void FillTreeAndList()
    {
        const std::vector<std::pair<QString, QStringList>> Groups{
            {QStringLiteral("Leere-Muster"), {QStringLiteral("Qi-Mangel der Milz"), QStringLiteral("Yang-Mangel der Niere")}},
            {QStringLiteral("Fülle-Muster"), {QStringLiteral("Leber-Qi-Stagnation"), QStringLiteral("Blut-Stase")}}};
        // As in the View family: groups of terms use image 3, terms image 4
        // (above the index base).
        Tree->SetIndexBase(GroupImage);
        // Five icons, indices 0 to 4, all file icons except the folder icon at GroupImage.
        QVector<QIcon> Images(TermImage + 1, style()->standardIcon(QStyle::SP_FileIcon));
        Images[GroupImage] = style()->standardIcon(QStyle::SP_DirIcon);
        DesignImages = TPngImageList(QStringLiteral("pnglView16x16"), 16, Images);
        Tree->SetImageList(&DesignImages);
        List->SetImageList(&DesignImages);
        int ID = 1;
        for (const auto &[Group, Terms] : Groups) {
            auto *GroupNode = new QTreeWidgetItem(Tree, {Group});
            Tree->SetNodeImage(GroupNode, GroupImage);
            for (const QString &Term : Terms) {
                // emplace_back returns the stored pointer, so each entry is created and kept by
                // Entries in one step; IDs run 1 to 4 across both groups.
                auto *Entry = Entries.emplace_back(new TDemoEntry{ID++});
                auto *Node = new QTreeWidgetItem(GroupNode, {Term});
                // The same entry is attached to the tree node and to its list item.
                SetItemData(Node, Entry);
                Tree->SetNodeImage(Node, TermImage);
                auto *Item = new QTreeWidgetItem(List, {Term});
                SetItemData(Item, Entry);
                List->SetItemImage(Item, TermImage);
            }
        }
        Tree->expandAll();
    }
};

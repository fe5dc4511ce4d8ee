#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>

// The side dock sites of the main window and the dragging that docks a tool
// window into them.
//
// Main window:
//   auto *Sites = new TSideDockSites(MdiArea, this);          // "pnlDockLinks", "pnlDockRechts", "pnlDockUnten"
//   Sites->SetAcceptPredicate(TSideDockSite::AcceptClass<TfmNavigator>());
//   setCentralWidget(Sites);
//
// A dockable window (the navigator):
//   new TDockDragger(this);                                  // automatic dragging
//   if (auto *Sites = TSideDockSites::Find(this))            // dock itself at the left
//       Sites->Site(TDockEdge::Left)->DockDrop(this);
//   TSideDockSite::SiteOf(this)                              // where it is docked, nullptr when floating

class QBoxLayout;
class QRubberBand;
class QSplitter;

enum class TDockEdge { Left, Right, Bottom };

// A panel at one edge of the main window's client area that takes dockable
// windows. It is one pixel thin while no visible window is docked, with its
// splitter handle hidden, and opens to its docked extent with the first one.
class TSideDockSite : public QWidget
{
    Q_OBJECT
public:
    using TAcceptPredicate = std::function<bool(const QWidget *Form)>;

    static constexpr int EmptyExtent = 1;
    static constexpr int SideWidth = 259;
    static constexpr int BottomHeight = 100;

    TSideDockSite(TDockEdge Edge, const QString &Name, QWidget *Parent = nullptr);
    ~TSideDockSite() override;

    TDockEdge Edge() const { return FEdge; }
    bool Horizontal() const { return FEdge == TDockEdge::Bottom; }
    // Width (left, right) or height (bottom) the site opens to.
    int DockedExtent() const { return Horizontal() ? BottomHeight : SideWidth; }
    // Current width (left, right) or height (bottom).
    int Extent() const { return Horizontal() ? height() : width(); }
    bool Expanded() const { return FExpanded; }

    // Nothing is accepted until a predicate is set.
    void SetAcceptPredicate(TAcceptPredicate Predicate) { FAccept = std::move(Predicate); }
    bool Accepts(const QWidget *Form) const;
    template <typename TForm>
    static TAcceptPredicate AcceptClass()
    {
        return [](const QWidget *Form) { return dynamic_cast<const TForm *>(Form) != nullptr; };
    }

    // Docks the form (taking it from a window, another site or any parent);
    // false, and nothing changes, when the site does not accept it.
    bool DockDrop(QWidget *Form);
    // Makes a docked form a floating tool window that stays above the main
    // window, with the given frame position and size (an invalid size keeps
    // the size it had before it docked).
    void Undock(QWidget *Form, const QRect &GlobalGeometry);
    QList<QWidget *> DockedForms() const;
    bool IsDocked(const QWidget *Form) const;

    // The size a docked form takes when it is torn off: its size before it
    // docked unless set.
    QSize UndockedSize(const QWidget *Form) const;
    void SetUndockedSize(const QWidget *Form, const QSize &Size);

    // The site the form is docked in, nullptr when none.
    static TSideDockSite *SiteOf(const QWidget *Form);

    // The splitter handle that resizes this site (nullptr outside a splitter).
    QWidget *SplitterHandle() const;

    // Widens (or heightens) an opened site to the minimum size of its
    // docked forms when that is more than it has, up to MaximumExtent; a
    // form calls it after its minimum grew (a larger display size).
    void Fit();

    // The most the site opens to by itself: a third of the main window's
    // client width (height for the bottom), so that the document area keeps
    // the rest however much a docked window asks. No bound outside dock sites.
    int MaximumExtent() const;
    // A docked form's minimum extent within that bound: what it needs, but
    // never more than the site may take.
    static int BoundedMinimum(const QWidget *Form, int Needed);

signals:
    void FormDocked(QWidget *Form);
    void FormUndocked(QWidget *Form);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void Attach(QWidget *Form);
    void Release(QWidget *Form);
    void FormDestroyed(QObject *Form);
    void Refresh();
    void SetExtent(int Extent, bool Resizable);
    friend class TSideDockSites;
    // The largest minimum width (height for the bottom) of the visible forms.
    int FormsMinimum() const;
    int VisibleFormCount() const;

    TDockEdge FEdge;
    TAcceptPredicate FAccept;
    QBoxLayout *FLayout = nullptr;
    QList<QPointer<QWidget>> FForms;
    QHash<const QObject *, QSize> FUndockedSizes;
    bool FExpanded = false;
};

// The main window's central widget: the left site | (client over the bottom
// site) | the right site, divided by splitters.
class TSideDockSites : public QWidget
{
    Q_OBJECT
public:
    TSideDockSites(QWidget *Client, QWidget *Parent = nullptr,
                   const QString &LeftName = QStringLiteral("pnlDockLinks"),
                   const QString &RightName = QStringLiteral("pnlDockRechts"),
                   const QString &BottomName = QStringLiteral("pnlDockUnten"));

    QWidget *Client() const { return FClient; }
    TSideDockSite *Site(TDockEdge Edge) const;
    TSideDockSite *SiteByName(const QString &Name) const;
    QList<TSideDockSite *> Sites() const { return {FLeft, FRight, FBottom}; }
    void SetAcceptPredicate(const TSideDockSite::TAcceptPredicate &Predicate);

    // The area the sites surround, in global coordinates.
    QRect ClientArea() const;
    // Where a drop docks into the site, in global coordinates: a strip 259
    // wide at the left or right edge, or 100 high above the bottom edge of
    // the middle column.
    QRect DropRect(TDockEdge Edge) const;
    // The site whose drop rectangle holds the point (the side sites before
    // the bottom one); with a form, only a site that accepts it.
    TSideDockSite *DropSiteAt(const QPoint &Global, const QWidget *Form = nullptr) const;

    // The dock sites of the window the widget belongs to or floats above,
    // else of the main window; nullptr when there are none.
    static TSideDockSites *Find(const QWidget *Near);

protected:
    // A narrower window narrows an opened side that is wider than its share.
    void resizeEvent(QResizeEvent *Event) override;

private:
    QWidget *FClient;
    QSplitter *FOuter;
    QSplitter *FMiddle;
    TSideDockSite *FLeft;
    TSideDockSite *FRight;
    TSideDockSite *FBottom;
};

// Automatic dragging of a dockable window: pressing the left button on the
// window's own background and moving beyond the start-drag distance starts a
// drag; a rubber band shows the drop rectangle of the site under the cursor or
// the window's outline where it would float; releasing docks it there or
// moves it (a docked window floats at the cursor). Escape cancels.
class TDockDragger : public QObject
{
    Q_OBJECT
public:
    // Without sites the dragger looks them up when a drag starts.
    explicit TDockDragger(QWidget *Form, TSideDockSites *Sites = nullptr);
    ~TDockDragger() override;

    QWidget *Form() const { return FForm; }
    bool Dragging() const { return FState == TState::Dragging; }
    // The rectangle the rubber band shows (global), empty when not dragging.
    QRect DragRect() const { return Dragging() ? FDragRect : QRect(); }
    // The site a release would dock into, nullptr for floating.
    TSideDockSite *TargetSite() const { return Dragging() ? FTarget.data() : nullptr; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    enum class TState { Idle, Pressed, Dragging };

    void BeginDrag();
    void DragTo(const QPoint &Global);
    void Drop(const QPoint &Global);
    void CancelDrag();
    void EndDrag();
    TSideDockSites *Sites() const;
    QRect FloatingRect(const QPoint &Global) const;

    QPointer<QWidget> FForm;
    QPointer<TSideDockSites> FSites;
    TState FState = TState::Idle;
    QPoint FPressGlobal;
    QPoint FGrabOffset;
    QRect FDragRect;
    QPointer<TSideDockSite> FTarget;
    std::unique_ptr<QRubberBand> FRubberBand;
};

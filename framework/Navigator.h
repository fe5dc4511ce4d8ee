#pragma once

#include "framework/KeloForms.h"

#include <QList>
#include <QPointer>
#include <QString>

class QDate;
class QLabel;
class QTime;
class QPlainTextEdit;
class QScrollArea;
class TSideDockSite;

// The program's start page: the five work areas, each with a picture, a
// short description and a row of links that open the module window
// concerned and tell it what to show. It floats above the main window or
// docks into one of the main window's side dock sites, and comes back where
// it was.
//
// The navigator knows the module windows only by their class, which the
// program gives it (the windows live in higher layers):
//   TfmNavigator::SetZiel(TfmNavigator::TZiel::Patienten, &TfmPatienten::staticMetaObject);
// A link whose window has no class stays disabled.
//
// Opening a module: WM_OPENMODULE with its class to the main window, then the
// link's WM_DATAMESSAGE to the module's window.
class TfmNavigator : public THostForm
{
    Q_OBJECT
public:
    enum class TZiel { Patienten, Terminplanung, Rechnungswesen, Tutorial, Theorie, Optionen, Hilfe, Kostenarten };
    static constexpr int ZielAnzahl = 8;
    static void SetZiel(TZiel Ziel, const QMetaObject *Klasse);
    static const QMetaObject *Ziel(TZiel Ziel);

    static constexpr int DesignBreite = 495;
    static constexpr int DesignHoehe = 352;

    explicit TfmNavigator(QWidget *Owner = nullptr);
    ~TfmNavigator() override;

    // The one navigator, nullptr while it is closed.
    static TfmNavigator *Instance();

    QLabel *Link(const QString &Name) const;
    QList<QLabel *> Links() const { return FLinks; }
    // The link under the mouse (highlighted), nullptr when none.
    QLabel *SelectedLabel() const;
    // What a click on the link does (nothing while it is disabled).
    void ClickLink(QLabel *Label);

    // Docked into a side dock site of the main window.
    bool Docked() const;
    // The name of the dock site it is docked in, empty while it floats.
    QString HostName() const;

    // "nächste Diagnose", "nächste Therapie" and "ausgewählte Patienten" are
    // enabled while their query finds a row; every link while its window has
    // a class.
    void UpdateLinkStates();
    // The next appointment flagged for diagnosis (or therapy) after now; 0 when none.
    static int NaechsterTermin(bool Therapie);
    // The same after the given moment.
    static int NaechsterTermin(bool Therapie, const QDate &Tag, const QTime &Zeit);
    // The first patient of the accounting window's selection; 0 when none.
    static int ErstePatientenauswahl();

    // The floating or docked look, then the layout.
    void ApplyLook();
    void Relayout();
    // The narrowest column that shows every group without breaking a word:
    // the picture column, then the longest word of a description, the widest
    // link and the widest caption.
    int Spaltenbreite() const;

    void SavePlacement() override;

protected:
    void FinishCreation() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    bool event(QEvent *Event) override;
    void DoNotify(TMessage &Message) override;
    void DoDeleted(TMessage &Message) override { Stored(Message); }
    void DoInserted(TMessage &Message) override { Stored(Message); }
    void DoChanged(TMessage &Message) override { Stored(Message); }

private:
    struct TGruppe
    {
        QWidget *Panel = nullptr;
        QWidget *Title = nullptr;
        QLabel *Picture = nullptr;
        QLabel *Caption = nullptr;
        QPlainTextEdit *Description = nullptr;
        QWidget *Items = nullptr;
        QList<QLabel *> Links;
    };

    TGruppe *AddGroup(QWidget *Column, const QString &Name, const QString &Caption, int Icon,
                      const QString &Description);
    QLabel *AddLink(TGruppe *Group, const QString &Name, const QString &Caption);
    void Select(QLabel *Label);
    int LayoutLinks(TGruppe &Group, int Width);
    int GroupHeight(TGruppe &Group, int Width);
    void ApplyImagesAndFonts();
    void Stored(const TMessage &Message);
    void OpenWith(TZiel Ziel, const QList<TMessage> &Messages);
    void FollowDocking();
    void RememberHost();

    QScrollArea *scrOverview = nullptr;
    QWidget *pnlOverview = nullptr;
    QLabel *pnlTitle = nullptr;
    QWidget *pnlTheorie = nullptr;
    QLabel *pnlTheorieTitle = nullptr;
    QWidget *pnlPraxis = nullptr;
    QLabel *pnlPraxisTitle = nullptr;
    QList<TGruppe *> FGroups;
    TGruppe *FSonstiges = nullptr;
    QList<QLabel *> FLinks;
    QPointer<QLabel> FSelectedLabel;
    QString FHostName;
    bool FLayingOut = false;
    bool FDockedLook = false;
};

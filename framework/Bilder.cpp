/*
 * Loads every program picture into image lists per family and size, keeps the display size read
 * from the settings, and applies that size to windows. Each constructor loads all lists from the
 * resources and reads the chosen size, and the last module constructed becomes the one Instance
 * returns. SetComponents runs TDisplaySizeWalk over a widget tree: each widget gets the scaled
 * font and at most one size rule by interface, forms are realigned after their children, and tool
 * bars get their resize handler after the whole tree. Scaled converts design sizes by the ratio of
 * the current button width to 23, and PatientImageIndex picks patient-tree pictures from the
 * billing facts.
 */
#include "framework/Bilder.h"

#include "core/Field.h"
#include "core/PatientImageFacts.h"
#include "core/StdRegistry.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeView>
#include <QStyle>
#include <stdexcept>

// Resources of a static library are registered by hand, outside any namespace.
static void initIconResources()
{
    // Q_INIT_RESOURCE must be used outside any namespace, so it sits in its own static function.
    Q_INIT_RESOURCE(kelo_icons);
}

namespace {

// Set by each constructor and cleared only by the destructor of that same module.
TBilderModule *gInstance = nullptr;

// Indexed by the dimension, from dn16x16 to dn32x32.
constexpr int kPixels[] = {16, 24, 32};

struct FamilyInfo
{
    TImageFamily family;
    const char *name;
    // Pictures per size, numbered 0 to count - 1 in the resource paths.
    int count;
    bool greyWhenDisabled;  // drawn blended and grey on disabled buttons
};

// In the order of TImageFamily.
constexpr FamilyInfo kFamilyInfo[] = {
    {TImageFamily::Application, "Application", 20, true},
    {TImageFamily::Action, "Action", 28, true},
    {TImageFamily::View, "View", 18, true},
    {TImageFamily::ViewState, "ViewState", 4, false},
    {TImageFamily::Patient, "Patient", 20, false},
    {TImageFamily::Option, "Option", 2, false},
    {TImageFamily::Theory, "Theory", 1, false},
    {TImageFamily::Help, "Help", 1, false},
    {TImageFamily::Misc, "Misc", 8, false},
};

const FamilyInfo &info(TImageFamily family)
{
    // Indexes the table by the family's numeric value, so the table's order must match the enum.
    return kFamilyInfo[static_cast<int>(family)];
}

const char *const kNavigatorButtonNames[] = {"first", "prior", "next", "last", "insert",
                                             "delete", "edit", "post", "cancel", "refresh"};
// A navigator takes glyphs for its first nine buttons, FIRST to CANCEL.
constexpr int kNavigatorGlyphButtons = 9;

bool isPanel(const QWidget *widget)
{
    // A panel is a plain QWidget or QFrame, not a subclass of either, or any class that inherits
    // TPanel.
    return widget && (widget->metaObject() == &QWidget::staticMetaObject
                      || widget->metaObject() == &QFrame::staticMetaObject || widget->inherits("TPanel"));
}

void setPointSize(QWidget *widget, int pointSize)
{
    QFont font = widget->font();
    font.setPointSize(pointSize);
    widget->setFont(font);
}

// One application of the display size to a window: the walk of
// TBilderModule::SetComponents.
class TDisplaySizeWalk
{
public:
    TDisplaySizeWalk(const TBilderModule &bilder, int defaultFontSize)
        : FBilder(bilder), FFontSize(bilder.Scaled(defaultFontSize)) {}

    void Run(QObject *root)
    {
        visit(root);
        // Tool bars are laid out once every size of the window is known.
        for (IDisplaySizeHostControlBar *bar : FHostControlBars)
            bar->CallResizeHandler();
    }

private:
    void visit(QObject *component)
    {
        auto *control = qobject_cast<QWidget *>(component);
        if (control) {
            applyClassRule(control);
            // Data grids keep their fonts here; their rule sets the title font instead.
            if (FFontSize > 0 && !dynamic_cast<IDisplaySizeDataGrid *>(control))
                setPointSize(control, FFontSize);
        }
        // The walk is depth first: each widget gets its rule and font before its children are
        // visited.
        const QObjectList owned = component->children();
        for (QObject *child : owned)
            visit(child);
        // Forms are realigned only after all their children have been sized, with the current
        // magnification as minimum scale.
        if (auto *form = dynamic_cast<IDisplaySizeForm *>(component)) {
            form->SetMinimumScale(FBilder.Magnification());
            form->RealignContainerControls();
        }
    }

    void applyClassRule(QWidget *control)
    {
        // The chain is ordered: a control gets only the first rule whose interface or class it
        // matches.
        if (dynamic_cast<IDisplaySizeHostForm *>(control)) {
            sizeHostForm(control);
        } else if (auto *dockForm = dynamic_cast<IDisplaySizeDockForm *>(control)) {
            const QSize size(FBilder.Scaled(386), FBilder.Scaled(350));
            // A floating dock form is resized now; a docked one only stores the size for when it
            // is undocked.
            if (dockForm->IsFloating())
                control->resize(size);
            else
                dockForm->SetUndockedSize(size);
        } else if (auto *pageControl = dynamic_cast<IDisplaySizeHostPageControl *>(control)) {
            pageControl->SetControlPanelWidth(FBilder.Scaled(205));
        } else if (auto *hostBar = dynamic_cast<IDisplaySizeHostControlBar *>(control)) {
            // Only collected here; their resize handler runs in Run after the whole walk.
            FHostControlBars.append(hostBar);
        } else if (auto *dockBar = dynamic_cast<IDisplaySizeDockControlBar *>(control)) {
            dockBar->SetButtonImages(&FBilder.ActionImages());
            dockBar->SetButtonSize(FBilder.ButtonWidth(), FBilder.ButtonHeight());
        } else if (auto *user = dynamic_cast<IImageListUser *>(control)) {
            applyImages(control, *user);
        } else if (dynamic_cast<IDisplaySizeTreeSearchEdit *>(control)) {
            // The panel that holds the search edit gets the scaled height 25.
            if (isPanel(control->parentWidget()))
                control->parentWidget()->setFixedHeight(FBilder.Scaled(25));
        } else if (auto *dataGrid = dynamic_cast<IDisplaySizeDataGrid *>(control)) {
            dataGrid->SetTitleFontSize(FFontSize);
        } else if (auto *stringGrid = qobject_cast<QTableWidget *>(control)) {
            setPointSize(stringGrid, FFontSize);
        } else if (auto *tabSet = qobject_cast<QTabBar *>(control)) {
            // The tabs of a page control size themselves; only a tab set of
            // its own (bookmarks) gets the scaled height.
            if (!qobject_cast<QTabWidget *>(tabSet->parentWidget())) {
                // Example: with ButtonWidth 31, the bar becomes Scaled(18) = 25 pixels high.
                tabSet->setFixedHeight(FBilder.Scaled(18));
                if (isPanel(tabSet->parentWidget()))
                    tabSet->parentWidget()->setFixedHeight(FBilder.Scaled(18));
            }
        } else if (auto *navigator = dynamic_cast<IDisplaySizeNavigator *>(control)) {
            sizeNavigator(control, *navigator);
        }
    }

    void sizeHostForm(QWidget *form)
    {
        // The size is the window's outer size; inside the program's frame
        // that is the sub-window around the form.
        QWidget *window = form;
        // When the form sits in an MDI sub-window, that frame is what gets resized.
        if (auto *subWindow = qobject_cast<QMdiSubWindow *>(form->parentWidget()))
            window = subWindow;
        const Qt::WindowStates state = window->windowState();
        // Maximized, minimized and full-screen states are cleared first so the resize applies to
        // the normal geometry; the state is restored afterwards.
        window->setWindowState(state & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
        // Never smaller than the window's controls need at this size.
        window->resize(QSize(FBilder.Scaled(637), FBilder.Scaled(409)).expandedTo(window->minimumSizeHint()));
        window->setWindowState(state);
    }

    void applyImages(QWidget *control, IImageListUser &user)
    {
        // Each list is replaced, found by its name, with the list of the same family at the
        // current size. A name that matches no family keeps its list.
        if (const TPngImageList *images = user.ImageList()) {
            if (const TPngImageList *current = FBilder.ImageListFor(images->Name()))
                user.SetImageList(current);
        }
        if (const TPngImageList *stateImages = user.StateImageList()) {
            if (const TPngImageList *current = FBilder.ImageListFor(stateImages->Name()))
                user.SetStateImageList(current);
        }
        auto *view = qobject_cast<QAbstractItemView *>(control);
        // Only item views that have an image list get the icon size.
        if (!view || !user.ImageList())
            return;
        view->setIconSize(user.ImageList()->IconSize());
        if (auto *tree = qobject_cast<QTreeView *>(view)) {
            // The smallest indent that still leaves room for the picture.
            const int styleIndent = tree->style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, tree);
            // Example: an image list 24 wide and a style indent of 20 give an indent of 28.
            tree->setIndentation(qMax(styleIndent, user.ImageList()->Width() + 4));
        }
    }

    void sizeNavigator(QWidget *control, IDisplaySizeNavigator &navigator)
    {
        const QVector<TNavigateBtn> visible = navigator.VisibleButtons();
        // Only buttons from FIRST to CANCEL get glyphs; refresh keeps its own.
        for (TNavigateBtn button : visible)
            if (static_cast<int>(button) < kNavigatorGlyphButtons)
                navigator.SetGlyphs(button, FBilder.NavigatorGlyphs(button));
        // One button width per visible button: five buttons at width 23 give 115 pixels.
        control->setFixedSize(static_cast<int>(visible.size()) * FBilder.ButtonWidth(), FBilder.ButtonHeight());
    }

    const TBilderModule &FBilder;
    const int FFontSize;
    QVector<IDisplaySizeHostControlBar *> FHostControlBars;
};

} // namespace

TBilderModule::TBilderModule(const IPatientImageFacts *facts, QObject *parent)
    : QObject(parent), FFacts(facts)
{
    // Pictures load before the size is read, from a default-constructed TStdRegistry.
    loadImages();
    TStdRegistry settings;
    readDisplaySize(settings);
    // A missing picture throws before this point, so a failed construction leaves gInstance as it
    // was.
    gInstance = this;
}

TBilderModule::TBilderModule(const IPatientImageFacts *facts, TStdRegistry &settings, QObject *parent)
    : QObject(parent), FFacts(facts)
{
    loadImages();
    readDisplaySize(settings);
    gInstance = this;
}

TBilderModule::~TBilderModule()
{
    // A module destroyed after a newer one was built leaves the newer instance in place.
    if (gInstance == this)
        gInstance = nullptr;
}

TBilderModule *TBilderModule::Instance()
{
    return gInstance;
}

QString TBilderModule::FamilyName(TImageFamily family)
{
    return QString::fromLatin1(info(family).name);
}

int TBilderModule::FamilyCount(TImageFamily family)
{
    return info(family).count;
}

void TBilderModule::loadImages()
{
    initIconResources();
    for (const FamilyInfo &family : kFamilyInfo) {
        // Every family is loaded at all three sizes; one missing file stops the whole load with a
        // runtime_error.
        for (int dimension = dn16x16; dimension <= dn32x32; ++dimension) {
            const int pixels = kPixels[dimension];
            QVector<QIcon> icons;
            icons.reserve(family.count);
            for (int index = 0; index < family.count; ++index) {
                const QString path = QStringLiteral(":/kelo/icons/%1/%2/%3.png").arg(family.name).arg(pixels).arg(index);
                const QPixmap pixmap(path);
                if (pixmap.isNull())
                    throw std::runtime_error(
                        QStringLiteral("Das Bild %1 fehlt im Programm.").arg(path).toStdString());
                QIcon icon;
                icon.addPixmap(pixmap, QIcon::Normal);
                // Only families marked greyWhenDisabled get a separate pixmap for the disabled
                // state.
                if (family.greyWhenDisabled)
                    icon.addPixmap(greyedPixmap(pixmap), QIcon::Disabled);
                icons.append(icon);
            }
            // List names are "pngl", the family and the size, such as pnglAction24x24;
            // ImageListFor matches on these.
            TPngImageList list(QStringLiteral("pngl%1%2x%2").arg(family.name).arg(pixels), pixels, std::move(icons));
            // Catalog trees draw the first three View pictures over their
            // icons as the relevance marks.
            if (family.family == TImageFamily::View)
                for (int overlay = 0; overlay < 3; ++overlay)
                    list.SetOverlay(overlay, overlay);
            FImages[static_cast<int>(family.family)][dimension] = std::move(list);
        }
    }
}

void TBilderModule::readDisplaySize(TStdRegistry &settings)
{
    if (!settings.OpenKey("Voreinstellungen\\Tipps und Darstellung", false))
        return;
    // The default is the current size in the stored 1-based form, so an absent value keeps it; a
    // missing section above also leaves it unchanged.
    const int stored = settings.ReadIntegerDef("Komponenten", static_cast<int>(FDimension) + 1);
    // Only the program writes this value (1 to 3); anything else, edited by
    // hand, leaves the small size rather than guessing.
    if (stored >= 1 && stored <= 3)
        FDimension = static_cast<TDimension>(stored - 1);
}

int TBilderModule::ButtonWidth() const
{
    // The Application list at the current size sets both button dimensions, with 7 and 6 pixels
    // added.
    return ApplicationImages().Width() + 7;
}

int TBilderModule::ButtonHeight() const
{
    return ApplicationImages().Height() + 6;
}

int TBilderModule::Scaled(int designSize) const
{
    // Widened to long long so the product cannot overflow.
    const long long numerator = static_cast<long long>(designSize) * ButtonWidth();
    // Ceiling of numerator / 23, also for negative sizes.
    const long long quotient = numerator / 23;
    // Example: with ButtonWidth 23, Scaled returns designSize unchanged. With 31, Scaled(18) = 558
    // / 23 rounded up = 25. Scaled(-1) = -31 / 23 gives quotient -1 and remainder -8, so it stays
    // -1.
    return static_cast<int>(quotient + ((numerator % 23 > 0) ? 1 : 0));
}

const TPngImageList &TBilderModule::Images(TImageFamily family, TDimension dimension) const
{
    // No range check: family and dimension must be valid.
    return FImages[static_cast<int>(family)][dimension];
}

QIcon TBilderModule::IconAtEverySize(TImageFamily family, int index) const
{
    QIcon icon;
    for (int dimension = dn16x16; dimension <= dn32x32; ++dimension) {
        const TPngImageList &list = Images(family, static_cast<TDimension>(dimension));
        // An index that a size lacks gives a null icon, and that size is skipped.
        const QIcon one = list.Icon(index);
        if (one.isNull())
            continue;
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
            icon.addPixmap(one.pixmap(list.IconSize(), 1.0, mode), mode);
    }
    return icon;
}

const TPngImageList *TBilderModule::ImageListFor(const QString &name) const
{
    // The first word contained in the name wins, so this order decides for a name that contains
    // several words.
    static const std::pair<const char *, TImageFamily> order[] = {
        {"View", TImageFamily::View},       {"Theory", TImageFamily::Theory},
        {"Patient", TImageFamily::Patient}, {"Option", TImageFamily::Option},
        {"Misc", TImageFamily::Misc},       {"Help", TImageFamily::Help},
        {"Application", TImageFamily::Application}, {"Action", TImageFamily::Action},
    };
    for (const auto &[word, family] : order)
        if (name.contains(QLatin1String(word)))
            return &Images(family, FDimension);
    return nullptr;
}

void TBilderModule::SetComponents(QWidget *winControl, int defaultFontSize) const
{
    if (!winControl)
        return;
    TDisplaySizeWalk(*this, defaultFontSize).Run(winControl);
}

int TBilderModule::PatientBaseImage(std::optional<int> Geschlecht)
{
    // A value other than male (0) or female (1) counts as unknown rather
    // than lending the patient another object's icon.
    if (Geschlecht == 0)
        return PatientImage::PatientMaennlich;
    if (Geschlecht == 1)
        return PatientImage::PatientWeiblich;
    return PatientImage::PatientUnbekannt;
}

int TBilderModule::PatientImageIndex(int index, int id, int idTyp) const
{
    // Without facts, nothing counts as billed.
    auto billed = [&](int kind) { return FFacts && FFacts->References(id, kind) > 0; };
    switch (idTyp) {
    case IDTyp::Befragung:
        // Billing wins over the index; otherwise a nonzero index selects the described picture.
        if (billed(idTyp))
            return PatientImage::BefragungAbgerechnet;
        return index != 0 ? PatientImage::BefragungBeschrieben : PatientImage::Befragung;
    case IDTyp::Behandlung:
        if (billed(idTyp))
            return PatientImage::BehandlungAbgerechnet;
        return index != 0 ? PatientImage::BehandlungBeschrieben : PatientImage::Behandlung;
    case IDTyp::Einzeltermin:
        // An unbilled appointment keeps the caller's index.
        return billed(idTyp) ? int(PatientImage::TerminAbgerechnet) : index;
    case IDTyp::Patient: {
        // A negative index asks for the base picture from the patient's recorded sex.
        if (index < 0)
            index = PatientBaseImage(FFacts ? FFacts->PatientGeschlecht(id) : std::nullopt);
        if (billed(idTyp)) {
            // Only the three base pictures have billed versions; any other index is returned
            // unchanged.
            switch (index) {
            case PatientImage::PatientUnbekannt: return PatientImage::PatientUnbekanntAbgerechnet;
            case PatientImage::PatientMaennlich: return PatientImage::PatientMaennlichAbgerechnet;
            case PatientImage::PatientWeiblich: return PatientImage::PatientWeiblichAbgerechnet;
            default: break;
            }
        }
        return index;
    }
    default:
        return index;
    }
}

QString TBilderModule::NavigatorGlyphName(TNavigateBtn button, TDimension dimension)
{
    // No range check: button must index one of the ten names.
    const char *name = kNavigatorButtonNames[static_cast<int>(button)];
    if (dimension == dn16x16)
        return QStringLiteral("dbn_%1").arg(QLatin1String(name));
    // Sizes other than dn16x16 append "_dim" and the dimension's number to the name.
    return QStringLiteral("dbn_%1_dim%2").arg(QLatin1String(name)).arg(static_cast<int>(dimension));
}

QPixmap TBilderModule::NavigatorGlyphs(TNavigateBtn button) const
{
    const QString path = QStringLiteral(":/kelo/glyphs/%1.png").arg(NavigatorGlyphName(button, FDimension));
    QPixmap glyphs(path);
    // A missing glyph throws, just as a missing picture does during loading.
    if (glyphs.isNull())
        throw std::runtime_error(QStringLiteral("Das Bild %1 fehlt im Programm.").arg(path).toStdString());
    return glyphs;
}

int FieldToIndex(const TField &field)
{
    // A null field maps to -1, and IndexToField maps any negative value back to null, so the pair
    // round-trips.
    return field.IsNull() ? -1 : field.AsInteger();
}

void IndexToField(int value, TField &field)
{
    if (value < 0)
        field.Clear();
    else
        field.SetAsInteger(value);
}

#pragma once

// What TBilderModule::SetComponents needs from the framework's controls. The
// rules for the display size live in the image module; the controls that the
// rules treat specially (host and dock forms, host page controls and bars,
// navigators …) take part by implementing the matching interface here, so the
// image module needs no knowledge of the classes themselves:
//
//   class TKeloForm : public QWidget, public IDisplaySizeForm { … };
//   class THostForm : public TSearchForm, public IDisplaySizeHostForm { … };
//
// SetComponents finds them with dynamic_cast while it walks a window.

#include <QSize>
#include <QVector>

class QPixmap;
class TPngImageList;

// A host form (THostForm): as a whole window ⌈637 m⌉ × ⌈409 m⌉.
class IDisplaySizeHostForm
{
public:
    virtual ~IDisplaySizeHostForm() = default;
};

// A dock form (TDockForm): ⌈386 m⌉ × ⌈350 m⌉, applied to the window while it
// floats and kept as its torn-off size while it is docked.
class IDisplaySizeDockForm
{
public:
    virtual ~IDisplaySizeDockForm() = default;
    virtual bool IsFloating() const = 0;
    virtual void SetUndockedSize(const QSize &size) = 0;
};

// A host page control (THostPageControl): its control panel takes the width
// and remembers it as the panel width to restore.
class IDisplaySizeHostPageControl
{
public:
    virtual ~IDisplaySizeHostPageControl() = default;
    virtual void SetControlPanelWidth(int width) = 0;
};

// A host control bar (THostControlBar): lays its tool bars out again once the
// whole window has its new sizes, by calling its resize handler when one is set.
class IDisplaySizeHostControlBar
{
public:
    virtual ~IDisplaySizeHostControlBar() = default;
    virtual void CallResizeHandler() = 0;
};

// A dock control bar (TDockControlBar): action images and button size.
class IDisplaySizeDockControlBar
{
public:
    virtual ~IDisplaySizeDockControlBar() = default;
    virtual void SetButtonImages(const TPngImageList *images) = 0;
    virtual void SetButtonSize(int width, int height) = 0;
};

// A control showing pictures of an icon family (tree and list views): it gets
// the same family at the current size.
class IImageListUser
{
public:
    virtual ~IImageListUser() = default;
    virtual const TPngImageList *ImageList() const = 0;
    virtual void SetImageList(const TPngImageList *images) = 0;
    virtual const TPngImageList *StateImageList() const { return nullptr; }
    virtual void SetStateImageList(const TPngImageList *) {}
};

// A tree search edit (TSrchAVLTrvEdit): the panel it sits on is ⌈25 m⌉ high.
class IDisplaySizeTreeSearchEdit
{
public:
    virtual ~IDisplaySizeTreeSearchEdit() = default;
};

// A data grid (TKeloDBGrid): only its title font follows the display size.
class IDisplaySizeDataGrid
{
public:
    virtual ~IDisplaySizeDataGrid() = default;
    virtual void SetTitleFontSize(int pointSize) = 0;
};

// The buttons of a data navigator, in the navigator's order.
enum class TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };

// A data navigator: glyphs of the current size for its visible buttons,
// ButtonWidth per visible button and ButtonHeight high.
class IDisplaySizeNavigator
{
public:
    virtual ~IDisplaySizeNavigator() = default;
    virtual QVector<TNavigateBtn> VisibleButtons() const = 0;
    // `glyphs` holds the normal and the disabled glyph side by side.
    virtual void SetGlyphs(TNavigateBtn button, const QPixmap &glyphs) = 0;
};

// A framework form (TKeloForm): its minimum scale is the magnification, and
// its registered containers are laid out again afterwards.
class IDisplaySizeForm
{
public:
    virtual ~IDisplaySizeForm() = default;
    virtual void SetMinimumScale(double scale) = 0;
    virtual void RealignContainerControls() = 0;
};

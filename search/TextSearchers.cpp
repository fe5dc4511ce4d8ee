/*
 * Searchers for the text of a single control, each bound to its widget through a QPointer, so a
 * deleted widget reads as null. Initialize sets the starting point and Select shows the current
 * match. For edits and combo boxes, Leave undoes what Select changed on screen. These two read the
 * text through SearchText and take the match bounds from FirstMatch and LastMatch. The browser
 * searcher instead finds its own occurrences with QTextDocument::find and keeps the current one in
 * FTextRange. Every Select brings its control into view with ShowSearchedControl.
 */
#include "search/TextSearchers.h"

#include "search/SearchEngine.h"
#include "search/SearcherSupport.h"
#include "search/VisibleSelection.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextEdit>

// --- TCustomEditSearch -------------------------------------------------------

namespace {

// Accepts only line, plain-text and rich-text edits and their subclasses, a text browser among
// them; any other widget gives null, and the constructor then throws.
QWidget *EditControl(const TSearchItem &Item)
{
    QWidget *Control = Item.AsWidget();
    if (qobject_cast<QLineEdit *>(Control) || qobject_cast<QPlainTextEdit *>(Control) ||
        qobject_cast<QTextEdit *>(Control))
        return Control;
    return nullptr;
}

} // namespace

TCustomEditSearch::TCustomEditSearch(TCustomSearchEngine *Sender, const TSearchItem &Item)
    : TStringSearch(Sender, Item), FCustomEdit(EditControl(Item))
{
    if (!FCustomEdit)
        throw ESearchError::CreateUnknownClass(this, Item);
    // Made only after the check above, so FHideSelection exists whenever FCustomEdit was set at
    // construction.
    FHideSelection = std::make_unique<TVisibleSelection>(FCustomEdit);
}

TCustomEditSearch::~TCustomEditSearch() = default;

QString TCustomEditSearch::SearchText() const
{
    if (auto *Line = qobject_cast<QLineEdit *>(FCustomEdit))
        return Line->text();
    if (auto *Plain = qobject_cast<QPlainTextEdit *>(FCustomEdit))
        return Plain->toPlainText();
    if (auto *Rich = qobject_cast<QTextEdit *>(FCustomEdit))
        return Rich->toPlainText();
    return {};
}

// Without a selection, a line edit reports the cursor position; a text cursor's selectionStart is
// already its position when nothing is selected.
int TCustomEditSearch::SelectionStart() const
{
    if (auto *Line = qobject_cast<QLineEdit *>(FCustomEdit))
        return Line->hasSelectedText() ? Line->selectionStart() : Line->cursorPosition();
    if (auto *Plain = qobject_cast<QPlainTextEdit *>(FCustomEdit))
        return Plain->textCursor().selectionStart();
    if (auto *Rich = qobject_cast<QTextEdit *>(FCustomEdit))
        return Rich->textCursor().selectionStart();
    return 0;
}

// One more than the selection start: a cursor at position 4 gives a bookmark of 5. With no edit
// left, the bookmark is 0.
void TCustomEditSearch::Initialize() { SetBookmark(FCustomEdit ? SelectionStart() + 1 : 0); }

void TCustomEditSearch::Select()
{
    if (!FCustomEdit)
        return;
    // The selection must be drawn in the focused colours first, because the focus stays in the
    // search dialog and an unfocused edit shows its selection faintly.
    FHideSelection->Show();
    ShowSearchedControl(FCustomEdit);
    if (auto *Line = qobject_cast<QLineEdit *>(FCustomEdit)) {
        // LastMatch is the end just past the match, so the length is the difference: FirstMatch 3
        // and LastMatch 7 select the four characters from 3 to 6.
        Line->setSelection(FirstMatch(), LastMatch() - FirstMatch());
    } else {
        // The anchor goes to the match start and the position, with KeepAnchor, to its end, which
        // gives the same range as the line-edit branch.
        auto Choose = [this](auto *Edit) {
            QTextCursor Cursor = Edit->textCursor();
            Cursor.setPosition(FirstMatch());
            Cursor.setPosition(LastMatch(), QTextCursor::KeepAnchor);
            Edit->setTextCursor(Cursor);
            Edit->ensureCursorVisible();
        };
        if (auto *Plain = qobject_cast<QPlainTextEdit *>(FCustomEdit))
            Choose(Plain);
        else if (auto *Rich = qobject_cast<QTextEdit *>(FCustomEdit))
            Choose(Rich);
    }
    FCustomEdit->update();
}

void TCustomEditSearch::Leave() { FHideSelection->Restore(); }

// --- TCustomComboBoxSearch ---------------------------------------------------

TCustomComboBoxSearch::TCustomComboBoxSearch(TCustomSearchEngine *Sender, const TSearchItem &Item)
    : TStringSearch(Sender, Item), FCustomComboBox(SearchedObject<QComboBox>(this, Item))
{
}

// Leave runs here as well, so a lookup box never keeps the highlight colours after its searcher is
// gone.
TCustomComboBoxSearch::~TCustomComboBoxSearch() { Leave(); }

QString TCustomComboBoxSearch::SearchText() const
{
    return FCustomComboBox ? FCustomComboBox->currentText() : QString();
}

void TCustomComboBoxSearch::Initialize()
{
    // Only an editable box has a selection to start from; for a lookup box the bookmark is left as
    // it is.
    if (FCustomComboBox && FCustomComboBox->lineEdit())
        SetBookmark(FCustomComboBox->lineEdit()->selectionStart() + 1);
}

void TCustomComboBoxSearch::Select()
{
    if (!FCustomComboBox)
        return;
    ShowSearchedControl(FCustomComboBox);
    if (QLineEdit *Edit = FCustomComboBox->lineEdit()) {
        Edit->setSelection(FirstMatch(), LastMatch() - FirstMatch());
        return;
    }
    // The box's own palette is saved only once. A second Select must not save the marked palette
    // as if it were the original.
    if (!FColor) {
        FOwnPaletteSet = FCustomComboBox->testAttribute(Qt::WA_SetPalette);
        FColor = FCustomComboBox->palette();
    }
    QPalette Marked = *FColor;
    const QColor Highlight = FColor->color(QPalette::Active, QPalette::Highlight);
    for (QPalette::ColorRole Role : {QPalette::Button, QPalette::Base, QPalette::Window})
        Marked.setColor(Role, Highlight);
    for (QPalette::ColorRole Role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
        Marked.setColor(Role, Qt::white);
    FCustomComboBox->setPalette(Marked);
}

void TCustomComboBoxSearch::Leave()
{
    if (!FCustomComboBox)
        return;
    if (QLineEdit *Edit = FCustomComboBox->lineEdit())
        Edit->setSelection(Edit->cursorPosition(), 0);
    if (FColor) {
        // A palette the box had set itself is put back. Otherwise an empty QPalette lets the box
        // inherit its colours again.
        FCustomComboBox->setPalette(FOwnPaletteSet ? *FColor : QPalette());
        FColor.reset();
    }
}

// --- TWebBrowserSearch -------------------------------------------------------

TWebBrowserSearch::TWebBrowserSearch(TCustomSearchEngine *Sender, const TSearchItem &Item)
    : TSearchObject(Sender, Item), FWebBrowser(SearchedObject<QTextBrowser>(this, Item))
{
}

// The browser loads its pages synchronously, so there is nothing to wait for.
void TWebBrowserSearch::Initialize() { FTextRange = QTextCursor(FWebBrowser->document()); }

// With an empty pattern, or when nothing is found, the result is a null cursor and FFound becomes
// false. FTextRange then keeps the last occurrence. A cursor holding a selection makes the search
// start after it (or before it when going backwards), so Next and Prior step over the current
// match.
void TWebBrowserSearch::Find(bool Backwards)
{
    if (!FWebBrowser) {
        FFound = false;
        return;
    }
    const QString Pattern = SearchEngine()->SearchPattern();
    const QTextCursor Found = Pattern.isEmpty() ? QTextCursor()
                              : FWebBrowser->document()->find(Pattern, FTextRange,
                                                              Backwards ? QTextDocument::FindBackward
                                                                        : QTextDocument::FindFlags());
    FFound = !Found.isNull();
    if (FFound)
        FTextRange = Found;
}

// Both starts reset FTextRange even while an earlier match is held. Last searches backwards from
// the document's end.
void TWebBrowserSearch::First()
{
    if (FWebBrowser)
        FTextRange = QTextCursor(FWebBrowser->document());
    Find(false);
}

void TWebBrowserSearch::Last()
{
    if (FWebBrowser) {
        FTextRange = QTextCursor(FWebBrowser->document());
        FTextRange.movePosition(QTextCursor::End);
    }
    Find(true);
}

void TWebBrowserSearch::Next() { Find(false); }

void TWebBrowserSearch::Prior() { Find(true); }

void TWebBrowserSearch::Select()
{
    if (!FWebBrowser || !FFound)
        return;
    ShowSearchedControl(FWebBrowser);
    QTextCharFormat Marked;
    Marked.setBackground(QColor(0x00, 0xFF, 0x00));  // Lime
    Marked.setFontWeight(QFont::Bold);
    // The format is merged into the document itself, so the mark stays in the page after the
    // search moves on.
    FTextRange.mergeCharFormat(Marked);
    // A collapsed copy at the match's end becomes the browser cursor. The view scrolls there
    // without drawing a selection over the mark.
    QTextCursor Shown(FTextRange);
    Shown.setPosition(FTextRange.selectionEnd());
    FWebBrowser->setTextCursor(Shown);
    FWebBrowser->ensureCursorVisible();
}

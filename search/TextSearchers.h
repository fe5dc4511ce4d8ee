#pragma once

// Searchers for the text of single controls: line, plain-text and rich-text
// edits, combo boxes, and the help and theory pages of the text browser.

#include "search/SearchObject.h"

#include <QComboBox>
#include <QTextBrowser>

#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QTextCursor>

#include <memory>
#include <optional>

class TVisibleSelection;

// Line edits (data edits included), memos and rich-text edits.
class TCustomEditSearch : public TStringSearch
{
public:
    TCustomEditSearch(TCustomSearchEngine *Sender, const TSearchItem &Item);
    ~TCustomEditSearch() override;

    QString SearchText() const override;
    TSearchItem Target() const override { return FCustomEdit.data(); }
    void Initialize() override;
    void Select() override;
    void Leave() override;

private:
    int SelectionStart() const;

    QPointer<QWidget> FCustomEdit;
    std::unique_ptr<TVisibleSelection> FHideSelection;
};

// An editable combo box shows the match in its edit. A combo box that only
// offers a list (a lookup of a value) has no selectable text, so the whole
// box is shown in the highlight colours until the search leaves it.
class TCustomComboBoxSearch : public TStringSearch
{
public:
    TCustomComboBoxSearch(TCustomSearchEngine *Sender, const TSearchItem &Item);
    ~TCustomComboBoxSearch() override;

    QString SearchText() const override;
    TSearchItem Target() const override { return FCustomComboBox.data(); }
    void Initialize() override;
    void Select() override;
    void Leave() override;

private:
    QPointer<QComboBox> FCustomComboBox;
    // The lookup box's own colours while it is highlighted.
    std::optional<QPalette> FColor;
    bool FOwnPaletteSet = false;
};

// The occurrences of the pattern in a help or theory page, found as the
// browser finds text (anywhere, without case); the search condition does not
// apply. A found occurrence is marked in the page and stays marked.
class TWebBrowserSearch : public TSearchObject
{
public:
    TWebBrowserSearch(TCustomSearchEngine *Sender, const TSearchItem &Item);

    bool Bof() const override { return !FFound; }
    void First() override;
    void Prior() override;
    void Next() override;
    void Last() override;
    bool Eof() const override { return !FFound; }
    TSearchItem Target() const override { return FWebBrowser.data(); }
    void Initialize() override;
    void Select() override;

    const QTextCursor &TextRange() const { return FTextRange; }

private:
    void Find(bool Backwards);

    bool FFound = false;
    QTextCursor FTextRange;
    QPointer<QTextBrowser> FWebBrowser;
};

/*
 * Keeps the installed wrap-around question in a function-local static that starts empty, so asking
 * falls back to the default dialog until a function is installed.
 */
#include "search/SearchConfirmation.h"

#include "framework/KeloDialogs.h"

namespace {

TSearchConfirmation &InstalledConfirmation()
{
    static TSearchConfirmation confirmation;
    return confirmation;
}

} // namespace

bool DefaultSearchConfirmation(const QString &Text)
{
    return MessageDialog(Text, mtConfirmation, mbYes | mbNo, 0) == mrYes;
}

TSearchConfirmation SetSearchConfirmation(TSearchConfirmation Confirmation)
{
    // std::exchange hands back the previous function, so a caller can put it back afterwards.
    return std::exchange(InstalledConfirmation(), std::move(Confirmation));
}

bool AskSearchConfirmation(const QString &Text)
{
    const TSearchConfirmation &confirmation = InstalledConfirmation();
    return confirmation ? confirmation(Text) : DefaultSearchConfirmation(Text);
}

void ShowSearchNotFound(const QString &Text)
{
    MessageDialog(Text, mtInformation, mbOK, 0);
}

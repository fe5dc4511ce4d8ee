#include "search/SearchConfirmation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace {

TSearchConfirmation &InstalledConfirmation()
{
    static TSearchConfirmation confirmation;
    return confirmation;
}

} // namespace

bool DefaultSearchConfirmation(const QString &Text)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), Text,
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("SearchConfirmation"));
    // Spelled out: the German labels must not depend on a loaded Qt translation.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nein"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

TSearchConfirmation SetSearchConfirmation(TSearchConfirmation Confirmation)
{
    return std::exchange(InstalledConfirmation(), std::move(Confirmation));
}

bool AskSearchConfirmation(const QString &Text)
{
    const TSearchConfirmation &confirmation = InstalledConfirmation();
    return confirmation ? confirmation(Text) : DefaultSearchConfirmation(Text);
}

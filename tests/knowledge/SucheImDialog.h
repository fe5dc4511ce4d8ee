#pragma once

#include "core/MessageDialog.h"
#include "knowledge/Modulsuche.h"
#include "search/SearchDialog.h"
#include "search/SearchEngine.h"
#include "search/SearchDialogForm.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

// Runs the search dialog of a knowledge module window as the user would:
// chooses the region and, when Field is not negative, only that field, types
// the pattern, presses "Suchen" once and closes the dialog. A search that
// reaches the end is not started again.
inline void SucheImDialog(TModulsuche &Suche, QWidget *Sender, int Region, int Field, const QString &Pattern)
{
    TSearchDialog *Dialog = Suche.Dialog();
    const auto Translate = Dialog->OnCreateDlg;
    const TMessageDialogHandler Previous =
        SetMessageDialogHandler([](const QString &, TMsgDlgType, TMsgDlgButtons, int) { return mrNo; });
    Dialog->OnCreateDlg = [&](TfmSearchDlg *Form) {
        if (Translate)
            Translate(Form);
        QTimer::singleShot(0, Form, [=] {
            Form->cmbSearchRegion->setCurrentIndex(Region);
            if (Field >= 0 && Field < Form->lvSearchFields->topLevelItemCount())
                Form->lvSearchFields->topLevelItem(Field)->setSelected(true);
            Form->cmbSearchItem->setEditText(Pattern);
            Form->btnSuchen->click();
            Form->btnOK->click();
        });
    };
    Dialog->Execute(Sender);
    Dialog->OnCreateDlg = Translate;
    SetMessageDialogHandler(Previous);
}

// The first node in depth-first order whose text contains Pattern, ignoring case.
inline QTreeWidgetItem *ErsterKnotenMit(QTreeWidget *Tree, const QString &Pattern)
{
    for (QTreeWidgetItemIterator It(Tree); *It; ++It)
        if ((*It)->text(0).contains(Pattern, Qt::CaseInsensitive))
            return *It;
    return nullptr;
}

#pragma once

#include "clinical/KeloOleServer.h"
#include "core/MessageDialog.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A letter test in a folder of its own: the program's messages are recorded
// instead of shown, and a finished document is recorded instead of opened.
template <class TBasis = ::testing::Test>
class TBriefTest : public TBasis
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Vorher = SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            Meldungen << Msg;
            return int(mrOk);
        });
        TWordOLE::SetOpener([this](const QString &Pfad) {
            Geoeffnet << Pfad;
            return true;
        });
    }
    void TearDown() override
    {
        SetMessageDialogHandler(Vorher);
        TWordOLE::SetOpener({});
    }

    QTemporaryDir Dir;
    QStringList Meldungen;
    QStringList Geoeffnet;
    TMessageDialogHandler Vorher;
};

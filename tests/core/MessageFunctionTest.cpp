/*
 * Checks how MessageDialog picks who answers. An installed handler comes first, then the
 * presenter. Without either, the answer is the one Escape would give. SetMessagePresenter and
 * SetMessageDialogHandler both return the callable they replace, and each test puts it back so
 * later tests see the same setup.
 */
#include "core/MessageDialog.h"

#include <gtest/gtest.h>

#include <ostream>

// Below the windows nothing may be confirmed that nobody saw: without a
// presenter a question is answered as Escape would answer it.
namespace {

struct EscapeCase
{
    const char *Name;
    TMsgDlgButtons Buttons;
    int Answer;
};

void PrintTo(const EscapeCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class MessageFunctionWithoutPresenter : public ::testing::TestWithParam<EscapeCase>
{
};

} // namespace

TEST_P(MessageFunctionWithoutPresenter, AnswersAsEscapeWould)
{
    // An empty presenter leaves nothing to show the question. Per the cases, Cancel wins when
    // present, Yes/No without Cancel gives No, and OK alone gives Ok.
    const TMessageDialogHandler presenter = SetMessagePresenter({});
    EXPECT_EQ(MessageDialog(QStringLiteral("Patient löschen?"), mtConfirmation, GetParam().Buttons, 0),
              GetParam().Answer);
    SetMessagePresenter(presenter);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MessageFunctionWithoutPresenter,
    ::testing::Values(EscapeCase{"YesNoIsNo", mbYes | mbNo, mrNo},
                      EscapeCase{"YesNoCancelIsCancel", mbYes | mbNo | mbCancel, mrCancel},
                      EscapeCase{"OkIsOk", mbOK, mrOk},
                      EscapeCase{"OkCancelIsCancel", mbOK | mbCancel, mrCancel},
                      EscapeCase{"AbortRetryIgnoreIsCancel", mbAbort | mbRetry | mbIgnore, mrCancel},
                      EscapeCase{"NoButtonsIsCancel", 0, mrCancel}),
    [](const ::testing::TestParamInfo<EscapeCase> &Info) { return std::string(Info.param.Name); });

TEST(MessageFunction, AnInstalledHandlerAnswersBeforeThePresenterUntilRemoved)
{
    QStringList shown;
    const TMessageDialogHandler presenter =
        SetMessagePresenter([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            shown << QStringLiteral("Box: ") + Msg;
            return int(mrYes);
        });
    const TMessageDialogHandler previous = SetMessageDialogHandler([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
        shown << QStringLiteral("Handler: ") + Msg;
        return int(mrNo);
    });
    EXPECT_TRUE(MessageDialogHandlerInstalled());
    // The handler answers No while the presenter would answer Yes, so No shows the handler was
    // asked first.
    EXPECT_EQ(MessageDialog(QStringLiteral("eins"), mtConfirmation, mbYes | mbNo, 0), mrNo);
    SetMessageDialogHandler({});
    EXPECT_FALSE(MessageDialogHandlerInstalled());
    EXPECT_EQ(MessageDialog(QStringLiteral("zwei"), mtConfirmation, mbYes | mbNo, 0), mrYes);
    // The record proves the handler and the presenter were each asked once, in that order.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Handler: eins"), QStringLiteral("Box: zwei")}));
    SetMessageDialogHandler(previous);
    SetMessagePresenter(presenter);
}

#include "core/Anwendung.h"

#include <QMdiArea>

TfmAnwendung::TfmAnwendung(QWidget *parent)
    : QMainWindow(parent)
    , FMdiArea(new QMdiArea(this))
{
    setObjectName(QStringLiteral("fmAnwendung"));
    setWindowTitle(applicationTitle());
    FMdiArea->setObjectName(QStringLiteral("mdiArea"));
    FMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(FMdiArea);
    resize(1024, 720);
}

QString TfmAnwendung::applicationTitle()
{
    return QStringLiteral("KeloProfessional 3.1");
}

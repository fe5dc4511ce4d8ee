#pragma once

#include <QMainWindow>

class QMdiArea;

// The program's main frame: a multiple-document area that hosts the module
// windows as child windows.
class TfmAnwendung : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfmAnwendung(QWidget *parent = nullptr);

    QMdiArea *mdiArea() const { return FMdiArea; }

    static QString applicationTitle();

private:
    QMdiArea *FMdiArea;
};

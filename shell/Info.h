#pragma once

#include <QDialog>

class QLabel;

// The about window: program name and version, what it is for, the
// translators of the current language and where the practice's data lie.
class TfmInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TfmInfo(QWidget *Parent = nullptr);

    QLabel *titleLabel() const { return FTitle; }
    QLabel *detailsLabel() const { return FDetails; }

private:
    QLabel *FTitle;
    QLabel *FDetails;
};

#pragma once

// The form of the search dialog ("Suche"): the pattern with its history, the
// comparison, the region and its fields, the direction, and the buttons. It
// only holds the controls; TSearchDialog fills them and runs the search.

#include <QDialog>

#include <functional>

class QComboBox;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;

class TfmSearchDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TfmSearchDlg(QWidget *Parent = nullptr);

    QWidget *pnlSuche = nullptr;  // everything but the animation; disabled while a search runs
    QComboBox *cmbSearchItem = nullptr;
    QComboBox *cmbSearchCondition = nullptr;
    QComboBox *cmbSearchRegion = nullptr;
    QTreeWidget *lvSearchFields = nullptr;
    QGroupBox *rgrSearchDirection = nullptr;
    QRadioButton *rbtAufwaerts = nullptr;
    QRadioButton *rbtAbwaerts = nullptr;
    QPushButton *btnSuchen = nullptr;
    QPushButton *btnWeitersuchen = nullptr;
    QPushButton *btnHilfe = nullptr;
    QPushButton *btnOK = nullptr;
    QProgressBar *aniSuchen = nullptr;

    // Plays or stops the searching animation.
    void SetAnimating(bool Active);

    // Escape: tells the owner (which stops a running search) instead of
    // closing the dialog while a search runs.
    std::function<bool()> OnEscape;

public slots:
    void reject() override;
};

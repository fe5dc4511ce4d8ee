#pragma once

#include "report/ReportDocument.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QSpinBox;
class QToolBar;

// The preview window of a report: pages shown at 100 % to start with, page
// navigation, zoom, printing and saving as PDF. It paints the same laid-out
// pages the printer and the PDF file get.
class TfmReportVorschau : public QDialog
{
    Q_OBJECT
public:
    explicit TfmReportVorschau(TReportDocument document, QWidget *parent = nullptr);
    ~TfmReportVorschau() override;

    const TReportDocument &document() const { return FDocument; }
    int currentPage() const;
    double zoomFactor() const;
    QPrintPreviewWidget *previewWidget() const { return FPreview; }

public slots:
    void showPage(int page);
    void setZoomPercent(int percent);
    void printDocument();
    void saveAsPdf();

private:
    void buildToolBar();
    void paintPreview(QPrinter *printer);
    void updateNavigation();
    void zoomBy(double factor);
    void zoomChosen(int index);

    TReportDocument FDocument;
    std::unique_ptr<QPrinter> FPrinter;
    QPrintPreviewWidget *FPreview = nullptr;
    QToolBar *FToolBar = nullptr;
    QSpinBox *FPageNumber = nullptr;
    QLabel *FPageCount = nullptr;
    QComboBox *FZoom = nullptr;
};

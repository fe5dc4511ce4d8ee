/*
 * Shows a laid-out report in a dialog built on QPrintPreviewWidget, which asks for pages through
 * paintRequested; paintPreview answers by running TReportPrinting::print, so the preview goes
 * through the same page painting as printing. The toolbar drives page navigation and zoom, while
 * printDocument and saveAsPdf hand the document to TReportPrinting and TReportPdfExport.
 * updateNavigation keeps the page spin box and page-count label in step with the preview, setting
 * the spin box with signals blocked so that it does not call showPage again.
 */
#include "report/ReportPreview.h"
#include "report/ReportExecution.h"

#include "report/ReportError.h"
#include "report/ReportOutput.h"

#include "framework/KeloDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Negative markers stored as combo item data for the two fit modes, so they cannot collide with a
// zoom percentage.
constexpr int FitWidth = -1;
constexpr int FitPage = -2;

} // namespace

TfmReportVorschau::TfmReportVorschau(TReportDocument document, QWidget *parent)
    : QDialog(parent), FDocument(std::move(document)), FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("fmReportVorschau"));
    setWindowTitle(QStringLiteral("Vorschau \u2013 %1").arg(FDocument.title()));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // The printer is prepared first so the preview pages get the report's paper size and
    // orientation.
    TReportPrinting::preparePrinter(*FPrinter, FDocument);
    // The preview draws into a PDF-type printer so that it never depends on
    // an installed printer.
    FPrinter->setOutputFormat(QPrinter::PdfFormat);

    FPreview = new QPrintPreviewWidget(FPrinter.get(), this);
    FPreview->setObjectName(QStringLiteral("pvwSeiten"));
    FPreview->setViewMode(QPrintPreviewWidget::SinglePageView);
    connect(FPreview, &QPrintPreviewWidget::paintRequested, this, &TfmReportVorschau::paintPreview);
    connect(FPreview, &QPrintPreviewWidget::previewChanged, this, &TfmReportVorschau::updateNavigation);

    buildToolBar();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FToolBar);
    layout->addWidget(FPreview, 1);
    resize(900, 1000);

    // updatePreview triggers paintRequested, so the pages exist before the zoom is set and the
    // navigation reads the current page.
    FPreview->updatePreview();
    setZoomPercent(100);
    updateNavigation();
}

TfmReportVorschau::~TfmReportVorschau() = default;

void TfmReportVorschau::buildToolBar()
{
    FToolBar = new QToolBar(this);
    FToolBar->setObjectName(QStringLiteral("tbVorschau"));
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // The slot is a generic parameter so both member functions and lambdas can be connected; the
    // tooltip shows the text with the shortcut in native notation, though several callers replace
    // it with a plain tooltip afterwards.
    auto addAction = [this](const QString &name, const QString &text, const QKeySequence &shortcut,
                            auto slot) {
        QAction *action = FToolBar->addAction(text);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        action->setToolTip(shortcut.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, shortcut.toString(QKeySequence::NativeText)));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    addAction(QStringLiteral("tbtnDrucken"), QStringLiteral("Drucken\u2026"), QKeySequence::Print,
              &TfmReportVorschau::printDocument);
    addAction(QStringLiteral("tbtnPDF"), QStringLiteral("Als PDF speichern\u2026"), QKeySequence::Save,
              &TfmReportVorschau::saveAsPdf);
    FToolBar->addSeparator();

    addAction(QStringLiteral("tbtnErsteSeite"), QStringLiteral("|<"), QKeySequence(Qt::CTRL | Qt::Key_Home),
              [this] { showPage(1); })
        ->setToolTip(QStringLiteral("Erste Seite"));
    addAction(QStringLiteral("tbtnVorherigeSeite"), QStringLiteral("<"), QKeySequence(Qt::Key_PageUp),
              [this] { showPage(currentPage() - 1); })
        ->setToolTip(QStringLiteral("Vorherige Seite"));
    FToolBar->addWidget(new QLabel(QStringLiteral(" Seite "), FToolBar));
    FPageNumber = new QSpinBox(FToolBar);
    FPageNumber->setObjectName(QStringLiteral("updSeite"));
    // At least 1 so the spin box range stays valid when the document has no pages.
    FPageNumber->setRange(1, std::max(1, FDocument.pageCount()));
    FPageNumber->setToolTip(QStringLiteral("Seite"));
    // Changing the number jumps to that page; updateNavigation sets it with signals blocked so
    // that does not loop back here.
    connect(FPageNumber, &QSpinBox::valueChanged, this, &TfmReportVorschau::showPage);
    FToolBar->addWidget(FPageNumber);
    FPageCount = new QLabel(FToolBar);
    FPageCount->setObjectName(QStringLiteral("laSeitenzahl"));
    FToolBar->addWidget(FPageCount);
    addAction(QStringLiteral("tbtnNaechsteSeite"), QStringLiteral(">"), QKeySequence(Qt::Key_PageDown),
              [this] { showPage(currentPage() + 1); })
        ->setToolTip(QStringLiteral("N\u00E4chste Seite"));
    addAction(QStringLiteral("tbtnLetzteSeite"), QStringLiteral(">|"), QKeySequence(Qt::CTRL | Qt::Key_End),
              [this] { showPage(FDocument.pageCount()); })
        ->setToolTip(QStringLiteral("Letzte Seite"));
    FToolBar->addSeparator();

    addAction(QStringLiteral("tbtnVerkleinern"), QStringLiteral("\u2212"), QKeySequence::ZoomOut,
              [this] { zoomBy(1.0 / 1.25); })
        ->setToolTip(QStringLiteral("Verkleinern"));
    FZoom = new QComboBox(FToolBar);
    FZoom->setObjectName(QStringLiteral("cbZoom"));
    FZoom->setToolTip(QStringLiteral("Zoom"));
    for (const int percent : {50, 75, 100, 125, 150, 200})
        FZoom->addItem(QStringLiteral("%1 %").arg(percent), percent);
    FZoom->addItem(QStringLiteral("Seitenbreite"), FitWidth);
    FZoom->addItem(QStringLiteral("Ganze Seite"), FitPage);
    // activated fires only on a user choice, not when setZoomPercent selects an entry in code.
    connect(FZoom, &QComboBox::activated, this, &TfmReportVorschau::zoomChosen);
    FToolBar->addWidget(FZoom);
    addAction(QStringLiteral("tbtnVergroessern"), QStringLiteral("+"), QKeySequence::ZoomIn,
              [this] { zoomBy(1.25); })
        ->setToolTip(QStringLiteral("Vergr\u00F6\u00DFern"));
    FToolBar->addSeparator();
    addAction(QStringLiteral("tbtnSchliessen"), QStringLiteral("Schlie\u00DFen"), QKeySequence(Qt::Key_Escape),
              &QDialog::reject);
}

void TfmReportVorschau::paintPreview(QPrinter *printer)
{
    try {
        // Printing onto the preview's printer fills the preview pages; an error is shown in a
        // message instead of leaving the signal handler.
        TReportPrinting::print(FDocument, *printer);
    } catch (const EReportError &error) {
        MessageDialog(error.message(), mtError, mbOK, 0);
    }
}

int TfmReportVorschau::currentPage() const
{
    return FPreview->currentPage();
}

double TfmReportVorschau::zoomFactor() const
{
    return FPreview->zoomFactor();
}

void TfmReportVorschau::showPage(int page)
{
    // Clamping keeps the toolbar buttons harmless at the ends: on a five-page document, next from
    // page 5 asks for 6 and stays on 5, and an empty document stays on 1.
    page = std::clamp(page, 1, std::max(1, FDocument.pageCount()));
    FPreview->setCurrentPage(page);
    updateNavigation();
}

void TfmReportVorschau::setZoomPercent(int percent)
{
    FPreview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    FPreview->setZoomFactor(percent / 100.0);
    // Blocked so that selecting the matching entry in code emits no signals from the combo box.
    const QSignalBlocker blocker(FZoom);
    const int index = FZoom->findData(percent);
    if (index >= 0)
        FZoom->setCurrentIndex(index);
    else
        FZoom->setEditText(QStringLiteral("%1 %").arg(percent));
}

void TfmReportVorschau::zoomBy(double factor)
{
    // Starts from the preview's actual factor, which after a fit mode is the fitted one. Example:
    // zooming in from 100 % gives 125, then 156.25 rounds to 156; zooming out from 100 gives 80.
    // The result stays between 10 and 800 %.
    const int percent = std::clamp(int(std::lround(FPreview->zoomFactor() * factor * 100.0)), 10, 800);
    setZoomPercent(percent);
    FZoom->setToolTip(QStringLiteral("Zoom: %1 %").arg(percent));
}

void TfmReportVorschau::zoomChosen(int index)
{
    const int value = FZoom->itemData(index).toInt();
    if (value == FitWidth)
        FPreview->fitToWidth();
    else if (value == FitPage)
        FPreview->fitInView();
    else
        setZoomPercent(value);
}

void TfmReportVorschau::updateNavigation()
{
    const int page = FPreview->currentPage();
    {
        const QSignalBlocker blocker(FPageNumber);
        FPageNumber->setValue(page);
    }
    FPageCount->setText(QStringLiteral(" von %1 ").arg(FDocument.pageCount()));
}

void TfmReportVorschau::printDocument()
{
    try {
        TReportPrinting::printWithDialog(FDocument, this);
    } catch (const EReportError &error) {
        MessageDialog(error.message(), mtError, mbOK, 0);
    }
}

void TfmReportVorschau::saveAsPdf()
{
    const QString standard = QStringLiteral("PDF-Dokument (*.pdf)");
    const QString archive = QStringLiteral("PDF/A-1b zur Archivierung (*.pdf)");
    QString chosenFilter = standard;
    QString fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Als PDF speichern"),
                                                    TReportExecution::proposedPdfPath(FDocument),
                                                    standard + QStringLiteral(";;") + archive, &chosenFilter);
    if (fileName.isEmpty())
        return;
    // A name without the extension gets ".pdf" appended; the check ignores case, so "report.PDF"
    // is left as it is.
    if (!fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    // The folder is remembered before exporting, so it is kept even if the export then fails.
    TReportExecution::setPdfFolder(QFileInfo(fileName).absolutePath());
    try {
        // Only the archive filter chosen in the dialog selects PDF/A-1b; any other choice writes a
        // standard PDF.
        TReportPdfExport::save(FDocument, fileName,
                               chosenFilter == archive ? TReportPdfFormat::ArchivePdfA1b : TReportPdfFormat::Standard);
    } catch (const EReportError &error) {
        MessageDialog(error.message(), mtError, mbOK, 0);
    }
}

// The search dialog of the theory module, as it opens over the contents with
// a term typed in.

#include "core/ADODaten.h"
#include "knowledge/Modulsuche.h"
#include "knowledge/Theorie.h"
#include "search/SearchDialog.h"
#include "search/SearchDialogForm.h"
#include "search/SearchEngine.h"
#include "tools/screenshots/Szene.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

// The dialog's creation hook is swapped for one that queues a zero-delay step on the form. That
// step picks the first search region, types "Leber", grabs the form and clicks OK. The step can
// only run once an event loop turns after the form exists.
bool SaveSucheShots(const QDir &Target)
{
    TfmTheorie Theorie;
    Theorie.resize(980, 640);
    Theorie.show();
    TSearchDialog *Dialog = Theorie.Suche()->Dialog();
    // The previous hook is kept, called first inside the new one, and put back after Execute. So
    // the swap lasts only for this picture.
    const auto Translate = Dialog->OnCreateDlg;
    const QString FileName = Target.filePath(QStringLiteral("suche.png"));
    bool Saved = false;
    Dialog->OnCreateDlg = [&](TfmSearchDlg *Form) {
        if (Translate)
            Translate(Form);
        // Form is the timer's context object, so Qt drops the call if the form is destroyed first.
        // Saved and FileName are captured by reference and live until this function returns.
        QTimer::singleShot(0, Form, [&, Form] {
            Form->cmbSearchRegion->setCurrentIndex(0);
            Form->cmbSearchItem->setEditText(QStringLiteral("Leber"));
            QApplication::processEvents();
            // If the step never runs, Saved stays false and the printed line reports FEHLER.
            Saved = Form->grab().save(FileName);
            Form->btnOK->click();
        });
    };
    Dialog->Execute(&Theorie);
    Dialog->OnCreateDlg = Translate;
    QTextStream(stdout) << (Saved ? "geschrieben: " : "FEHLER: ") << FileName << Qt::endl;
    return Saved;
}

// The lambda adapts the scene's three-parameter signature; the data module and owner are ignored.
static const TFensterSzene SucheSzene("suche", [](const QDir &Target, TADODatenModule &, QWidget *) { return SaveSucheShots(Target); });

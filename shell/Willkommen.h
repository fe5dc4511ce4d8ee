#pragma once

#include <QWidget>

class QLabel;

// The window shown while the program starts: the start picture and, when
// the settings name them, the translators.
class TfmWillkommen : public QWidget
{
    Q_OBJECT
public:
    // Translators: the "Uebersetzer" value of section "Parameter"; the label
    // only exists when that section does.
    explicit TfmWillkommen(bool HasParameterSection, const QString &Translators, QWidget *parent = nullptr);
    // Reads the translators from the given settings file.
    static TfmWillkommen *FromSettings(const QString &SettingsFile);

    QLabel *translatorsLabel() const { return FTranslators; }
    void centreOnScreen();

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QLabel *FTranslators = nullptr;
};

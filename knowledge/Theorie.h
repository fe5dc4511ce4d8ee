#pragma once

#include "knowledge/Seitenmodul.h"

// The page window of the TCM theory ("TCM-Theorie", help context 236).
class TfmTCMTheorie : public TfmSeitenfenster
{
    Q_OBJECT
public:
    explicit TfmTCMTheorie(QWidget *Owner, THostPageControl *DockHost = nullptr, QWidget *ControlPanel = nullptr)
        : TfmSeitenfenster(Owner, TheorieArt(), DockHost, ControlPanel)
    {
    }
};

// The theory module ("Theorie", help context 236): the contents of the four
// books (2 Grundlagen, 240 außerordentliche Gefäße, 301 Gynäkologie, 411
// Zungendiagnostik) and the page window docked beside them.
class TfmTheorie : public TfmSeitenmodul
{
    Q_OBJECT
public:
    static constexpr int Buecher[4] = {2, 240, 301, 411};

    explicit TfmTheorie(QWidget *Owner = nullptr)
        : TfmSeitenmodul(Owner, TheorieArt(), [](QWidget *O, THostPageControl *Host, QWidget *Panel) -> TfmSeitenfenster * {
              return new TfmTCMTheorie(O, Host, Panel);
          })
    {
    }
};

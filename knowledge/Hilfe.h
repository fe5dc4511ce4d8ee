#pragma once

#include "knowledge/Seitenmodul.h"

// The help page window ("Kelo-Hilfe", help context 320). Without a dock host
// it is the floating window of context help: F1 opens it at the page whose
// key is the help context of the focused window.
class TfmKeloHilfe : public TfmSeitenfenster
{
    Q_OBJECT
public:
    explicit TfmKeloHilfe(QWidget *Owner, THostPageControl *DockHost = nullptr, QWidget *ControlPanel = nullptr)
        : TfmSeitenfenster(Owner, HilfeArt(), DockHost, ControlPanel)
    {
    }
};

// The help module ("Hilfe", help context 318).
class TfmHilfe : public TfmSeitenmodul
{
    Q_OBJECT
public:
    explicit TfmHilfe(QWidget *Owner = nullptr)
        : TfmSeitenmodul(Owner, HilfeArt(), [](QWidget *O, THostPageControl *Host, QWidget *Panel) -> TfmSeitenfenster * {
              return new TfmKeloHilfe(O, Host, Panel);
          })
    {
    }
};

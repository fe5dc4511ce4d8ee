#pragma once
// The patient windows: the patient tree, the record of one patient, the
// module window with the diagnosis and therapy pages, and the chooser.
//
//   PatientenAbfragen.h   the queries of the patient windows (bound parameters
//                         only), the German order and the letter groups of the
//                         tree, the patient's base image
//   Patientenvorlage.h    TfmPatientenvorlage: page "&Patienten" with trvPatienten,
//                         the search edit below it and the dock host "Daten_1"
//   Patientendaten.h      TfmPatientendaten ("Patientendaten"): the record on four
//                         pages; saves, deletes and broadcasts every change (key 17)
//   Patienten.h           TfmPatienten: the module window; pages "&Diagnosen" and
//                         "&Therapien" with their trees and dock hosts, bookmarks
//   PatientenDlg.h        TfmPatientenDlg ("Patient"): the modal chooser
//   Werkzeugfluss.h       TWerkzeugfluss: small tool bars side by side that wrap to
//                         further rows in a narrow pane (the record's bars, the
//                         accounting's management pane) instead of hiding tools
//   Briefdatenquelle.h    the data source of a letter (UTF-16, TAB, CR LF) and the
//                         patient letter and serial letters that write it
//   KeloOleServer.h       TWordOLE: a letter from a word-processor template, the
//                         template found through its option, merged and opened
//   Seriendruck.h         the merge itself: .odt and .docx packages, their
//                         mail-merge fields, serial letters and position lists
//   TCMDiagnostik.h       TfmTCMDiagnostik ("TCM-Diagnostik"): the free diagnosis
//                         of symptoms dragged in or picked from the catalog; the
//                         ranking itself is clinical/ranking/TCMRanking.h, the list
//                         and the trees framework/KeloTCMControls.h
//   report/               the band-report layer for printed sheets
//
// The main window registers the module window (app/main.cpp):
//
//   mainWindow.RegisterModule(TModul::Patienten, &TfmPatienten::staticMetaObject,
//                             [](TfmAnwendung &Main) -> QWidget * {
//                                 auto *Window = new TfmPatienten;
//                                 Main.mdiArea()->addSubWindow(Window)->show();
//                                 return Window;
//                             });
//
// Another window asks for a patient with the chooser:
//
//   TfmPatientenDlg Dlg(this);
//   int ID = current;
//   if (Dlg.ShowModal(ID) == mrOk && ID > 0) ...
//
// and shows an appointment on the diagnosis page with
//   OpenModule(&TfmPatienten::staticMetaObject);
//   BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_DIAGNOSETERMIN, MA_SHOW), EinzelterminID);
//
// Clinical windows of the diagnosis and therapy pages dock into the hosts
// "Diagnosen_1" and "Therapien_1" and hear the selection through
// WM_HOSTMESSAGE: 0x0602/0x0402 (appointment, interview) and 0x0702/0x0502
// (appointment, treatment), and 0x0202 for the patient.

#include "clinical/Briefdatenquelle.h"
#include "clinical/KeloOleServer.h"
#include "clinical/Patienten.h"
#include "clinical/PatientenAbfragen.h"
#include "clinical/PatientenDlg.h"
#include "clinical/Patientendaten.h"
#include "clinical/Patientenvorlage.h"
#include "clinical/TCMDiagnostik.h"

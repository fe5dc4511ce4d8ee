#pragma once

#include "core/KeloWindowMessages.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

// Shared records and texts of the windows: the in-memory copies of one row
// that windows pass each other by address, and the numbered texts of the
// user interface. The window-message numbers, keys, actions and request
// records are in KeloWindowMessages.h, included here.

// One patient as the lists show it.
struct TPatientenData
{
    int PatientenID = 0;
    QString Vorname;
    QString Nachname;
    int ImageIndex = 0;  // patient icon
};
using PPatientenData = TPatientenData *;

// One appointment (TADODatenModule::SetEinzelterminData fills it).
struct TEinzelterminData
{
    int EinzelterminID = 0;
    int PatientenID = 0;
    QDate BeginnDatum;
    QTime BeginnUhrzeit;
    QDate EndDatum;
    QTime EndUhrzeit;
    int Farbe = 0;  // 0x00BBGGRR
    int Flag = 0;   // 1 diagnosis, 2 therapy, 4 billing, 8 other
    QString Notiz;
    bool Enabled = true;  // no questionnaire or treatment attached
    QString Teilnehmer;   // the patient's name
};
using PEinzelterminData = TEinzelterminData *;

struct TBefragungsData
{
    int EinzelterminID = 0;
    int BefragungsID = 0;
};
using PBefragungsData = TBefragungsData *;

struct TBehandlungsData
{
    int EinzelterminID = 0;
    int BehandlungsID = 0;
};
using PBehandlungsData = TBehandlungsData *;

struct TRechnungspositionsData
{
    int PositionsID = 0;
    int RechnungsID = 0;
    int BefragungsID = 0;
    int BehandlungsID = 0;
    int EinzelterminID = 0;
    int PatientenID = 0;
    QDateTime Datum;
    QString Verweis;
    QString Beschreibung;
    double Faktor = 0;
    QString Einheit;
    QVariant Betrag;  // null: no amount
    double MWSt = 0;
};
using PRechnungspositionsData = TRechnungspositionsData *;

struct TRechnungsData
{
    int RechnungsID = 0;
    int PatientenID = 0;
    QString Rechnungsnummer;
    QDate Rechnungsdatum;
    QDate Zahlungsdatum;
    double Betrag = 0;
    float MWSt = 0;
    int ImageIndex = 0;
};
using PRechnungsData = TRechnungsData *;

// The text with the given number in the current language: the language
// database's text when the data module has one, otherwise the built-in German
// text (at most 255 characters); empty for a number that has neither.
QString LoadResourceText(int Id);

// The built-in German text of a number (1 to 117), empty for any other.
QString BuiltInResourceText(int Id);
// The highest number with a built-in text.
constexpr int BuiltInResourceTextCount = 117;

#pragma once

// A small practice with a TCM catalog of organ groups and seven terms, a
// symptom catalog whose lists exercise the odd cases of an ID list, and the
// term relations between them, written as a practice file and a language file
// (DEU/KeloLng.db beside it) for the ranking and the diagnosis windows.
//
// Terms (group → term):   30 Herz → 101 Herz-Qi-Mangel, 102 Herz-Blut-Mangel
//                          39 Leber → 103 leber-Qi-Stagnation (lower case on purpose)
//                          63 Milz → 104 Milz-Qi-Mangel
//                          70 Niere → 105 Nieren-Yang-Mangel
//                          200 Qi-Blut-Syndrome → 106 Qi-Mangel
//                          30 Herz → 201 Herz-Syndrome (a group) → 107 Blut-Stase
// Relations (parent → child): 106 → 101, 106 → 104, 102 → 103, 103 → 102,
//                          104 → 999 (a term that is not in the catalog)

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"

#include <QDir>
#include <QString>

#include <utility>
#include <vector>

namespace RankingFixture {

struct TRow
{
    int ID;
    int ParentID;
    bool IsItem;
    int Bedeutung;
    const char *IDList;  // nullptr: Null
    const char *Text;
};

inline const std::vector<TRow> &Terms()
{
    static const std::vector<TRow> Rows = {
        {1, 0, false, 0, nullptr, "Zang-Fu-Syndrome"},
        {30, 1, false, 0, nullptr, "Herz"},
        {39, 1, false, 0, nullptr, "Leber"},
        {63, 1, false, 0, nullptr, "Milz"},
        {70, 1, false, 0, nullptr, "Niere"},
        {101, 30, true, 0, nullptr, "Herz-Qi-Mangel"},
        {102, 30, true, 0, nullptr, "Herz-Blut-Mangel"},
        {103, 39, true, 0, nullptr, "leber-Qi-Stagnation"},
        {104, 63, true, 0, nullptr, "Milz-Qi-Mangel"},
        {105, 70, true, 0, nullptr, "Nieren-Yang-Mangel"},
        {106, 200, true, 0, nullptr, "Qi-Mangel"},
        {107, 201, true, 0, nullptr, "Blut-Stase"},
        {200, 0, false, 0, nullptr, "Qi-Blut-Syndrome"},
        {201, 30, false, 0, nullptr, "Herz-Syndrome"},
    };
    return Rows;
}

// Symptom IDs of the fixture, named for the tests.
enum : int {
    Herzklopfen = 1001,          // important:  101, 102
    Schlaflosigkeit = 1002,      // very important: 102
    Muedigkeit = 1003,           // important:  101, 104, 106
    Reizbarkeit = 1004,          // important:  103
    KalteFuesse = 1005,          // very important: 105
    OhneSchluss = 1006,          // important:  101, then "104" without its U+000D
    Gruppe = 1007,               // a grouping row listing 101
    Unbekannt = 1008,            // important:  999 (not in the catalog), 101
    Doppelt = 1009,              // important:  103 twice
    OhneListe = 1010,            // important:  no list
    Beschaedigt = 1011,          // important:  "x", an empty piece, 104
    Blaesse = 1012,              // important:  107
    Appetitlos = 1013,           // very important: 104
    SchlafSymptom = 1014,        // important:  102, named like the group 1007
    Allgemein = 1000,            // the grouping row above all symptoms
};

inline const std::vector<TRow> &Symptoms()
{
    static const std::vector<TRow> Rows = {
        {Allgemein, 0, false, 0, nullptr, "Allgemeinsymptome"},
        {Herzklopfen, Allgemein, true, 0, "101\r102\r", "Herzklopfen"},
        {Schlaflosigkeit, Allgemein, true, 1, "102\r", "Schlaflosigkeit"},
        {Muedigkeit, Allgemein, true, 0, "101\r104\r106\r", "Müdigkeit"},
        {Reizbarkeit, Allgemein, true, 0, "103\r", "Reizbarkeit"},
        {KalteFuesse, Allgemein, true, 1, "105\r", "Kalte Füße"},
        {OhneSchluss, Allgemein, true, 0, "101\r104", "Kurzatmigkeit"},
        {Gruppe, Allgemein, false, 0, "101\r", "Schlaf"},
        {Unbekannt, Allgemein, true, 0, "999\r101\r", "Schwitzen"},
        {Doppelt, Allgemein, true, 0, "103\r103\r", "Seufzen"},
        {OhneListe, Allgemein, true, 0, nullptr, "Schwindel"},
        {Beschaedigt, Allgemein, true, 0, "x\r\r104\r", "Völlegefühl"},
        {Blaesse, Allgemein, true, 0, "107\r", "Blässe"},
        {Appetitlos, Allgemein, true, 1, "104\r", "Appetitlosigkeit"},
        {SchlafSymptom, Gruppe, true, 0, "102\r", "Schlaf"},
    };
    return Rows;
}

inline const std::vector<std::pair<int, int>> &Relations()  // (child, parent)
{
    static const std::vector<std::pair<int, int>> Rows = {
        {101, 106}, {104, 106}, {103, 102}, {102, 103}, {999, 104}};
    return Rows;
}

// Writes KeloData.db and DEU/KeloLng.db into Folder; returns the practice file.
inline QString Write(const QString &Folder)
{
    QDir(Folder).mkpath(QStringLiteral("DEU"));
    const QString DataFile = QDir(Folder).filePath(QStringLiteral("KeloData.db"));
    const QString LngFile = QDir(Folder).filePath(QStringLiteral("DEU/KeloLng.db"));
    {
        TADOConnection Data;
        Data.Open(DataFile, true);
        Data.ExecuteScript(QStringLiteral(
            "CREATE TABLE TCMBegriffsgliederung (TCMBegriffsgliederungsID INTEGER PRIMARY KEY, ParentID INTEGER, "
            "TCMBegriff BOOLEAN, Bedeutung INTEGER, SymptomIDList TEXT, Notiz TEXT);"
            "CREATE TABLE TCMBegriffsrelationen (TCMBegriffsgliederungsID INTEGER, ParentID INTEGER);"
            "CREATE TABLE Symptomgliederung (SymptomgliederungsID INTEGER PRIMARY KEY, ParentID INTEGER, "
            "Symptom BOOLEAN, Bedeutung INTEGER, TCMIDList TEXT, Westlich BOOLEAN)"));
        TADOConnection Lng;
        Lng.Open(LngFile, true);
        Lng.ExecuteScript(QStringLiteral(
            "CREATE TABLE TCMBegriffsgliederungsangaben (TCMBegriffsgliederungsID INTEGER PRIMARY KEY, Text TEXT);"
            "CREATE TABLE Symptomgliederungsangaben (SymptomgliederungsID INTEGER PRIMARY KEY, Text TEXT)"));
        // One transaction per file: a durable commit per row would make the
        // fixture slow for nothing.
        Data.BeginTrans();
        Lng.BeginTrans();
        auto Fill = [&](const std::vector<TRow> &Rows, const QString &Structure, const QString &Texts) {
            TADOQuery S(&Data), T(&Lng);
            S.SetSQL(Structure, TSqlDialect::SQLite);
            T.SetSQL(Texts, TSqlDialect::SQLite);
            for (const TRow &Row : Rows) {
                S.ParamByName("ID").SetValue(Row.ID);
                S.ParamByName("ParentID").SetValue(Row.ParentID);
                S.ParamByName("IsItem").SetValue(Row.IsItem ? -1 : 0);
                S.ParamByName("Bedeutung").SetValue(Row.Bedeutung);
                S.ParamByName("List").SetValue(Row.IDList ? QVariant(QString::fromUtf8(Row.IDList)) : QVariant());
                S.ExecSQL();
                T.ParamByName("ID").SetValue(Row.ID);
                T.ParamByName("Text").SetValue(QString::fromUtf8(Row.Text));
                T.ExecSQL();
            }
        };
        Fill(Terms(),
             QStringLiteral("INSERT INTO TCMBegriffsgliederung VALUES (:ID, :ParentID, :IsItem, :Bedeutung, :List, NULL)"),
             QStringLiteral("INSERT INTO TCMBegriffsgliederungsangaben VALUES (:ID, :Text)"));
        Fill(Symptoms(),
             QStringLiteral("INSERT INTO Symptomgliederung VALUES (:ID, :ParentID, :IsItem, :Bedeutung, :List, 0)"),
             QStringLiteral("INSERT INTO Symptomgliederungsangaben VALUES (:ID, :Text)"));
        TADOQuery R(&Data);
        R.SetSQL(QStringLiteral("INSERT INTO TCMBegriffsrelationen VALUES (:Child, :Parent)"), TSqlDialect::SQLite);
        for (const auto &[Child, Parent] : Relations()) {
            R.ParamByName("Child").SetValue(Child);
            R.ParamByName("Parent").SetValue(Parent);
            R.ExecSQL();
        }
        Lng.CommitTrans();
        Data.CommitTrans();
    }
    return DataFile;
}

} // namespace RankingFixture

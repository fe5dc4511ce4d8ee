#pragma once

class TADOConnection;

// Reads a finished build back and checks what the loaders and the diagnosis
// ranking rely on:
//  - both tables of every outline (structure in KeloData, texts in KeloLng)
//    hold exactly the same keys, because the loaders walk them side by side;
//  - the three forms of the symptom/term relation agree: the rows of
//    SymptomTCMBegriffe, Symptomgliederung.TCMIDList and
//    TCMBegriffsgliederung.SymptomIDList (ascending keys, each followed by
//    U+000D, Null when empty).
// Throws EDataBuildError naming the table and the key at the first difference.
class TBuiltDatabaseCheck
{
public:
    TBuiltDatabaseCheck(TADOConnection &data, TADOConnection &lng);

    void run() const;
    void checkOutlineKeys() const;
    void checkSymptomTermForms() const;

private:
    TADOConnection &FData;
    TADOConnection &FLng;
};

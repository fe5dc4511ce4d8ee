#pragma once

#include <span>

// The named queries of the data module: their names and SQL texts in Jet's
// dialect (the access layer translates them). Outside values are parameters.
struct TNamedQueryText
{
    bool Language;  // on the language connection, else on the practice connection
    const char *Name;
    const char *Sql;
};

std::span<const TNamedQueryText> NamedQueryTexts();

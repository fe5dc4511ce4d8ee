#pragma once

// The yes/no question the engine asks before it wraps around. It goes through
// one replaceable function so that the program's own message dialog can take
// it over and tests can answer it without a window.

#include <QString>

#include <functional>

// Answers true for "Ja".
using TSearchConfirmation = std::function<bool(const QString &Text)>;

// A modal German question box with the buttons "Ja" and "Nein", "Ja" the default.
bool DefaultSearchConfirmation(const QString &Text);

// Installs the function that asks from now on and answers the one it replaces;
// an empty function brings the default back.
TSearchConfirmation SetSearchConfirmation(TSearchConfirmation Confirmation);

// Asks Text through the installed function.
bool AskSearchConfirmation(const QString &Text);

// Tells that the search went round once and found nothing (a German
// information box with "OK").
void ShowSearchNotFound(const QString &Text);

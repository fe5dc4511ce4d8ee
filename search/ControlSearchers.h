#pragma once

// The registry rows that tie the program's controls to their searchers, in
// the order the searcher units register them. A class without a row of its
// own is walked by the row of its nearest registered ancestor; every widget
// at least as a container of its child controls (not offered as a field).

class TSearchRegistry;

// Appends the rows to Registry.
void RegisterControlSearchers(TSearchRegistry &Registry);
// Appends them to the program's registry once.
void EnsureControlSearchersRegistered();

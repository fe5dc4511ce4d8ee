#pragma once

#include <mutex>

class TPgSession;

// One statement at a time on a server session: the catalog loaders read
// through the program's connections from their own threads, and a libpq
// connection carries one conversation. Every statement of the session holds
// its lock; a caller that needs several in a row undisturbed (a query's rows
// and its column facts from the session's catalogue cache) holds it around
// them. Only the access layer's own classes use it.
std::recursive_mutex &PgStatementLock(const TPgSession &session);

#pragma once
// SQL functions that the archive queries rely on, registered on every connection.
// Plain C API so that the build-time generator can use them too.
#include <cstddef>

struct sqlite3;

namespace sqlfn {

// The leading-number rule: skip leading blanks, take the longest leading part
// that reads as a decimal number, 0 when there is none. `ok` tells whether a
// number was found at all.
double leadingNumber(const char *text, std::size_t len, bool *ok = nullptr);

// Registers Val, Int, Left, Right and Mid. Returns an SQLite result code.
// LEFT and RIGHT are keywords of SQLite: call those two quoted, "Left"(x, 3),
// or write substr(x, 1, 3) and substr(x, -3).
int registerAll(sqlite3 *db);

} // namespace sqlfn

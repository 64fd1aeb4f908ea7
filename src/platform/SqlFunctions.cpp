/*
 * Implements the SQL functions Val, Int, Left, Right and Mid as SQLite callbacks, and registerAll
 * puts them on a connection. Val and Int read text through leadingNumber and return results
 * through resultNumber, which hands whole values back as integers. Left, Right and Mid count UTF-8
 * characters rather than bytes through byteOffset and charCount, and share substring for the
 * slicing. All are registered as deterministic UTF-8 functions.
 */
#include "SqlFunctions.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace sqlfn {

// For " -3.5e2x" the blanks are skipped, start marks the sign, the scan takes -3.5 and then e2
// because digits follow it, and strtod reads "-3.5e2" to give -350; "1e" stops before the e and
// gives 1.
double leadingNumber(const char *s, std::size_t len, bool *ok)
{
    std::size_t i = 0;
    while (i < len && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    const std::size_t start = i;
    if (i < len && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < len && s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++digits;
    }
    // A point is taken when digits stand on either side of it, so "5." and ".5" both read, while a
    // lone "." leaves digits at zero.
    if (i < len && s[i] == '.') {
        std::size_t j = i + 1, frac = 0;
        while (j < len && s[j] >= '0' && s[j] <= '9') {
            ++j;
            ++frac;
        }
        if (frac > 0 || digits > 0) {
            i = j;
            digits += frac;
        }
    }
    if (digits == 0) {
        if (ok)
            *ok = false;
        return 0.0;
    }
    // An exponent counts only when digits follow it.
    if (i < len && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < len && (s[j] == '+' || s[j] == '-'))
            ++j;
        std::size_t expDigits = 0;
        while (j < len && s[j] >= '0' && s[j] <= '9') {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0)
            i = j;
    }
    if (ok)
        *ok = true;
    // The copy ends exactly at i, so strtod reads only the part validated above and nothing past
    // len.
    std::string part(s + start, i - start);
    return std::strtod(part.c_str(), nullptr);
}

namespace {

void resultNumber(sqlite3_context *ctx, double v)
{
    // Whole finite values under 9e18 in size come back as integers, so Val('12') gives 12 and not
    // 12.0; fractions, infinities, NaN and larger values stay doubles, because the cast to int64
    // is only in range below that bound.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e18)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
    else
        sqlite3_result_double(ctx, v);
}

void fnVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    case SQLITE_FLOAT:
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        return;
    // A null text pointer reads as an empty string, which gives 0.
    default: {
        const char *t = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        const int n = sqlite3_value_bytes(argv[0]);
        resultNumber(ctx, leadingNumber(t ? t : "", t ? static_cast<std::size_t>(n) : 0));
    }
    }
}

void fnInt(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Int floors instead of truncating, so Int(-2.5) gives -3 and Int('7.9 kg') gives 7; values
    // that are not text are read as doubles.
    double v;
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const char *t = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        v = leadingNumber(t, static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
    } else {
        v = sqlite3_value_double(argv[0]);
    }
    resultNumber(ctx, std::floor(v));
}

// UTF-8 aware character offsets.
std::size_t byteOffset(const unsigned char *s, std::size_t len, long long chars)
{
    std::size_t i = 0;
    while (i < len && chars > 0) {
        ++i;
        while (i < len && (s[i] & 0xC0) == 0x80)
            ++i;
        --chars;
    }
    return i;
}

// Counts the bytes that are not continuation bytes, so "héllo" (6 bytes) gives 5.
long long charCount(const unsigned char *s, std::size_t len)
{
    long long n = 0;
    for (std::size_t i = 0; i < len; ++i)
        if ((s[i] & 0xC0) != 0x80)
            ++n;
    return n;
}

void substring(sqlite3_context *ctx, sqlite3_value *v, long long from, long long count)
{
    const unsigned char *s = sqlite3_value_text(v);
    const std::size_t len = static_cast<std::size_t>(sqlite3_value_bytes(v));
    if (!s) {
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
        return;
    }
    // Negative starts and counts clamp to zero, so Mid(x, 0) acts as Mid(x, 1) and a negative
    // length gives an empty string.
    if (from < 0)
        from = 0;
    if (count < 0)
        count = 0;
    const std::size_t a = byteOffset(s, len, from);
    // b is measured from a over the rest of the text, so a count past the end stops at len;
    // SQLITE_TRANSIENT makes SQLite copy the slice out of the argument's buffer.
    const std::size_t b = a + byteOffset(s + a, len - a, count);
    sqlite3_result_text(ctx, reinterpret_cast<const char *>(s + a), static_cast<int>(b - a),
                        SQLITE_TRANSIENT);
}

void fnLeft(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    substring(ctx, argv[0], 0, sqlite3_value_int64(argv[1]));
}

void fnRight(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const unsigned char *s = sqlite3_value_text(argv[0]);
    const long long total = charCount(s, static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
    long long n = sqlite3_value_int64(argv[1]);
    // A count above the length takes the whole text, so Right('abc', 5) gives 'abc'; a negative
    // count starts past the end with count clamped to 0 and gives "".
    if (n > total)
        n = total;
    substring(ctx, argv[0], total - n, n);
}

void fnMid(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const long long start = sqlite3_value_int64(argv[1]);
    // Without a length, Mid takes the rest of the text, because 2^40 characters exceeds any text
    // SQLite can hold.
    const long long count = argc > 2 ? sqlite3_value_int64(argv[2]) : (1LL << 40);
    // Mid counts from 1, so Mid('abcde', 2, 3) gives 'bcd'.
    substring(ctx, argv[0], start - 1, count);
}

} // namespace

int registerAll(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Def {
        const char *name;
        int argc;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    } defs[] = {{"Val", 1, fnVal},   {"Int", 1, fnInt}, {"Left", 2, fnLeft},
                {"Right", 2, fnRight}, {"Mid", 2, fnMid}, {"Mid", 3, fnMid}};
    for (const Def &d : defs) {
        const int rc = sqlite3_create_function(db, d.name, d.argc, flags, nullptr, d.fn, nullptr,
                                               nullptr);
        // Stops at the first failure, and the functions before it stay registered.
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

} // namespace sqlfn

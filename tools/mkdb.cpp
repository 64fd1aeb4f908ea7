// Build-time generator: makes an SQLite file from an SQL script and CSV files.
// Usage: mkdb OUT.db SCHEMA.sql [CSV TABLE]...
// Each CSV is UTF-8, comma-separated with optional double quotes; its first
// line names the columns the values go into. A cell that is \N, unquoted, is
// stored as NULL (a value the row does not have); every other cell as text.
#include "SqlFunctions.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void die(const std::string &msg)
{
    std::cerr << "mkdb: " << msg << "\n";
    std::exit(1);
}

// Read in binary, so CR bytes reach the parser unchanged on every platform.
std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        die("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Cell {
    std::string text;
    bool null = false;
};

// quoted is set while inside quotes. fieldStarted marks that the field has content, since a quote
// opens quoting only at the start of a field. wasQuoted keeps a quoted \N as text.
std::vector<std::vector<Cell>> parseCsv(const std::string &text, const std::string &path)
{
    std::vector<std::vector<Cell>> rows;
    std::vector<Cell> row;
    std::string field;
    bool quoted = false, fieldStarted = false, wasQuoted = false;
    std::size_t i = 0;
    // A leading UTF-8 mark is skipped, so it does not become part of the first column name.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        i = 3;
    auto endField = [&] {
        row.push_back({field, !wasQuoted && field == "\\N"});
        field.clear();
        fieldStarted = wasQuoted = false;
    };
    auto endRow = [&] {
        endField();
        // A blank line yields one empty, non-NULL cell and is dropped. A line holding only \N is a
        // NULL cell and is kept as a row.
        if (!(row.size() == 1 && row[0].text.empty() && !row[0].null))
            rows.push_back(row);
        row.clear();
    };
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                // Inside quotes a doubled quote is one literal quote: "a""b" gives a"b.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    // After the closing quote, further characters join the same field unquoted:
                    // "ab"c gives abc.
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == '"' && !fieldStarted) {
            quoted = fieldStarted = wasQuoted = true;
        } else if (c == ',') {
            endField();
        } else if (c == '\r') {
            // CR LF ends one row, not two, and a lone CR also ends a row.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            endRow();
        } else if (c == '\n') {
            endRow();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted)
        die(path + ": unterminated quoted field");
    // Keeps a last row that has no line end after it.
    if (fieldStarted || !row.empty())
        endRow();
    return rows;
}

void exec(sqlite3 *db, const std::string &sql)
{
    char *err = nullptr;
    // sqlite3_exec runs every statement in the text, so the whole schema script goes in one call.
    // Its error text is copied before being freed.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string m = err ? err : "unknown error";
        sqlite3_free(err);
        die(m);
    }
}

// Wraps a name in double quotes, doubling any quote in it: a"b becomes "a""b".
std::string quoteIdent(const std::string &s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

void importCsv(sqlite3 *db, const std::string &path, const std::string &table)
{
    const auto rows = parseCsv(readAll(path), path);
    if (rows.empty())
        die(path + ": no header");
    const auto &header = rows.front();
    // Columns come from the header line, so the CSV may name them in any order and leave some out.
    std::string sql = "INSERT INTO " + quoteIdent(table) + " (";
    for (std::size_t c = 0; c < header.size(); ++c)
        sql += (c ? "," : "") + quoteIdent(header[c].text);
    sql += ") VALUES (";
    for (std::size_t c = 0; c < header.size(); ++c)
        sql += c ? ",?" : "?";
    sql += ")";
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        die(path + ": " + sqlite3_errmsg(db));
    for (std::size_t r = 1; r < rows.size(); ++r) {
        // Every data row must have exactly as many fields as the header.
        if (rows[r].size() != header.size())
            die(path + ": line " + std::to_string(r + 1) + " has " +
                std::to_string(rows[r].size()) + " fields, expected " +
                std::to_string(header.size()));
        for (std::size_t c = 0; c < header.size(); ++c) {
            const Cell &cell = rows[r][c];
            // Parameters are 1-based, hence c + 1. SQLITE_TRANSIENT makes SQLite copy the text,
            // since the buffer is reused from row to row.
            if (cell.null)
                sqlite3_bind_null(st, static_cast<int>(c + 1));
            else
                sqlite3_bind_text(st, static_cast<int>(c + 1), cell.text.c_str(),
                                  static_cast<int>(cell.text.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            die(path + ": line " + std::to_string(r + 1) + ": " + sqlite3_errmsg(db));
        // Resets the one prepared statement for the next row; each row binds every column again,
        // so no value carries over.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

} // namespace

int main(int argc, char **argv)
{
    // argv holds the program name, the output and the schema, then CSV/table pairs, so argc must
    // be odd and at least 3.
    if (argc < 3 || (argc - 3) % 2 != 0)
        die("usage: mkdb OUT.db SCHEMA.sql [CSV TABLE]...");
    // Any earlier output is removed first, so the database starts empty; a missing file is no
    // error.
    std::remove(argv[1]);
    sqlite3 *db = nullptr;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK)
        die(std::string("cannot create ") + argv[1]);
    // Functions are registered before the script runs, so both the schema and the inserts can call
    // them.
    if (sqlfn::registerAll(db) != SQLITE_OK)
        die("cannot register functions");
    // The schema and every import share one transaction, so a die() exits before COMMIT and none
    // of it is committed.
    exec(db, "BEGIN");
    exec(db, readAll(argv[2]));
    for (int a = 3; a < argc; a += 2)
        importCsv(db, argv[a], argv[a + 1]);
    exec(db, "COMMIT");
    // Run after COMMIT, since SQLite refuses VACUUM inside a transaction.
    exec(db, "VACUUM");
    sqlite3_close(db);
    return 0;
}

#pragma once
// The few runtime helpers of the original platform the system relies on:
// number reading, whole-number conversion, Format patterns, connection strings.
#include <QString>
#include <QVariant>

#include <optional>

namespace vb {

// The leading-number rule: leading blanks skipped, the longest leading part that
// reads as a decimal number, 0 when there is none.
double Val(const QString &s);

// Whole-number conversion of an input-box answer: the answer must read wholly
// as a number (blanks around it allowed), rounded half to even, within
// -32768..32767; otherwise no value.
std::optional<qint16> CInt(const QString &s);

// Floor, also for negatives.
double Int(double v);

// Format with the patterns in use:
//  "000000", "0000", "000", ...  digits, zeros in front (a non-number stays as it is)
//  "!@@@..."                      left-aligned in as many places as '@', blanks after
//  "@@@..."                       right-aligned in as many places, blanks in front
//  "#,0" / "#,#"                  Italian thousands grouping; "#,#" gives "" for 0
QString Format(const QVariant &value, const QString &pattern);

// Connection strings of the original engine, kept as the text the module state holds.
QString connString(const QString &path);
QString pathFromConn(const QString &conn);

} // namespace vb

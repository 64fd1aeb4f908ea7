#pragma once
// A hidden data control of a window: a connection, a query text and the record
// set they give, re-run by Refresh.
#include "Recordset.h"

#include <QString>

#include <memory>

class AdoData
{
public:
    QString ConnectionString; // in the form of the module state's connection strings
    QString RecordSource;     // SQL text
    // Opens the record set anew with the current connection and query. Throws RuntimeError.
    void Refresh();
    Recordset &rs() { return *m_rs; }
    bool isOpen() const { return m_rs->State(); }

private:
    std::unique_ptr<Recordset> m_rs = std::make_unique<Recordset>();
};

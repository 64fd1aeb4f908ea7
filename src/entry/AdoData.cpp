#include "AdoData.h"

#include "Database.h"
#include "Error.h"
#include "Vb.h"

void AdoData::Refresh()
{
    if (ConnectionString.isEmpty() || RecordSource.isEmpty())
        throw RuntimeError(QStringLiteral("Origine dati non impostata"));
    auto conn = std::make_shared<db::Connection>(vb::pathFromConn(ConnectionString),
                                                 db::Connection::Plain, db::Connection::ReadOnly);
    m_rs->Open(conn, RecordSource);
}

// What a test asks of its server in SQL, through libpq as any client would.
#include <libpq-fe.h>

#include "support/postgres_server.h"

namespace testsupport {

std::string PostgresServer::Execute(const std::string& sql, const std::string& database) const {
    PGconn* connection = PQconnectdb(Url(database).c_str());
    std::string error;
    if (PQstatus(connection) != CONNECTION_OK) {
        error = PQerrorMessage(connection);
    } else {
        PGresult* result = PQexec(connection, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) error = PQresultErrorMessage(result);
        PQclear(result);
    }
    PQfinish(connection);
    return error;
}

std::string PostgresServer::Value(const std::string& sql, const std::string& database) const {
    PGconn* connection = PQconnectdb(Url(database).c_str());
    std::string value;
    if (PQstatus(connection) != CONNECTION_OK) {
        value = PQerrorMessage(connection);
    } else {
        PGresult* result = PQexec(connection, sql.c_str());
        if (PQresultStatus(result) != PGRES_TUPLES_OK) value = PQresultErrorMessage(result);
        else if (PQntuples(result) > 0 && PQnfields(result) > 0) value = PQgetvalue(result, 0, 0);
        PQclear(result);
    }
    PQfinish(connection);
    return value;
}

}  // namespace testsupport

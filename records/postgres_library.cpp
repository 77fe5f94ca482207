// libpq, opened the first time a PostgreSQL store is used instead of when the
// program starts. Linked in, it brought twenty libraries on Linux (Kerberos,
// LDAP, GnuTLS, ...) and the system's security packages on Windows, whose
// loading, constructors and mappings every run paid for, and every port
// process again, though most runs keep their records in SQLite or none. The
// entry points this project calls are defined here with libpq's own
// declarations and forward to the opened library; when it cannot be opened a
// connection fails and its message says why.
#include "records/postgres_library.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

#define KELPIE_PQ_ENTRIES(X)                                                                                     \
    X(PQclear) X(PQconnectdb) X(PQconnectdbParams) X(PQconninfoFree) X(PQconninfoParse) X(PQerrorMessage)         \
    X(PQexec) X(PQexecParams) X(PQexecPrepared) X(PQfinish) X(PQfreemem) X(PQgetisnull) X(PQgetlength)           \
    X(PQgetvalue) X(PQnfields) X(PQntuples) X(PQping) X(PQpingParams) X(PQprepare) X(PQresultErrorField)          \
    X(PQresultErrorMessage) X(PQresultStatus) X(PQsetNoticeProcessor) X(PQsslAttribute) X(PQstatus)

struct Library {
    std::string error;  // empty once every entry point was found
#define KELPIE_PQ_POINTER(name) decltype(&::name) name = nullptr;
    KELPIE_PQ_ENTRIES(KELPIE_PQ_POINTER)
#undef KELPIE_PQ_POINTER
};

const Library& Pq() {
    static const Library library = [] {
        Library l;
        // Never closed: results and connections may live until the program ends.
        std::string why;
        void* handle = records::postgres::OpenClientLibrary(why);
        if (!handle) {
            l.error = "the PostgreSQL client library could not be loaded: " + why;
            return l;
        }
#define KELPIE_PQ_FIND(name)                                                                               \
    l.name = reinterpret_cast<decltype(&::name)>(records::postgres::ClientLibraryEntry(handle, #name));   \
    if (!l.name && l.error.empty()) l.error = "the PostgreSQL client library has no " #name;
        KELPIE_PQ_ENTRIES(KELPIE_PQ_FIND)
#undef KELPIE_PQ_FIND
        return l;
    }();
    return library;
}

bool Usable() { return Pq().error.empty(); }

}  // namespace

namespace records::postgres {

bool ClientUsable(std::string& why) {
    if (Usable()) return true;
    why = Pq().error;
    return false;
}

}  // namespace records::postgres

// With the library missing: no connection, no result, and the reason as the
// connection's message; everything else is a harmless nothing.
extern "C" {

void PQclear(PGresult* res) {
    if (Usable()) Pq().PQclear(res);
}
PGconn* PQconnectdb(const char* conninfo) { return Usable() ? Pq().PQconnectdb(conninfo) : nullptr; }
PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values, int expand_dbname) {
    return Usable() ? Pq().PQconnectdbParams(keywords, values, expand_dbname) : nullptr;
}
void PQconninfoFree(PQconninfoOption* connOptions) {
    if (Usable()) Pq().PQconninfoFree(connOptions);
}
PQconninfoOption* PQconninfoParse(const char* conninfo, char** errmsg) {
    if (Usable()) return Pq().PQconninfoParse(conninfo, errmsg);
    if (errmsg) *errmsg = strdup(Pq().error.c_str());  // given back through PQfreemem
    return nullptr;
}
char* PQerrorMessage(const PGconn* conn) {
    return Usable() ? Pq().PQerrorMessage(conn) : const_cast<char*>(Pq().error.c_str());
}
PGresult* PQexec(PGconn* conn, const char* query) { return Usable() ? Pq().PQexec(conn, query) : nullptr; }
PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                       const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                       int resultFormat) {
    return Usable() ? Pq().PQexecParams(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats,
                                        resultFormat)
                    : nullptr;
}
PGresult* PQexecPrepared(PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
                         const int* paramLengths, const int* paramFormats, int resultFormat) {
    return Usable() ? Pq().PQexecPrepared(conn, stmtName, nParams, paramValues, paramLengths, paramFormats,
                                          resultFormat)
                    : nullptr;
}
void PQfinish(PGconn* conn) {
    if (Usable()) Pq().PQfinish(conn);
}
void PQfreemem(void* ptr) {
    if (Usable())
        Pq().PQfreemem(ptr);
    else
        free(ptr);
}
int PQgetisnull(const PGresult* res, int tup_num, int field_num) {
    return Usable() ? Pq().PQgetisnull(res, tup_num, field_num) : 1;
}
int PQgetlength(const PGresult* res, int tup_num, int field_num) {
    return Usable() ? Pq().PQgetlength(res, tup_num, field_num) : 0;
}
char* PQgetvalue(const PGresult* res, int tup_num, int field_num) {
    return Usable() ? Pq().PQgetvalue(res, tup_num, field_num) : const_cast<char*>("");
}
int PQnfields(const PGresult* res) { return Usable() ? Pq().PQnfields(res) : 0; }
int PQntuples(const PGresult* res) { return Usable() ? Pq().PQntuples(res) : 0; }
PGPing PQping(const char* conninfo) { return Usable() ? Pq().PQping(conninfo) : PQPING_NO_ATTEMPT; }
PGPing PQpingParams(const char* const* keywords, const char* const* values, int expand_dbname) {
    return Usable() ? Pq().PQpingParams(keywords, values, expand_dbname) : PQPING_NO_ATTEMPT;
}
PGresult* PQprepare(PGconn* conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes) {
    return Usable() ? Pq().PQprepare(conn, stmtName, query, nParams, paramTypes) : nullptr;
}
char* PQresultErrorField(const PGresult* res, int fieldcode) {
    return Usable() ? Pq().PQresultErrorField(res, fieldcode) : nullptr;
}
char* PQresultErrorMessage(const PGresult* res) {
    return Usable() ? Pq().PQresultErrorMessage(res) : const_cast<char*>(Pq().error.c_str());
}
ExecStatusType PQresultStatus(const PGresult* res) { return Usable() ? Pq().PQresultStatus(res) : PGRES_FATAL_ERROR; }
PQnoticeProcessor PQsetNoticeProcessor(PGconn* conn, PQnoticeProcessor proc, void* arg) {
    return Usable() ? Pq().PQsetNoticeProcessor(conn, proc, arg) : nullptr;
}
const char* PQsslAttribute(PGconn* conn, const char* attribute_name) {
    return Usable() ? Pq().PQsslAttribute(conn, attribute_name) : nullptr;
}
ConnStatusType PQstatus(const PGconn* conn) { return Usable() ? Pq().PQstatus(conn) : CONNECTION_BAD; }

}  // extern "C"

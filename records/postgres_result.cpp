/*
 * Gives every PostgreSQL call the same shared pieces: a Result that owns its PGresult, parameters
 * sent as text with SQL NULLs, and a failure turned into a Status plus a one-line message. Exec
 * and ExecPrepared send statements built from Params. Failure words a failed call through
 * FirstLine and classifies it through StatusOf, which reads the SQLSTATE.
 */
#include "records/postgres_result.h"

#include <cstdlib>

namespace records::postgres {

// Parses the cell as base-10 text. libpq gives an empty string for a NULL cell and strtoll turns
// that into 0, so callers check IsNull first when NULL must be told apart.
int64_t Result::Int(int row, int column) const { return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10); }

std::string Result::State() const {
    const char* state = result_ ? PQresultErrorField(result_, PG_DIAG_SQLSTATE) : nullptr;
    return state ? state : "";
}

std::vector<const char*> Params::Pointers() const {
    std::vector<const char*> pointers;
    pointers.reserve(values_.size());
    // A nullopt becomes a null pointer, which libpq sends as SQL NULL. The other pointers borrow
    // from values_.
    for (const auto& value : values_) pointers.push_back(value ? value->c_str() : nullptr);
    return pointers;
}

Result Exec(PGconn* connection, const std::string& sql, const Params& params) {
    // With no parameters the plain PQexec path is taken, and it accepts several statements in one
    // string, as the schema scripts need.
    if (params.Count() == 0) return Result(PQexec(connection, sql.c_str()));
    const std::vector<const char*> values = params.Pointers();
    // Null types, lengths and formats make every parameter text with its type inferred by the
    // server; result format 0 asks for text columns.
    return Result(PQexecParams(connection, sql.c_str(), params.Count(), nullptr, values.data(), nullptr, nullptr, 0));
}

Result ExecPrepared(PGconn* connection, const char* name, const Params& params) {
    const std::vector<const char*> values = params.Pointers();
    return Result(PQexecPrepared(connection, name, params.Count(), values.data(), nullptr, nullptr, 0));
}

std::string FirstLine(const char* text) {
    std::string line = text ? text : "";
    // When there is no line break, find returns npos and substr keeps the whole text.
    line = line.substr(0, line.find('\n'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

Status StatusOf(PGconn* connection, const Result& result, bool writing) {
    if (!connection || PQstatus(connection) == CONNECTION_BAD) return Status::Unreachable;
    const std::string state = result.State();
    // Connection exceptions, and a server that is shutting down or not yet up.
    if (state.starts_with("08") || state == "57P01" || state == "57P02" || state == "57P03") return Status::Unreachable;
    // No right to write, or a server that only reads (a standby).
    if (writing && (state == "42501" || state == "25006")) return Status::ReadOnly;
    return Status::Failed;
}

Outcome Failure(PGconn* connection, const Result& result, const std::string& name, const std::string& doing,
                bool writing) {
    std::string why = result.get() ? FirstLine(PQresultErrorMessage(result.get())) : "";
    if (why.empty()) why = FirstLine(connection ? PQerrorMessage(connection) : "no connection");
    if (why.starts_with("ERROR:  ")) why.erase(0, 8);
    else if (why.starts_with("FATAL:  ")) why.erase(0, 8);
    if (why.empty()) why = "no answer from the server";
    return {StatusOf(connection, result, writing), name + ": " + doing + ": " + why};
}

}  // namespace records::postgres

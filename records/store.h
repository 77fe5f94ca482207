// Where records are kept: one interface, a SQLite file on the station or a
// PostgreSQL server for a fleet. Every call answers with a small status and,
// when it failed, a sentence for people.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "records/record.h"

namespace records {

enum class Status : int32_t {
    Ok = 0,
    Unreachable = 1,  // the file cannot be opened or the server does not answer
    ReadOnly = 2,     // the store cannot be written
    Corrupt = 3,      // the file is not a database, or its tables are damaged
    TooNew = 4,       // written by a newer Kelpie: its schema is unknown here
    Exhausted = 5,    // no serial number is left in the format's range
    BadTarget = 6,    // the file name or URL is not usable
    Failed = 7,       // any other failure of the store
};

struct Outcome {
    Status status = Status::Ok;
    std::string message;  // empty when Ok
    bool ok() const { return status == Status::Ok; }
};

// A series of serial numbers: START, START+STEP, ... up to `last`.
struct SerialSeries {
    uint64_t start = 0;
    uint64_t step = 1;
    uint64_t last = UINT32_MAX;  // the largest number the format can hold
    std::string Key() const { return std::to_string(start) + ":" + std::to_string(step); }
};

class Store {
public:
    virtual ~Store() = default;
    // Appends a record; a record whose id is already there is left as it is
    // and the call succeeds.
    virtual Outcome Append(const Record& record) = 0;
    // Records matching the filter, oldest first.
    virtual Outcome Query(const Filter& filter, std::vector<Record>& out) = 0;
    // The next number of the series that no board has had from this store,
    // atomically across connections, processes and (for a server) stations.
    // A reserved number is never handed out again, whatever becomes of the pass.
    virtual Outcome ReserveSerial(const SerialSeries& series, const std::string& station, uint64_t& number) = 0;
    // A short name for messages: the file's path, or the URL without its password.
    virtual std::string Name() const = 0;
};

}  // namespace records

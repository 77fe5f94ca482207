// What the recorder tells a front end about trouble with the records, as
// facts, so each front end says it in its own language.
#pragma once

#include <cstddef>
#include <string>

namespace records {

struct Trouble {
    enum class Kind {
        StoreRefused,   // the store did not take a record; it waits in the spool
        Lost,           // records kept neither in the store nor in the spool
        SpoolUnusable,  // the spool cannot be opened
        SpoolWrite,     // the spool cannot be written; records wait in memory
        SendFailed,     // the server did not take what waits; it goes on later
        SpoolRead,      // the spool cannot be read
        NotBuilt,       // this build has no stores: nothing is recorded
    };
    Kind kind = Kind::StoreRefused;
    std::string detail;  // the store's or the system's own message
    std::string spool;   // the spool file
    std::string store;   // the store's name
    size_t count = 0;    // Lost: how many
};

// The sentence in English, as the records have always said it.
inline std::string EnglishText(const Trouble& t) {
    switch (t.kind) {
        case Trouble::Kind::StoreRefused:
            return "records: " + t.detail + "; records are kept in " + t.spool + " until it can take them";
        case Trouble::Kind::Lost:
            return "records: " + std::to_string(t.count) + " record(s) could be kept neither in " + t.store +
                   " nor in " + t.spool;
        case Trouble::Kind::SpoolUnusable: return "records: the spool cannot be used: " + t.detail;
        case Trouble::Kind::SpoolWrite: return "records: cannot write the spool " + t.spool + "; records wait in memory";
        case Trouble::Kind::SendFailed:
            return "records: " + t.detail + "; records wait in " + t.spool + " and go on when it is back";
        case Trouble::Kind::SpoolRead: return "records: cannot read the spool: " + t.detail;
        case Trouble::Kind::NotBuilt: return "records: this build keeps no records";
    }
    return "records: " + t.detail;
}

}  // namespace records

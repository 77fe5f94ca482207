// How a store takes a record it may hold already: a pass is written once as
// begun and once more when it completes, and a spool may send either again.
#pragma once

#include <string>

namespace records {

// The ON CONFLICT clause of an insert into records, the same in every store.
std::string CompletesBegunSql();

}  // namespace records

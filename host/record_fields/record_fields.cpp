/*
 * Fills the record fields both front ends share: a name for the link kind, the loaded library's
 * version unpacked from one 32-bit word, and the identity the boot ROM reported.
 */
#include "host/record_fields/record_fields.h"

#include <cstdio>

namespace kelpie {

std::string LinkKindName(int32_t linkKind) {
    // Any value other than the two adapter kinds is named as a COM port.
    return linkKind == LinkVB60 ? "VB60" : linkKind == LinkVB40 ? "VB40" : "COM";
}

std::string LibraryVersionText() {
    uint32_t version = 0;
    GetDLLInfo(&version);
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", version >> 24, (version >> 16) & 0xFF, (version >> 8) & 0xFF,
                  version & 0xFF);
    return text;
}

void FillIdentity(records::Record& record, const KelpieIdentity& identity) {
    // A part programmed through its RAM loader only answers its ping.
    if (!identity.found || identity.updatePath == 2) return;
    record.deviceId = identity.deviceId;
    record.bootVersion = identity.bootVersion;
    // A negative customer id means none was reported, and the record's own value is left as it
    // was.
    if (identity.customerId >= 0) record.customerId = identity.customerId;
}

}  // namespace kelpie

/*
 * Puts record troubles and serial-port opening errors into the front end's language. English
 * (language 0) comes from the records and platform libraries' own texts. Other languages go
 * through the added-text table, which receives the trouble's fields as %n values in the order each
 * entry expects.
 */
#include "host/texts/records_text.h"

#include "host/texts/added_text.h"
#include "platform/access_advice.h"
#include "platform/system_error.h"

namespace kelpie {

std::string RecordsTroubleText(const records::Trouble& t, int32_t language) {
    if (language == 0) return records::EnglishText(t);
    using Kind = records::Trouble::Kind;
    switch (t.kind) {
        case Kind::StoreRefused: return AddedTextFill(added::RecordsStoreRefused, language, {t.detail, t.spool});
        case Kind::Lost:
            // The count becomes decimal text because every fill value is a string.
            return AddedTextFill(added::RecordsLost, language, {std::to_string(t.count), t.store, t.spool});
        case Kind::SpoolUnusable: return AddedTextFill(added::RecordsSpoolUnusable, language, {t.detail});
        case Kind::SpoolWrite: return AddedTextFill(added::RecordsSpoolWrite, language, {t.spool});
        case Kind::SendFailed: return AddedTextFill(added::RecordsSendFailed, language, {t.detail, t.spool});
        case Kind::SpoolRead: return AddedTextFill(added::RecordsSpoolRead, language, {t.detail});
        case Kind::NotBuilt: return AddedTextUtf8(added::RecordsNotBuilt, language);
    }
    // Reached only for a kind the switch does not list, so the English text is given rather than
    // nothing.
    return records::EnglishText(t);
}

std::string SerialOpenText(const platform::SerialOpenResult& result, const std::string& path, int32_t language) {
    if (language == 0) return platform::SerialOpenErrorText(result, path);
    using platform::SerialOpenError;
    switch (result.error) {
        // None, like any error the switch does not list, falls through to the platform's English
        // text after the switch.
        case SerialOpenError::None: break;
        case SerialOpenError::NotFound: return AddedTextFill(added::PortNotFound, language, {path});
        case SerialOpenError::Busy: return AddedTextFill(added::PortBusy, language, {path});
        case SerialOpenError::NotASerialPort: return AddedTextFill(added::PortNotSerial, language, {path});
        case SerialOpenError::PermissionDenied:
            // The advice is appended untranslated after the translated sentence.
            return AddedTextFill(added::PortDenied, language, {path}) + platform::PermissionAdvice(path);
        case SerialOpenError::Failed:
            return AddedTextFill(added::PortFailed, language, {path, platform::SystemErrorText(result.systemError)});
    }
    return platform::SerialOpenErrorText(result, path);
}

}  // namespace kelpie

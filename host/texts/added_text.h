// Texts the two front ends show beyond the 60 of the interface table: the
// buttons of message boxes, the steps of a job, the command line's own lines,
// the records' troubles, why a port cannot be opened.
// Same form as the interface table: the English text, a terminating zero and
// the Chinese text, chosen when shown.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kelpie {

namespace added {
enum Entry : int32_t {
    ButtonYes,
    ButtonNo,
    ButtonOk,
    StepHandshake,
    StepRate,
    StepErase,
    StepResetConfig,
    StepBlock,
    StepVerify,
    StepOptionWords,
    StepLoader,
    StepLock,
    NoTargetAnswered,
    LoaderPartAnswered,
    UnknownPart,
    IdentityHead,
    IdentityCustomer,
    IdentityClock,
    IdentityMaxBaud,
    IdentityNoRate,
    IdentityUnlocked,
    IdentityLocked,
    IdentityLockUnknown,
    WrongPart,
    NotInCatalogue,
    WaitRanOut,
    PortWentAway,
    BaudAuto,
    ProgressBytes,
    ProgressRate,
    Counts,
    Summary,
    Stopping,
    StoppingLoader,
    AnsweredLock,
    AnsweredNoLock,
    AnsweredNoTerminal,
    NotRun,
    ImageEmpty,
    Identify,
    NoSerialNumber,
    RecordsStoreRefused,
    RecordsLost,
    RecordsSpoolUnusable,
    RecordsSpoolWrite,
    RecordsSendFailed,
    RecordsSpoolRead,
    RecordsNotBuilt,
    PortNotFound,
    PortBusy,
    PortNotSerial,
    PortDenied,
    PortFailed,
    LockQuestion,  // the library's own question, in both its languages
    PortAdapterConnected,
    PortAdapterNotConnected,
    PortAdapterPointed,
    PortUsbSerial,
    PortUsbModem,
    PortUart,
    PortSerialNumber,
    PortVirtualTarget,
    PortNoAccess,
    AdapterWentAway,
    FellSilent,
    InexactRate,
    NearestRates,
    FileNotRegular,
    FileUnreadable,
    HexRefusedWhole,
    ImagePastFlash,
    PartsHeader,
    PartLine,
    PartRates,
    PathBootRom,
    PathRamLoader,
    DeviceDataName,
    ProgramDeviceData,
    RecipeNotSigned,
    SerialNumberGiven,
    RateSpan,
    RateMultiples,
    FilterElf,
    OperationVerify,
    OperationRead,
    OperationErase,
    DiffersAtRange,
    NoReadBack,
    EraseFromZeroOnly,
    ReadProtectedNote,
    LoaderTooOldNote,
    ReadWritten,
    Count
};
}  // namespace added

extern const char16_t* const AddedText[added::Count];

// Entry `entry` in `language` (English for 0, Chinese for any other value);
// empty for an entry outside the table.
std::u16string_view AddedTextOf(int32_t entry, int32_t language);
// The same as UTF-8, for the command line.
std::string AddedTextUtf8(int32_t entry, int32_t language);
// As UTF-8 with %1, %2, ... replaced by the values, in order.
std::string AddedTextFill(int32_t entry, int32_t language, std::initializer_list<std::string> values);

}  // namespace kelpie

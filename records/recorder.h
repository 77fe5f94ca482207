// What a front end holds while it runs jobs: it hands over a record after each
// pass and never waits on, or fails because of, the store. A record the store
// cannot take waits in a local spool file and goes on later, each exactly once
// (its id makes a second send harmless).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "records/sqlite_store.h"
#include "records/store.h"
#include "records/trouble.h"

namespace records {

// A store for a log target: a server URL or a file path.
std::unique_ptr<Store> OpenStore(const std::string& target, Outcome* opened = nullptr);

// Records an earlier run left in the spool of a target: sent on before a
// reader looks at the store, and those that still wait.
struct WaitingRecords {
    std::string spool;
    size_t count = 0;
};
WaitingRecords DeliverWaiting(const std::string& target);

class Recorder {
public:
    using Say = std::function<void(const std::string&)>;
    using Tell = std::function<void(const Trouble&)>;
    // `say` gets one sentence per kind of trouble, from any thread.
    Recorder(const std::string& target, Say say);
    // `tell` gets the same as facts, for a front end to word them.
    Recorder(const std::string& target, Tell tell);
    // Nobody is told.
    Recorder(const std::string& target, std::nullptr_t) : Recorder(target, Tell()) {}
    ~Recorder();  // a last send of what waits (unless the server was just lost); the rest stays spooled
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // A begun pass (result kInterruptedResult) is written again every
    // kAliveEveryMs while it runs, until its completed record comes.
    // Returns as soon as the record is safe on this station's disk: true then;
    // false when neither the store nor the spool took it now (it waits in
    // memory and is tried again, last when the recorder ends). One recorder
    // serves every thread of a process, so they never contend for the file.
    bool Append(const Record& record);
    Outcome ReserveSerial(const SerialSeries& series, const std::string& station, uint64_t& number);
    std::string Name() const { return name_; }
    std::string SpoolPath() const { return spoolPath_; }
    // Sends what waits now and tells how many records still wait (tests, and the end of a run).
    size_t Flush();

private:
    void SayOnce(const std::string& kind, const Trouble& trouble);
    bool OpenSpool();
    void KeepInMemory(const Record& record);  // neither store nor spool took it
    void KeepWhatWaitsInMemory();              // at the end: one more try for those
    size_t Forward(Store& to, SqliteFile* from);  // spool -> store; records left
    void ForwardLoop();
    bool Write(const Record& record);  // Append, but for the note of what runs
    void NoteRunning(const Record& record);
    void AliveLoop();

    Tell tell_;
    std::string name_;
    std::string spoolPath_;
    bool server_ = false;
    std::unique_ptr<Store> primary_;   // the file, or the server connection used for records
    std::unique_ptr<Store> reserver_;  // the server connection used for serial numbers
    std::unique_ptr<SqliteFile> spool_;  // written by Append; the forwarder reads through its own connection
    std::mutex storesMutex_;             // primary_ (of a file) and spool_ belong to one caller at a time
    std::mutex reserveMutex_;            // reserver_
    std::mutex unspooledMutex_;
    std::deque<Record> unspooled_;       // what neither the store nor the spool took

    std::mutex sayMutex_;
    std::set<std::string> said_;

    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool stopping_ = false;
    bool serverLost_ = false;
    uint64_t rounds_ = 0;  // forwarding rounds done, and what the last one left
    size_t left_ = 0;
    std::thread forwarder_;

    std::mutex aliveMutex_;
    std::condition_variable aliveWake_;
    std::map<std::string, Record> running_;  // begun passes, by id
    bool aliveStopping_ = false;
    std::thread alive_;
};

}  // namespace records

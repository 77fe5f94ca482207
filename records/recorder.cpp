#include "records/recorder.h"

#include <algorithm>
#include <filesystem>

#include "platform/utf.h"
#include "records/begun_records.h"
#include "records/iso_time.h"
#include "records/log_files.h"
#include "records/postgres_store.h"

namespace records {
namespace {

constexpr auto kRetryEvery = std::chrono::seconds(2);
constexpr uint64_t kForwardBatch = 500;

// A name that starts with two separators is a share or a device path
// (\\server\share, //server/share, \\?\UNC\...): it stays as given, so the
// store's checks see what the user named and no folder is made elsewhere.
std::string AbsolutePath(const std::string& path) {
    const auto separator = [&](size_t i) { return i < path.size() && (path[i] == '/' || path[i] == '\\'); };
    if (separator(0) && separator(1)) return path;
    std::error_code error;
    const auto absolute = std::filesystem::absolute(platform::PathFromUtf8(path), error);
    if (error) return path;
    const std::u8string name = absolute.lexically_normal().u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace

std::unique_ptr<Store> OpenStore(const std::string& target, Outcome* opened) {
    if (IsServerUrl(target)) {
        if (opened) *opened = {};
        return OpenPostgresStore(target);
    }
    return OpenSqliteStore(target, opened);
}

WaitingRecords DeliverWaiting(const std::string& target) {
    const bool server = IsServerUrl(target);
    WaitingRecords waiting;
    waiting.spool = SpoolFileFor(server ? OpenPostgresStore(target)->Name() : AbsolutePath(target));
    std::error_code error;
    if (!std::filesystem::exists(platform::PathFromUtf8(waiting.spool), error)) return waiting;
    {
        // Opening a file's recorder sends what waits; a server's sends on Flush.
        Recorder recorder(target, Recorder::Tell());
        if (server) recorder.Flush();
    }
    Outcome opened;
    std::unique_ptr<SqliteFile> spool = OpenSqliteStore(waiting.spool, &opened);
    std::vector<Record> left;
    if (opened.ok() && spool->Query({}, left).ok()) waiting.count = left.size();
    return waiting;
}

Recorder::Recorder(const std::string& target, Say say)
    : Recorder(target, say ? Tell([say](const Trouble& t) { say(EnglishText(t)); }) : Tell()) {}

Recorder::Recorder(const std::string& target, Tell tell) : tell_(std::move(tell)) {
    server_ = IsServerUrl(target);
    if (server_) {
        primary_ = OpenPostgresStore(target);
        reserver_ = OpenPostgresStore(target);
        name_ = primary_->Name();
        spoolPath_ = SpoolFileFor(name_);
        // Every record goes through the spool, so a kill between two boards loses none.
        OpenSpool();
        pending_ = true;  // what an earlier run left
        forwarder_ = std::thread([this] { ForwardLoop(); });
        return;
    }
    name_ = AbsolutePath(target);
    spoolPath_ = SpoolFileFor(name_);
    Outcome opened;
    primary_ = OpenSqliteStore(name_, &opened);
    if (!opened.ok()) {
        SayOnce("store", {Trouble::Kind::StoreRefused, opened.message, spoolPath_});
        return;
    }
    // Records an earlier run could not write here.
    std::error_code error;
    if (std::filesystem::exists(platform::PathFromUtf8(spoolPath_), error) && OpenSpool()) Forward(*primary_, spool_.get());
}

Recorder::~Recorder() {
    if (alive_.joinable()) {
        {
            std::lock_guard lock(aliveMutex_);
            aliveStopping_ = true;
        }
        aliveWake_.notify_all();
        alive_.join();
    }
    if (forwarder_.joinable()) {
        {
            std::lock_guard lock(wakeMutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        forwarder_.join();
    }
    KeepWhatWaitsInMemory();
    if (!unspooled_.empty())
        SayOnce("lost", {Trouble::Kind::Lost, "", spoolPath_, name_, unspooled_.size()});
}

void Recorder::SayOnce(const std::string& kind, const Trouble& trouble) {
    {
        std::lock_guard lock(sayMutex_);
        if (!said_.insert(kind).second) return;
    }
    if (tell_) tell_(trouble);
}

bool Recorder::OpenSpool() {
    if (spool_) return true;
    Outcome opened;
    auto spool = OpenSqliteStore(spoolPath_, &opened);
    if (!opened.ok()) {
        SayOnce("spool", {Trouble::Kind::SpoolUnusable, opened.message, spoolPath_});
        return false;
    }
    spool_ = std::move(spool);
    return true;
}

void Recorder::NoteRunning(const Record& record) {
    std::lock_guard lock(aliveMutex_);
    if (record.resultCode != kInterruptedResult) {
        running_.erase(record.id);
        return;
    }
    running_[record.id] = record;
    if (!alive_.joinable()) alive_ = std::thread([this] { AliveLoop(); });
}

void Recorder::AliveLoop() {
    std::unique_lock lock(aliveMutex_);
    for (;;) {
        aliveWake_.wait_for(lock, std::chrono::milliseconds(kAliveEveryMs), [this] { return aliveStopping_; });
        if (aliveStopping_) return;
        std::vector<Record> words;
        const int64_t now = NowMs();
        for (const auto& [id, begun] : running_) {
            Record word = begun;
            word.durationMs = std::max<int64_t>(1, now - begun.startedMs);
            words.push_back(word);
        }
        lock.unlock();
        // A word that comes after the pass completed changes nothing: a store
        // keeps a completed record over any begun one.
        for (const Record& word : words) Write(word);
        lock.lock();
    }
}

bool Recorder::Append(const Record& record) {
    NoteRunning(record);
    return Write(record);
}

bool Recorder::Write(const Record& record) {
    bool kept = true;
    {
        std::lock_guard lock(storesMutex_);
        if (server_) {
            if (!spool_ || !spool_->Append(record).ok()) {
                SayOnce("spool-write", {Trouble::Kind::SpoolWrite, "", spoolPath_});
                KeepInMemory(record);
                kept = false;
            }
        } else if (Outcome written = primary_->Append(record); !written.ok()) {
            SayOnce("store", {Trouble::Kind::StoreRefused, written.message, spoolPath_});
            if (!OpenSpool() || !spool_->Append(record).ok()) {
                KeepInMemory(record);
                kept = false;
            }
        }
    }
    if (server_) {
        {
            std::lock_guard lock(wakeMutex_);
            pending_ = true;
        }
        wake_.notify_all();
    }
    return kept;
}

void Recorder::KeepWhatWaitsInMemory() {
    std::lock_guard lock(storesMutex_);
    std::deque<Record> waiting;
    {
        std::lock_guard kept(unspooledMutex_);
        waiting.swap(unspooled_);
    }
    if (waiting.empty()) return;
    // The file itself first (a short lock by another process may be gone by
    // now), else the spool; what neither takes stays counted as lost.
    for (const Record& record : waiting) {
        if (!server_ && primary_ && primary_->Append(record).ok()) continue;
        if (OpenSpool() && spool_->Append(record).ok()) continue;
        std::lock_guard kept(unspooledMutex_);
        unspooled_.push_back(record);
    }
}

void Recorder::KeepInMemory(const Record& record) {
    std::lock_guard kept(unspooledMutex_);
    // As a store takes them: a completed pass replaces its begun record.
    for (Record& waiting : unspooled_) {
        if (waiting.id != record.id) continue;
        if (waiting.resultCode == kInterruptedResult && record.resultCode != kInterruptedResult) waiting = record;
        return;
    }
    unspooled_.push_back(record);
}

Outcome Recorder::ReserveSerial(const SerialSeries& series, const std::string& station, uint64_t& number) {
    if (server_) {
        std::lock_guard lock(reserveMutex_);  // one connection, however many threads ask
        return reserver_->ReserveSerial(series, station, number);
    }
    std::lock_guard lock(storesMutex_);
    return primary_->ReserveSerial(series, station, number);
}

size_t Recorder::Forward(Store& to, SqliteFile* from) {
    // Records that never reached the spool go first, in the order they came.
    for (;;) {
        Record record;
        {
            std::lock_guard lock(unspooledMutex_);
            if (unspooled_.empty()) break;
            record = unspooled_.front();
        }
        if (Outcome sent = to.Append(record); !sent.ok()) {
            SayOnce("send", {Trouble::Kind::SendFailed, sent.message, spoolPath_});
            std::lock_guard lock(unspooledMutex_);
            return unspooled_.size();
        }
        std::lock_guard lock(unspooledMutex_);
        // Completed meanwhile, the pass's record waits to be sent as it is now.
        if (unspooled_.front().resultCode == record.resultCode) unspooled_.pop_front();
    }
    if (!from) return 0;
    for (;;) {
        std::vector<Record> waiting;
        Filter oldest;
        if (Outcome read = from->Query(oldest, waiting); !read.ok()) {
            SayOnce("spool-read", {Trouble::Kind::SpoolRead, read.message, spoolPath_});
            return 1;
        }
        if (waiting.empty()) return 0;
        if (waiting.size() > kForwardBatch) waiting.resize(kForwardBatch);
        std::vector<Record> sent;
        Outcome failed;
        for (const Record& record : waiting) {
            if (Outcome done = to.Append(record); !done.ok()) {
                failed = done;
                break;
            }
            sent.push_back(record);
        }
        // Dropped only once the store holds them; a kill in between sends them
        // again later, which the record id makes harmless.
        from->Remove(sent);
        if (!failed.ok()) {
            SayOnce("send", {Trouble::Kind::SendFailed, failed.message, spoolPath_});
            std::vector<Record> rest;
            from->Query(oldest, rest);
            return rest.empty() ? 1 : rest.size();
        }
    }
}

size_t Recorder::Flush() {
    if (!server_) {
        std::lock_guard lock(storesMutex_);
        return Forward(*primary_, spool_.get());
    }
    std::unique_lock lock(wakeMutex_);
    const uint64_t after = rounds_;
    pending_ = true;
    serverLost_ = false;  // try now rather than at the next retry
    wake_.notify_all();
    wake_.wait(lock, [&] { return rounds_ > after || !forwarder_.joinable(); });
    return left_;
}

void Recorder::ForwardLoop() {
    // The forwarder's own connection to the spool: the job's thread keeps
    // writing through the other one meanwhile.
    Outcome opened;
    std::unique_ptr<SqliteFile> from = OpenSqliteStore(spoolPath_, &opened);
    if (!opened.ok()) from.reset();
    std::unique_lock lock(wakeMutex_);
    for (;;) {
        if (serverLost_) wake_.wait_for(lock, kRetryEvery, [this] { return stopping_ || pending_; });
        else wake_.wait(lock, [this] { return pending_ || stopping_; });
        // At the end, a server just lost is not waited for again.
        if (stopping_ && serverLost_) return;
        const bool last = stopping_;
        pending_ = false;
        lock.unlock();
        const size_t left = Forward(*primary_, from.get());
        lock.lock();
        serverLost_ = left != 0;
        left_ = left;
        ++rounds_;
        wake_.notify_all();
        if (!serverLost_) {
            std::lock_guard sayLock(sayMutex_);
            said_.erase("send");  // said again if the server goes away again
        }
        if (last) return;
    }
}

}  // namespace records

#include "tools/sim/runtime_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {
namespace {

constexpr const char* kPrefix = "sim-";
constexpr const char* kSuffix = ".port";

// The folder must be ours alone: /tmp is shared, and a folder someone else
// made there could hand our announcements to them.
bool EnsurePrivateFolder(const std::filesystem::path& folder, std::string& error) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = folder.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        error = folder.string() + " is not a folder of this user";
        return false;
    }
    // Ours, but open to others (made so by hand, or by an older umask): closed
    // again, as readers refuse it otherwise.
    if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) {
        error = folder.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// The process's announcements live side by side, one slot each: the first
// keeps the plain name, the next ones take the lowest number free.
std::mutex slotsMutex;
std::set<int> slotsInUse;

int TakeSlot() {
    std::lock_guard<std::mutex> lock(slotsMutex);
    int slot = 0;
    while (slotsInUse.count(slot)) ++slot;
    slotsInUse.insert(slot);
    return slot;
}

void FreeSlot(int slot) {
    std::lock_guard<std::mutex> lock(slotsMutex);
    slotsInUse.erase(slot);
}

bool Alive(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace

std::filesystem::path RuntimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::filesystem::path(runtime) / "kelpie";
    return std::filesystem::path("/tmp") / ("kelpie-" + std::to_string(getuid()));
}

PortAnnouncement::PortAnnouncement(const std::string& port, const std::string& part) {
    const std::filesystem::path folder = RuntimeFolder();
    slot_ = TakeSlot();
    const std::string name =
        kPrefix + std::to_string(getpid()) + (slot_ ? "-" + std::to_string(slot_) : std::string()) + kSuffix;
    const std::filesystem::path file = folder / name;
    const std::filesystem::path temporary = folder / ("." + name + ".new");
    // Another target that ends may take the folder away while it is empty,
    // between its making and our file: then it is made again.
    for (int attempt = 0;; ++attempt) {
        if (!EnsurePrivateFolder(folder, error_)) return;
        std::ofstream out(temporary, std::ios::trunc);
        out << "port=" << port << "\npart=" << part << "\npid=" << getpid() << "\n";
        if (out.flush()) break;
        if (attempt == 2) {
            error_ = temporary.string() + ": cannot write";
            return;
        }
    }
    // Readers see the whole file or none.
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        error_ = file.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return;
    }
    file_ = file;
}

PortAnnouncement::~PortAnnouncement() {
    std::error_code ec;
    if (slot_ >= 0) FreeSlot(slot_);
    if (file_.empty()) return;
    std::filesystem::remove(file_, ec);
    // The last target to end takes the folder with it (rmdir leaves a folder
    // that still holds another's file), so nothing is left behind in /tmp.
    rmdir(file_.parent_path().c_str());
}

std::vector<AnnouncedTarget> ListAnnouncedTargets(bool removeStale) {
    std::vector<AnnouncedTarget> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(RuntimeFolder(), ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) continue;
        AnnouncedTarget target;
        target.file = entry.path();
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
            if (key == "port") target.port = value;
            if (key == "part") target.part = value;
            if (key == "pid") target.pid = pid_t(std::atol(value.c_str()));
        }
        // A process that is gone, or a pid reused by another one whose port is gone.
        if (!Alive(target.pid) || target.port.empty() || !std::filesystem::exists(target.port, ec)) {
            if (removeStale) std::filesystem::remove(entry.path(), ec);
            continue;
        }
        found.push_back(target);
    }
    return found;
}

}  // namespace sim

// The window's production records: where Setting.ini's [Log] section says
// (the station's default file unless it says otherwise), one per pass of
// Dump Info, Update Target and Repeat Update.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/jobs/job_host.h"
#include "host/settings/settings_file.h"

namespace records {
class Recorder;
struct Record;
struct Trouble;
}

namespace kelpie {

class WindowRecords {
public:
    // Trouble with the records, as facts for the window to word in its language.
    using Say = std::function<void(const records::Trouble&)>;
    // Null when the section turns records off.
    static std::unique_ptr<WindowRecords> FromSettings(const LogSettings& settings, Say say);
    ~WindowRecords();

    // Any thread.
    void Keep(const JobPassFacts& facts);
    // An update's pass as begun; its id, which Keep completes.
    std::string Begin(const JobPassFacts& facts);
    std::string StoreName() const;

private:
    WindowRecords(const std::string& target, std::string station, Say say);
    records::Record RecordOf(const JobPassFacts& facts) const;

    std::string station_;
    std::string libraryVersion_;
    std::mutex mutex_;
    std::unique_ptr<records::Recorder> recorder_;
};

}  // namespace kelpie

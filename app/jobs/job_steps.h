// Steps both workers share: what they read off the window when they start,
// and opening the port.
#pragma once

#include <cstdint>
#include <string>

#include "app/jobs/job_port.h"
#include "app/jobs/job_runner.h"

namespace kelpie {

// The window's choices a job runs with, read on the UI thread.
struct JobSettings {
    std::u16string portText;
    int32_t baudRate = 0;   // hidden list 1015
    int32_t checkRate = 0;  // hidden list 1016
    const PartInfo* part = nullptr;
    RecipeStamp recipe;
    bool UsesLoader() const { return part && part->updatePath == 2; }
};

// UI thread.
JobSettings ReadJobSettings(JobHost& host);

// The record of a pass that just ended, from what the job ran with; the
// identity comes from the library. Worker.
JobPassFacts PassFactsOf(const char* command, const JobSettings& settings, const JobRequest& job,
                         std::span<const uint8_t> image, int64_t startedMs, uint32_t startTick, int32_t result);
// Now, in UTC milliseconds, for a record's start.
int64_t WallClockMs();

// Worker. Sets the link kind and, for a serial port, opens it and puts its
// handle into the request block. When it cannot be opened: 102 goes into the
// progress cell, the line ends with "Opten COM error", the time and the
// platform's reason on a line of its own, and the window is free again
// without any other control having changed; false.
bool OpenJobPort(JobRunner& runner, const JobSettings& settings, JobPort& port, uint32_t startTick);

}  // namespace kelpie

/*
 * Maps each job kind to its start button, the interface-text entry of its name, and its result
 * column. The returns after the switches cover only values outside the enum: button 0 and the
 * Update Target name.
 */
#include "app/jobs/job_kind.h"

#include "host/texts/ui_text.h"
#include "app/window/main_dialog_ids.h"

namespace kelpie {

int JobButton(JobKind kind) {
    switch (kind) {
        case JobKind::Dump: return IDC_DUMP_INFO;
        case JobKind::Update: return IDC_UPDATE;
        case JobKind::RepeatUpdate: return IDC_RE_UPDATE;
    }
    return 0;
}

int32_t JobNameEntry(JobKind kind) {
    switch (kind) {
        case JobKind::Dump: return text::DumpInfo;
        case JobKind::Update: return text::UpdateTarget;
        case JobKind::RepeatUpdate: return text::RepeatUpdate;
    }
    return text::UpdateTarget;
}

JobColumn JobResultColumn(JobKind kind) { return kind == JobKind::Dump ? JobColumn::Dump : JobColumn::Update; }

}  // namespace kelpie

#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "cli/command_table.h"
#include "pictures/card_recovery.h"

namespace gpscard::cli {

// recover's report: one line per picture on stdout (one JSON object with
// --json), and a summary at the end.
class RecoverReport {
public:
    explicit RecoverReport(CommandContext& context);

    // `path`: where the picture was written; empty when it was not.
    void Picture(const RecoveredPicture& picture, const QString& path);
    // The summary line; whether every picture found is whole.
    bool Finish();

private:
    CommandContext& context_;
    bool json_;
    int64_t counts_[5] = {};  // by RecoveryStatus
    int64_t named_ = 0;
    int64_t written_ = 0;
};

// The stable codes of the report.
const char* FoundCode(FoundAs found);
const char* StatusCode(RecoveryStatus status);

}  // namespace gpscard::cli

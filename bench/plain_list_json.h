#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

#include "known_local_times.h"

namespace gpscard::bench {

// The lines of `gpscard-cli list --json` made the plainest way: the fields
// read straight from the table bytes, numbers written with std::to_chars and
// digit pairs into one growing buffer, the local times given (`locals`),
// each entry's status from its sectors against the `sourceBytes` of the
// card. Byte for byte the program's lines for cards of plain ASCII names
// whose pictures have usable sector numbers, as the bench's are (checked).
void FormatListJsonPlainly(const QByteArray& tables, int64_t sourceBytes,
                           const std::vector<KnownLocalTime>& locals, std::string& out);

}  // namespace gpscard::bench

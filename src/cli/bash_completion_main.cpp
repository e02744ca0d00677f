// Writes gpscard-cli's bash completion script to stdout, at build time.
#include <cstdio>

#include "cli/bash_completion.h"

int main() {
    const QByteArray text = gpscard::cli::BashCompletion().toUtf8();
    return std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout) ==
                       static_cast<size_t>(text.size()) &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
}

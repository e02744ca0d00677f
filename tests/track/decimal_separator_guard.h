#pragma once

#include "platform/core/number_text.h"

namespace gpscard {

// Sets the decimal separator for one test and puts "." back afterwards, so a
// failing check cannot leak a decimal comma into later tests.
class DecimalSeparatorGuard {
public:
    explicit DecimalSeparatorGuard(char separator) { SetDecimalSeparator(separator); }
    ~DecimalSeparatorGuard() { SetDecimalSeparator('.'); }
    DecimalSeparatorGuard(const DecimalSeparatorGuard&) = delete;
    DecimalSeparatorGuard& operator=(const DecimalSeparatorGuard&) = delete;
};

}  // namespace gpscard

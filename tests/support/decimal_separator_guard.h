#pragma once

#include "platform/core/number_text.h"

namespace gpscard {

// Sets the decimal separator for one scope and puts back the one it found, so
// a failing check cannot leak a decimal comma into later tests.
class DecimalSeparatorGuard {
public:
    explicit DecimalSeparatorGuard(char separator) : saved_(DecimalSeparator()) {
        SetDecimalSeparator(separator);
    }
    ~DecimalSeparatorGuard() { SetDecimalSeparator(saved_); }
    DecimalSeparatorGuard(const DecimalSeparatorGuard&) = delete;
    DecimalSeparatorGuard& operator=(const DecimalSeparatorGuard&) = delete;

private:
    char saved_;
};

}  // namespace gpscard

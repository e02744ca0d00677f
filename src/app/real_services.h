#pragma once

#include "platform/core/drive_list.h"
#include "platform/core/raw_device.h"
#include "platform/core/tick_count.h"
#include "platform/widgets/services.h"

namespace gpscard {

// The form's outside world as the running program has it.
class RealServices {
public:
    FormServices Services();

private:
    QtFileDialogs dialogs_;
    MessageErrorBox errorBox_;
    SystemTickSource ticks_;
    SystemDriveLister drives_;
    RawDeviceReader device_;
};

}  // namespace gpscard

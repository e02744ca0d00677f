#pragma once

#include "platform/core/drive_list.h"
#include "platform/core/tick_count.h"
#include "platform/dbus/udisks_device_reader.h"
#include "platform/dbus/udisks_drive_lister.h"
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
    UdisksDriveLister drives_;
    // Opens devices itself, or through udisks2 when the user may not.
    UdisksDeviceReader device_;
};

}  // namespace gpscard

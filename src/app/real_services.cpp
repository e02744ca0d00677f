/*
 * Bundles pointers to RealServices' own members, so that object must outlive their use.
 */
#include "app/real_services.h"

namespace gpscard {

FormServices RealServices::Services() {
    return FormServices{&dialogs_, &errorBox_, &ticks_, &drives_, &device_};
}

}  // namespace gpscard

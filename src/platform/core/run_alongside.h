#pragma once

#include <functional>
#include <optional>
#include <system_error>
#include <thread>

namespace gpscard {

// Runs `side` on a second thread while `main` runs on this one, and joins it
// before returning, also when main throws. When no thread can be had, side
// runs here after main. Side must not throw: what it meets, it keeps for the
// caller.
template <typename Side, typename Main>
void RunAlongside(Side& side, Main main) {
    std::optional<std::jthread> thread;
    try {
        thread.emplace(std::ref(side));
    } catch (const std::system_error&) {
        // No thread to be had: side runs below.
    }
    main();
    if (!thread) side();
}

}  // namespace gpscard

/*
 * Test doubles that stand between the form and the outside world. The file dialogs of every kind
 * take their answers from one queue, in the order they are shown, so a test must queue them in
 * that order; the device reader still opens for real.
 */
#include "support/fake_services.h"

namespace gpscard::testing {

std::optional<QString> FakeDialogs::Next(const QString& title, const QString& filter) {
    titles << title;
    filters << filter;
    // The title and filter are recorded before this check, so a cancelled dialog is listed too.
    if (answers.empty()) return std::nullopt;
    const std::optional<QString> answer = std::move(answers.front());
    answers.pop_front();
    if (!answer) return std::nullopt;
    return *answer;
}

std::optional<QString> FakeDialogs::GetOpenFileName(QWidget*, const QString& title,
                                                    const QString& filter) {
    return Next(title, filter);
}

std::optional<QString> FakeDialogs::GetSaveFileName(QWidget*, const QString& title,
                                                    const QString& filter) {
    return Next(title, filter);
}

std::optional<QString> FakeDialogs::GetExistingDirectory(QWidget*, const QString& title) {
    return Next(title, QString());
}

uint32_t FakeTicks::GetTickCount() {
    if (!scripted.empty()) {
        const uint32_t value = scripted.front();
        scripted.pop_front();
        return value;
    }
    // With `next` 1000 and `step` 5, calls give 1000, 1005, 1010.
    const uint32_t value = next;
    next += step;
    return value;
}

int CountingDeviceReader::OpenDevice(const QString& device) {
    ++opens;
    opened << device;
    return RawDeviceReader::OpenDevice(device);
}

}  // namespace gpscard::testing

/*
 * Drives the real form without a user: queued answers stand in for the file dialogs, a one-entry
 * lister for the drive list, and error texts are collected instead of displayed. An action goes
 * through Event, which runs it in the form's own guard and turns collected error text into a
 * BenchError. Dialog answers must be queued before the click that asks for them.
 */
#include "bench_form.h"

#include <QCoreApplication>
#include <QDir>

#include "harness.h"

namespace gpscard::bench {

std::optional<QString> QueuedDialogs::Next() {
    if (answers.empty()) return std::nullopt;
    QString answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> QueuedDialogs::GetOpenFileName(QWidget*, const QString&, const QString&) {
    return Next();
}

std::optional<QString> QueuedDialogs::GetSaveFileName(QWidget*, const QString&, const QString&) {
    return Next();
}

std::vector<DriveItem> OneDriveLister::List() {
    if (path.isEmpty()) return {};
    return {DriveItem{path, DriveKind::Removable, path}};
}

int OneDriveLister::InitialIndex(const std::vector<DriveItem>& items) {
    return items.empty() ? -1 : 0;
}

BenchForm::BenchForm(const QString& drivePath) {
    drives_.path = drivePath;
    // The form gets pointers to members of this object. They outlive it because form_ is declared
    // last and so destroyed first; keep that order.
    FormServices services;
    services.dialogs = &dialogs;
    services.errorBox = &errors_;
    services.ticks = &ticks_;
    services.drives = &drives_;
    services.device = &device_;
    form_ = std::make_unique<TForm1>(services);
    // Shown, so that the batched repaints cost what they cost on screen.
    form_->show();
    QCoreApplication::processEvents();
}

BenchForm::~BenchForm() = default;

void BenchForm::Event(const std::function<void()>& action) {
    // Text left by an earlier event would otherwise make this one throw.
    errors_.shown.clear();
    form_->RunUserEvent(action);
    if (!errors_.shown.isEmpty())
        throw BenchError(QStringLiteral("error box: ") + errors_.shown.join(u" | "));
}

void BenchForm::Click(TButton& button) {
    Event([&button] { button.Click(); });
}

void BenchForm::LoadImage(const QString& path) {
    // Confirming the dialog enters the image's folder; the case's output
    // stays in the folder it works in.
    const QString folder = QDir::currentPath();
    dialogs.answers.push_back(path);
    Click(form_->Button9);
    QDir::setCurrent(folder);
    if (!form_->State.ImageMode) throw BenchError(QStringLiteral("image not loaded: ") + path);
}

}  // namespace gpscard::bench

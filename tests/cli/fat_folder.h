#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <utility>

namespace gpscard::testing {

// A FAT file system, loop-mounted where the kernel has vfat, else through
// fusefat: a folder that refuses some names and folds case. Problem() says
// why there is none.
class FatFolder {
public:
    explicit FatFolder(const QString& base) : image_(base + "/fat.img"), mount_(base + "/fat") {
        QDir().mkpath(mount_);
        if (QProcess::execute("truncate", {"-s", "16M", image_}) != 0 ||
            QProcess::execute("mkfs.vfat", {"-n", "TEST", image_}) != 0) {
            problem_ = "no mkfs.vfat";
            return;
        }
        if (QProcess::execute("mount", {"-o", "loop", image_, mount_}) == 0) {
            unmount_ = {"umount", {mount_}};
            return;
        }
        if (QProcess::execute("fusefat", {"-o", "rw+", image_, mount_}) == 0) {
            unmount_ = {"fusermount", {"-u", mount_}};
            return;
        }
        problem_ = "neither a loop-mounted vfat nor fusefat works here";
    }
    ~FatFolder() {
        if (!unmount_.first.isEmpty()) QProcess::execute(unmount_.first, unmount_.second);
    }
    const QString& Problem() const { return problem_; }
    const QString& Path() const { return mount_; }

private:
    QString image_, mount_, problem_;
    std::pair<QString, QStringList> unmount_;
};

}  // namespace gpscard::testing

// Preloaded into a program under test: linkat refuses to link a descriptor
// itself (AT_EMPTY_PATH) with ENOENT, as kernels before 6.10 do for a
// program without CAP_DAC_READ_SEARCH, so that unnamed files must be named
// through /proc/self/fd. Each refusal appends a line to the file named by
// GPSCARD_LINK_REFUSALS, when set. Other calls go to the C library.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    if ((flags & AT_EMPTY_PATH) != 0) {
        if (const char* log = std::getenv("GPSCARD_LINK_REFUSALS")) {
            const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (fd >= 0) {
                static const char kLine[] = "refused\n";
                (void)!::write(fd, kLine, std::strlen(kLine));
                ::close(fd);
            }
        }
        errno = ENOENT;
        return -1;
    }
    using LinkatFunction = int (*)(int, const char*, int, const char*, int);
    static const auto real = reinterpret_cast<LinkatFunction>(::dlsym(RTLD_NEXT, "linkat"));
    return real(fromFolder, from, toFolder, to, flags);
}

#pragma once
// Writing a whole buffer to a file descriptor: write(2) and send(2) may take less than they are
// given, and a signal may interrupt them before they take anything.
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace talvori {

// Calls write_some(data, size) (a write(2)-like call: the bytes taken, or -1 with errno set)
// until all of the size bytes at data are taken, again after a short write or EINTR. Returns 0,
// or the errno of the call that failed.
template <class WriteSome>
int write_all(const void* data, std::size_t size, WriteSome write_some) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = write_some(p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace talvori

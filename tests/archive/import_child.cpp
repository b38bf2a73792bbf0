// A long import for the crash test: count beacons in batches of 250, one line after each commit.
#include <cstdio>
#include <string>

#include "archive_fixture.hpp"
#include "archive_writer.hpp"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    talvori::ArchiveWriter w(argv[1], "PY2XYZ");
    const long count = std::stol(argv[2]);
    for (long i = 1; i <= count; ++i) {
        w.add(talvori::test::beacon_frame(i * 1000, static_cast<std::uint32_t>(i)));
        if (i % 250 == 0) {
            w.commit();
            std::printf("committed %ld\n", i);
            std::fflush(stdout);
        }
    }
    w.commit();
    return 0;
}

// The command line's network archive actions, run as the built program.
#include <gtest/gtest.h>

#include "child_process.hpp"
#include "pg_server.hpp"

namespace talvori {
namespace {

TEST(NetworkCli, ArchiveInitCreatesThenFindsTheSchemaCurrent) {
    const std::string url = test::pg_server().create_database("cli_init");
    auto r = test::run_process(TALVORI_EXE, {"--archive-init", url});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "[+] Network archive schema created (version 1)\n");
    r = test::run_process(TALVORI_EXE, {"--archive-init", url});
    EXPECT_EQ(r.out, "[+] Network archive schema is current (version 1)\n");

    r = test::run_process(TALVORI_EXE, {"--archive-init", test::pg_server().url("missing")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.starts_with("[-] cannot connect to the network archive: ")) << r.out;
    EXPECT_NE(r.out.find("\"missing\" does not exist"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace talvori

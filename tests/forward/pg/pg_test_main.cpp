// The entry of every test binary that needs the private PostgreSQL server: one per binary.
#include <gtest/gtest.h>

#include "pg_environment.hpp"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new talvori::test::PgServerEnvironment);
    return RUN_ALL_TESTS();
}

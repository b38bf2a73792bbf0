// A recording's content as the passes over it see it: mapped when it is a regular file, read
// whole otherwise, unchanged by the release of the pages a pass has left behind.
#include "files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace talvori {
namespace {

namespace fs = std::filesystem;

class FileContentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("files_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(FileContentTest, MappedFileReadsTheSameAfterItsPagesAreReleased) {
    Bytes bytes(3 * FileContent::AHEAD + 123);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    const fs::path path = dir_ / "big.kss";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    FileMap map = map_file(path.string(), {.regular_only = true, .keep_going = {}});
    ASSERT_TRUE(map.ok) << map.error;
    const ByteView content = map.content.bytes();
    ASSERT_EQ(content.size(), bytes.size());
    for (std::size_t at = 0; at < content.size(); at += FileContent::AHEAD) {
        map.content.pass_at(at);
        map.content.pass_at(content.size());
    }
    EXPECT_EQ(std::memcmp(content.data(), bytes.data(), bytes.size()), 0);

    // Moved, the mapping stays one and the same.
    FileMap moved = std::move(map);
    EXPECT_EQ(moved.content.bytes().data(), content.data());
    EXPECT_TRUE(map.content.bytes().empty());
}

TEST_F(FileContentTest, WhatIsNotARegularFileIsReadWholeOrRefused) {
    const fs::path empty = dir_ / "empty.kss";
    std::ofstream{empty};
    const FileMap none = map_file(empty.string());
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(none.content.bytes().empty());

    const FileMap dir = map_file(dir_.string());
    EXPECT_FALSE(dir.ok);
    EXPECT_EQ(dir.error, std::strerror(EISDIR));

    // A FIFO is refused by a read of regular files only, without waiting for a writer.
    const fs::path fifo = dir_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(map_file(fifo.string(), {.regular_only = true, .keep_going = {}}).error,
              "not a regular file");
}

// A stream is spooled, in constant memory, up to the limit; past it the read fails and says so.
TEST_F(FileContentTest, AStreamIsSpooledUpToTheLimit) {
    const fs::path fifo = dir_ / "stream";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::signal(SIGPIPE, SIG_IGN);  // the writer past the limit finds the reader gone
    for (const std::size_t size : {std::size_t{100000}, std::size_t{300000}}) {
        SCOPED_TRACE(size);
        std::thread writer([&] {
            std::ofstream out(fifo, std::ios::binary);
            for (std::size_t i = 0; i < size && out; ++i) out.put(static_cast<char>(i * 7));
        });
        const FileMap map = map_file(fifo.string(), {.keep_going = {}, .spool_limit = 200000});
        writer.join();
        if (size == 300000) {
            EXPECT_FALSE(map.ok);
            EXPECT_EQ(map.error, "longer than 200000 bytes: save it to a file first");
            continue;
        }
        ASSERT_TRUE(map.ok) << map.error;
        const ByteView content = map.content.bytes();
        ASSERT_EQ(content.size(), size);
        for (std::size_t i = 0; i < size; i += 997)
            ASSERT_EQ(content[i], static_cast<std::uint8_t>(i * 7)) << i;
    }
}

}  // namespace
}  // namespace talvori

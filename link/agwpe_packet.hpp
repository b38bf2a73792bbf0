#pragma once
// AGWPE packets over TCP. Every packet is a 36-byte header followed by exactly the number of
// data bytes that the header announces. Header fields, multi-byte ones little-endian, no gaps:
//
//   offset  width  field
//        0      1  radio port
//        1      3  zero
//        4      1  data kind: one ASCII letter ('P' login, 'G' port list, 'k' raw frames on,
//                  'm' monitoring on; the server answers with 'G', 'K' raw frame, 'U' monitored
//                  frame and other kinds)
//        5      1  zero
//        6      1  PID
//        7      1  zero
//        8     10  call-from: UTF-8, cut to 10 bytes, NUL-padded
//       18     10  call-to: the same
//       28      4  u32 LE data length
//       32      4  u32 LE user field, zero
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "bytes.hpp"

namespace talvori {

inline constexpr std::size_t AGWPE_HDR_SIZE = 36;
// The most data that a received header may announce; the whole data is held in memory.
inline constexpr std::uint32_t AGWPE_MAX_DATA_LEN = 1024 * 1024;

using AgwpeHeaderBytes = std::array<std::uint8_t, AGWPE_HDR_SIZE>;

AgwpeHeaderBytes _agwpe_header(std::uint8_t port = 0, char kind = 'G',
                               std::string_view call_from = "", std::string_view call_to = "",
                               std::uint32_t data_len = 0, std::uint8_t pid = 0);

// What a client sends after connecting, one packet an entry: login 'P' (data: the client name
// "Talvori1-Decoder", NUL, the password in UTF-8, NUL), then 'G', 'k' and 'm' without data.
std::vector<Bytes> agwpe_handshake(std::string_view login_password);

struct AgwpePacket {
    char kind = 0;
    Bytes data;

    bool operator==(const AgwpePacket&) const = default;
};

// Assembles one packet from bytes as they arrive. It never takes more than the rest of the
// current packet, so the bytes of a following packet stay with the caller.
class AgwpePacketParser {
  public:
    // Bytes still needed to complete the packet; 0 once it is complete.
    std::size_t missing() const;
    // Takes at most missing() bytes from the front of bytes and returns how many it took.
    // Throws std::length_error when a header announces more than AGWPE_MAX_DATA_LEN bytes.
    std::size_t feed(ByteView bytes);
    // The packet, once missing() is 0.
    std::optional<AgwpePacket> packet() const;
    // The room held for the data: it grows with the bytes that arrived, never ahead of them.
    std::size_t data_capacity() const { return data_.capacity(); }

  private:
    AgwpeHeaderBytes header_{};
    std::size_t header_len_ = 0;
    std::uint32_t data_len_ = 0;
    Bytes data_;
};

}  // namespace talvori

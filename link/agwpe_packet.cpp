/*
 * Builds AGWPE headers and the login handshake, and assembles received packets. AgwpePacketParser
 * fills the 36-byte header first, then reads its length field and collects exactly that many data
 * bytes, so any chunking of the stream works. One parser holds one packet and has no reset.
 */
#include "agwpe_packet.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "byte_order.hpp"

namespace talvori {
namespace {

// Field offsets in the header; every byte that no field writes stays zero.
constexpr std::size_t KIND_AT = 4;
constexpr std::size_t PID_AT = 6;
constexpr std::size_t CALL_FROM_AT = 8;
constexpr std::size_t CALL_TO_AT = 18;
constexpr std::size_t CALL_SIZE = 10;
constexpr std::size_t DATA_LEN_AT = 28;

void write_u32_le(AgwpeHeaderBytes& b, std::size_t at, std::uint32_t v) {
    // Low byte first: 0x01020304 becomes 04 03 02 01.
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void write_call(AgwpeHeaderBytes& b, std::size_t at, std::string_view call) {
    // A call over 10 bytes is cut; a shorter one leaves NUL padding from the zeroed header.
    std::copy_n(call.begin(), std::min(call.size(), CALL_SIZE), b.begin() + at);
}

}  // namespace

AgwpeHeaderBytes _agwpe_header(std::uint8_t port, char kind, std::string_view call_from,
                               std::string_view call_to, std::uint32_t data_len, std::uint8_t pid) {
    AgwpeHeaderBytes h{};
    h[0] = port;
    h[KIND_AT] = static_cast<std::uint8_t>(kind);
    h[PID_AT] = pid;
    write_call(h, CALL_FROM_AT, call_from);
    write_call(h, CALL_TO_AT, call_to);
    write_u32_le(h, DATA_LEN_AT, data_len);
    return h;
}

std::vector<Bytes> agwpe_handshake(std::string_view login_password) {
    constexpr std::string_view CLIENT_NAME = "Talvori1-Decoder";
    Bytes login(CLIENT_NAME.begin(), CLIENT_NAME.end());
    login.push_back(0);
    login.insert(login.end(), login_password.begin(), login_password.end());
    login.push_back(0);
    const AgwpeHeaderBytes login_header =
        _agwpe_header(0, 'P', "", "", static_cast<std::uint32_t>(login.size()));
    // The header goes in front only once the data is complete, because its length field counts the
    // login data alone.
    login.insert(login.begin(), login_header.begin(), login_header.end());

    std::vector<Bytes> packets = {login};
    for (const char kind : {'G', 'k', 'm'}) {
        const AgwpeHeaderBytes h = _agwpe_header(0, kind);
        packets.emplace_back(h.begin(), h.end());
    }
    return packets;
}

std::size_t AgwpePacketParser::missing() const {
    // Until the header is whole, only header bytes are asked for, so its length field is read
    // before any data is taken.
    if (header_len_ < AGWPE_HDR_SIZE) return AGWPE_HDR_SIZE - header_len_;
    return data_len_ - data_.size();
}

std::size_t AgwpePacketParser::feed(ByteView bytes) {
    std::size_t taken = 0;
    if (header_len_ < AGWPE_HDR_SIZE) {
        taken = std::min(bytes.size(), AGWPE_HDR_SIZE - header_len_);
        std::copy_n(bytes.begin(), taken, header_.begin() + header_len_);
        header_len_ += taken;
        if (header_len_ < AGWPE_HDR_SIZE) return taken;
        const std::uint32_t announced = read_u32_le(header_, DATA_LEN_AT);
        if (announced > AGWPE_MAX_DATA_LEN) {
            throw std::length_error(
                fmt::format("AGWPE header announces {} data bytes, more than the limit of {} bytes",
                            announced, AGWPE_MAX_DATA_LEN));
        }
        // No room is reserved for the announced data: it grows with the bytes that arrive, so
        // a header alone never holds a megabyte.
        data_len_ = announced;
    }
    // Header bytes already taken are skipped, and data is capped at the announced length. A
    // 50-byte chunk fed to a fresh parser whose header announces 10 gives 36 plus 10 and returns
    // 46.
    const std::size_t more = std::min(bytes.size() - taken, missing());
    data_.insert(data_.end(), bytes.begin() + taken, bytes.begin() + taken + more);
    return taken + more;
}

std::optional<AgwpePacket> AgwpePacketParser::packet() const {
    if (header_len_ < AGWPE_HDR_SIZE || data_.size() < data_len_) return std::nullopt;
    return AgwpePacket{static_cast<char>(header_[KIND_AT]), data_};
}

}  // namespace talvori

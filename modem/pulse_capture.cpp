/*
 * Opens one blocking libpulse record stream in the constructor and reads from it until
 * destruction. Server failures become AudioError messages that carry the device's name and
 * pa_strerror's text.
 */
#include "pulse_capture.hpp"

#include <fmt/format.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <cmath>

namespace talvori {

std::string capture_label(const std::string& device) {
    return "AUDIO:" + (device.empty() ? std::string("default") : device);
}

namespace {

constexpr const char* CLIENT_NAME = "talvori1_decoder";
// The server hands over captured audio in pieces of this length: short enough that a block
// arrives promptly, long enough not to wake the reader for every few samples.
constexpr double FRAGMENT_SECONDS = 0.02;

pa_simple* handle(void* stream) {
    return static_cast<pa_simple*>(stream);
}

}  // namespace

PulseCapture::PulseCapture(const std::string& device, double sample_rate)
    : name_(device.empty() ? std::string("default audio source") : device), rate_(sample_rate) {
    check_sample_rate(rate_, name_);
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = static_cast<std::uint32_t>(std::lround(rate_));
    spec.channels = 1;
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // fragsize is in bytes: at 48 kHz, 960 samples of 4 bytes each, 3,840.
    attr.fragsize = static_cast<std::uint32_t>(std::lround(rate_ * FRAGMENT_SECONDS)) *
                    static_cast<std::uint32_t>(sizeof(float));
    int error = 0;
    // A null server and a null device select the server's defaults. On failure, error holds the
    // code that pa_strerror turns into text.
    stream_ = pa_simple_new(nullptr, CLIENT_NAME, PA_STREAM_RECORD,
                            device.empty() ? nullptr : device.c_str(), "9600 bps downlink", &spec,
                            nullptr, &attr, &error);
    if (stream_ == nullptr) {
        throw AudioError(fmt::format("{}: cannot capture ({})", name_, pa_strerror(error)));
    }
}

// stream_ is never null here, because the constructor throws when no stream is made.
PulseCapture::~PulseCapture() {
    pa_simple_free(handle(stream_));
}

std::size_t PulseCapture::read(std::span<float> out) {
    int error = 0;
    if (pa_simple_read(handle(stream_), out.data(), out.size_bytes(), &error) < 0) {
        throw AudioError(fmt::format("{}: capture stopped ({})", name_, pa_strerror(error)));
    }
    // pa_simple_read returns only once all of out is filled, so the count is always the span's
    // size.
    return out.size();
}

}  // namespace talvori

/*
 * Lists the audio server's capture sources through libpulse's asynchronous API, driving the main
 * loop by hand on the calling thread. Connecting the context triggers on_state, which requests the
 * source list once the context is ready. on_source then appends one AudioDevice per entry until
 * the end-of-list call sets done. A failed context, a refused request, the deadline or a main-loop
 * error instead records a message in the shared Listing, and list_audio_devices turns that message
 * into an AudioError.
 */
#include "audio_devices.hpp"

#include <fmt/format.h>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <memory>

#include "audio_source.hpp"

namespace talvori {
namespace {

// The steps of one listing, driven by the main loop's callbacks on the calling thread.
struct Listing {
    std::vector<AudioDevice> devices;
    bool done = false;
    std::string error;  // set when the connection failed
};

void on_source(pa_context*, const pa_source_info* info, int eol, void* data) {
    auto& listing = *static_cast<Listing*>(data);
    // A nonzero eol ends the list (negative on an error), and info then carries no device.
    if (eol != 0) {
        listing.done = true;
        return;
    }
    // A null description becomes empty. monitor is true when monitor_of_sink names a real sink
    // index.
    listing.devices.push_back({info->name, info->description ? info->description : "",
                               static_cast<int>(info->sample_spec.rate),
                               info->monitor_of_sink != PA_INVALID_INDEX});
}

void on_state(pa_context* context, void* data) {
    auto& listing = *static_cast<Listing*>(data);
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            // The operation is released at once: its callbacks still arrive, and nothing here
            // waits on its handle.
            if (pa_operation* asked = pa_context_get_source_info_list(context, on_source, data)) {
                pa_operation_unref(asked);
            } else {
                listing.error = pa_strerror(pa_context_errno(context));
                listing.done = true;
            }
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            listing.error = pa_strerror(pa_context_errno(context));
            listing.done = true;
            break;
        default:
            break;
    }
}

}  // namespace

std::vector<AudioDevice> list_audio_devices(std::chrono::milliseconds timeout) {
    const std::unique_ptr<pa_mainloop, decltype(&pa_mainloop_free)> loop(pa_mainloop_new(),
                                                                         pa_mainloop_free);
    const std::unique_ptr<pa_context, decltype(&pa_context_unref)> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), "talvori1_decoder"), pa_context_unref);
    Listing listing;
    pa_context_set_state_callback(context.get(), on_state, &listing);
    // NOAUTOSPAWN: no server is started on demand, so a missing server fails here or through the
    // state callback.
    if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        throw AudioError(fmt::format("no audio server reachable ({})",
                                     pa_strerror(pa_context_errno(context.get()))));
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!listing.done) {
        // The time left is worked out again on each pass and given to prepare as its poll time-out
        // in microseconds. With 5 s allowed and 1.2 s gone, that is 3800000.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            listing.error = "no answer";
            break;
        }
        if (pa_mainloop_prepare(loop.get(), static_cast<int>(left.count())) < 0 ||
            pa_mainloop_poll(loop.get()) < 0 || pa_mainloop_dispatch(loop.get()) < 0) {
            listing.error = "main loop failed";
            break;
        }
    }
    // The callback is detached before disconnecting, so the TERMINATED state that follows cannot
    // write an error into a finished listing.
    pa_context_set_state_callback(context.get(), nullptr, nullptr);
    pa_context_disconnect(context.get());
    if (!listing.error.empty()) {
        throw AudioError(fmt::format("no audio server reachable ({})", listing.error));
    }
    return listing.devices;
}

}  // namespace talvori

#pragma once
// --list-audio-devices: the capture devices of the audio server, one line each.

namespace talvori {

// Prints each device's name (what a live capture takes), description and sample rate, its
// monitors of outputs marked; status 0. No audio server reachable: one line, status 1.
int run_list_audio_devices();

}  // namespace talvori

#pragma once
// The listening modes run until the user interrupts them.
namespace talvori {

// From now on an interrupt (Ctrl-C, SIGINT) ends the process at once with status 130 and no
// message. Everything printed so far has been flushed line by line, so nothing is lost. An
// interrupt that the process inherited as ignored stays ignored.
void end_quietly_on_interrupt();

}  // namespace talvori

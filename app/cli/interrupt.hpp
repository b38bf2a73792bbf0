#pragma once
// The listening modes run until the user interrupts them (Ctrl-C, SIGINT) or the system asks
// them to end (SIGTERM).
namespace talvori {

// From now on SIGINT and SIGTERM are noted instead of ending the process: the listening loop
// asks interrupt_signal() between its waits and ends as a normal end does (the open batch
// committed, the last line written whole). A signal that the process inherited as ignored stays
// ignored.
void note_interrupts();
// The signal that asked the process to end, or 0 while none did.
int interrupt_signal();

// A file grown past the size limit (ulimit -f) fails its write with EFBIG, handled like a full
// disk, instead of ending the process with SIGXFSZ.
void fail_writes_past_the_file_size_limit();

}  // namespace talvori

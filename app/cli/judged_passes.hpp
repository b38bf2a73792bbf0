#pragma once
// --passes --archive or --network-archive with elements known: each heard pass of the archive
// beside its predicted pass, as a text table or, with --json, one object a pass.
#include <string>

#include "archive_commands.hpp"
#include "sky_cli.hpp"

namespace talvori {

// Prints the pass list of the range: heard beside predicted when elements are known, else as
// run_passes prints it. The elements used are kept in the archive file first (the network archive
// keeps none: the station's own archive gives the sets it kept); each pass is judged against the
// set in force then. 0 done, 1 the archive or the elements failed, 2 a wrong argument.
int run_pass_list(const BeaconSource& source, const SkyOptions& o, const SkyRequest& r);

}  // namespace talvori

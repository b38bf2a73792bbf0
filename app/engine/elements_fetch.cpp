/*
 * Starts one elements download on a thread that uses a connection the object owns. Destruction
 * stops that connection before joining, so a download in progress ends without waiting on the
 * network.
 */
#include "elements_fetch.hpp"

#include <utility>

namespace talvori {

ElementsFetch::ElementsFetch(std::string url, ElementsPlace place, HttpTimeouts timeouts,
                             RxTime now, Done done)
    : http_(elements_connection(timeouts)),
      worker_([this, url = std::move(url), place = std::move(place), now, done = std::move(done)] {
          done(download_elements(*http_, url, place, now));
      }) {}

ElementsFetch::~ElementsFetch() {
    http_->stop();
    worker_.join();
}

}  // namespace talvori

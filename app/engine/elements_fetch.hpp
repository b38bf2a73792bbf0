#pragma once
// The window's "Update elements": one download of the satellite's elements into the cache on a
// thread of its own, so the window never waits on the network. Dropping it stops the download at
// once (the connection's stop) and waits for its thread.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "elements_download.hpp"

namespace talvori {

class ElementsFetch {
  public:
    // Runs on the fetch's thread with the download's outcome, once.
    using Done = std::function<void(ElementsDownload)>;

    // Starts downloading url into place's cache; now judges the elements' age.
    ElementsFetch(std::string url, ElementsPlace place, HttpTimeouts timeouts, RxTime now,
                  Done done);
    ~ElementsFetch();
    ElementsFetch(const ElementsFetch&) = delete;
    ElementsFetch& operator=(const ElementsFetch&) = delete;

  private:
    std::unique_ptr<HttpConnection> http_;
    std::jthread worker_;  // last: starts once the connection exists
};

}  // namespace talvori

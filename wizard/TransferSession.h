#pragma once

#include "wizard/CurlEasyHandle.h"

#include <string>

// What the transfer actions of one queue run share: the transfer handle (one
// connection and login to the unit for the whole run) and the two roots every
// local path starts with. Exists only while a run is in progress.
class TransferSession {
public:
    // Both roots end in "/".
    TransferSession(std::string writableRoot, std::string resourceRoot);

    // An HTTP request replaces the handle with a fresh one, which then serves the
    // rest of the run; a failed attempt is retried on a fresh one as well.
    CurlEasyHandle handle;
    const std::string writableRoot;
    const std::string resourceRoot;
};

#pragma once

#include "wizard/CurlEasyHandle.h"
#include "wizard/CurlRequestDriver.h"

#include <string>

// What the transfer actions of one queue run share: the transfer handle (its
// connection and login to the unit serve the whole run), the driver that runs
// its requests off the GUI thread, and the two roots every local path starts
// with. Exists only while a run is in progress.
// Threads: the thread that runs the queue (the GUI thread); requests run on
// the driver's worker.
class TransferSession {
public:
    // Both roots end in "/".
    TransferSession(std::string writableRoot, std::string resourceRoot);
    ~TransferSession();
    TransferSession(const TransferSession&) = delete;
    TransferSession& operator=(const TransferSession&) = delete;

    // A fresh handle, without the connections of the old one. A failed
    // attempt is retried on one; an HTTP request takes one, which then serves
    // the rest of the run.
    void renew();

    CurlRequestDriver requests;
    CurlEasyHandle handle; // after requests: its connections report their end there
    const std::string writableRoot;
    const std::string resourceRoot;
};

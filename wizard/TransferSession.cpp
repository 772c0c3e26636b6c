#include "wizard/TransferSession.h"

#include <utility>

TransferSession::TransferSession(std::string writableRoot, std::string resourceRoot)
    : writableRoot(std::move(writableRoot)), resourceRoot(std::move(resourceRoot))
{
}

TransferSession::~TransferSession()
{
    // Nothing may wait on a silent unit for a farewell: a running request
    // ends, and the handle closes its connections without one.
    requests.stop();
    requests.cutConnections();
}

void TransferSession::renew()
{
    requests.stop();
    requests.cutConnections();
    handle.renew();
}

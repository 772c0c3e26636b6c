#include "wizard/TransferSession.h"

#include <utility>

TransferSession::TransferSession(std::string writableRoot, std::string resourceRoot)
    : writableRoot(std::move(writableRoot)), resourceRoot(std::move(resourceRoot))
{
}

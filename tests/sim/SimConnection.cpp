/*
 * Runs one client connection: received lines go to the server, and outgoing bytes wait in a queue
 * that pump empties with one write or one timer at a time. State flags decide whether a finished
 * handler may go on, so handlers test them before doing anything else. Pausing halts traffic and
 * can be undone, abandoning stops it for good with the socket left open, and closing ends the
 * connection and tells the server. The object must be owned by a shared_ptr, because pending
 * handlers keep it alive.
 */
#include "tests/sim/SimConnection.h"

#include "tests/sim/SimServer.h"

#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

#include <istream>

namespace kx9sim {

namespace {

// A longer line is not the client's protocol; the connection is ended instead
// of buffering without limit.
constexpr std::size_t kMaxLineBytes = 64 * 1024;

} // namespace

SimConnection::SimConnection(SimServer& server, boost::asio::ip::tcp::socket socket, int id)
    : server_(server), socket_(std::move(socket)), timer_(socket_.get_executor()), input_(kMaxLineBytes), id_(id)
{
}

// An empty greeting sends nothing, but reading still starts. With closeAfterGreeting no read is
// started at all.
void SimConnection::start(const std::string& greeting, bool closeAfterGreeting)
{
    boost::system::error_code ignored;
    // Without this, small writes could be held back to be merged, which would blur the timing of
    // answers.
    socket_.set_option(boost::asio::ip::tcp::no_delay(true), ignored);
    if (!greeting.empty()) {
        send(greeting, std::chrono::milliseconds(0));
    }
    if (closeAfterGreeting) {
        closeWhenSent();
        return;
    }
    readNext();
}

void SimConnection::readNext()
{
    auto self = shared_from_this();
    boost::asio::async_read_until(socket_, input_, '\n', [this, self](const boost::system::error_code& error, std::size_t) {
        // Tested before the error, because abandon cancels this read and the resulting error must
        // not lead to close().
        if (closed_ || abandoned_) {
            return;
        }
        if (paused_) {
            // Left in the buffer (or at the socket) until the unit resumes.
            readStalled_ = true;
            return;
        }
        if (error) {
            close();
            return;
        }
        std::string line;
        std::istream in(&input_);
        std::getline(in, line);
        server_.onLine(*this, line);
        // onLine may have closed this connection.
        if (!closed_) {
            readNext();
        }
    });
}

void SimConnection::send(std::string bytes, std::chrono::milliseconds delay)
{
    if (closed_) {
        return;
    }
    queuedBytes_ += bytes.size();
    // The queue keeps its order, and only the front entry's time counts: a push with no delay
    // behind an answer due in 500 ms waits for that answer.
    output_.push_back(Pending{std::chrono::steady_clock::now() + delay, std::move(bytes)});
    pump();
}

void SimConnection::closeWhenSent()
{
    // Only a request: pump closes once the queue is empty, so bytes already queued are still sent.
    closeWhenSent_ = true;
    pump();
}

void SimConnection::pump()
{
    // writing_ and waiting_ keep a second write or wait from starting; the handler of the running
    // one calls pump again.
    if (closed_ || abandoned_ || paused_ || writing_ || waiting_) {
        return;
    }
    if (output_.empty()) {
        if (closeWhenSent_) {
            boost::system::error_code ignored;
            socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
            close();
        }
        return;
    }
    auto self = shared_from_this();
    if (output_.front().due > std::chrono::steady_clock::now()) {
        waiting_ = true;
        timer_.expires_at(output_.front().due);
        timer_.async_wait([this, self](const boost::system::error_code&) {
            waiting_ = false;
            pump();
        });
        return;
    }
    writing_ = true;
    boost::asio::async_write(socket_, boost::asio::buffer(output_.front().bytes),
                             [this, self](const boost::system::error_code& error, std::size_t) {
                                 writing_ = false;
                                 // Must precede the use of the front entry, since close and
                                 // abandon empty the queue.
                                 if (closed_ || abandoned_) {
                                     return;
                                 }
                                 if (error) {
                                     close();
                                     return;
                                 }
                                 queuedBytes_ -= output_.front().bytes.size();
                                 output_.pop_front();
                                 pump();
                             });
}

void SimConnection::pause()
{
    // Nothing is cancelled: a write under way completes, and pump then stops at the flag.
    paused_ = true;
}

void SimConnection::resume()
{
    if (!paused_) {
        return;
    }
    paused_ = false;
    // If the read did not stall it is still pending, and a second one would compete for input_.
    if (readStalled_) {
        readStalled_ = false;
        readNext(); // what waited in the buffer is taken first
    }
    pump();
}

void SimConnection::abandon()
{
    if (closed_ || abandoned_) {
        return;
    }
    abandoned_ = true;
    output_.clear();
    queuedBytes_ = 0;
    boost::system::error_code ignored;
    timer_.cancel();
    socket_.cancel(ignored);
    // A small receive buffer makes the client's unread data back up sooner.
    socket_.set_option(boost::asio::socket_base::receive_buffer_size(1024), ignored);
}

void SimConnection::close()
{
    if (closed_) {
        return;
    }
    // Set before anything else, so a repeated call returns early and onClosed runs once.
    closed_ = true;
    boost::system::error_code ignored;
    timer_.cancel();
    socket_.close(ignored);
    output_.clear();
    queuedBytes_ = 0;
    server_.onClosed(*this);
}

} // namespace kx9sim

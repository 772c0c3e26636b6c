/*
 * Runs a table of throwing functions and compares the message of each caught exception with the
 * expected text, covering default messages as well as ones passed in.
 */
#include "device/AC2Exception.h"

#include <gtest/gtest.h>

#include <string>

using namespace AC2;

TEST(AC2Exception, FixedMessagesAndCatchableAsBase)
{
    struct Case {
        std::string expected;
        void (*raise)();
    };
    const Case cases[] = {
        {"ZolValue type missmatch", [] { throw ZolValueTypeException(); }},
        {"Stream read error", [] { throw ZolStreamReadException(); }},
        {"Stream read error at offset 7", [] { throw ZolStreamReadException("Stream read error at offset 7"); }},
        {"Stream write error", [] { throw ZolStreamWriteException(); }},
        {"Incompatible stream version", [] { throw ZolStreamVersionException(); }},
        {"Socket exception", [] { throw SocketException(); }},
        {"Unknown Zolnet type", [] { throw AC2Exception("Unknown Zolnet type"); }},
    };
    for (const Case& c : cases) {
        try {
            c.raise();
            FAIL() << "no exception for " << c.expected;
        } catch (const AC2Exception& e) {
            // Copying into the base type slices off the derived part, so the message must live in
            // the base itself; a what() overridden in a derived class would fail here.
            const AC2Exception copy(e);
            EXPECT_EQ(c.expected, copy.what());
        }
    }
}

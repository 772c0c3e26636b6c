// The program's libcurl, opened when a transfer first needs it: nothing of
// libcurl is loaded before the first call, and every function the program
// calls reaches libcurl with its argument intact (a text, a callback, a
// pointer, a long and a 64-bit offset), as a real transfer of a local file
// shows, also through the multi handle the transfers use. The test is linked like the program: CurlOnDemand.cpp and no
// libcurl.

#include "device/TempDir.h"
#include "wizard/CurlPerformer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <link.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

bool libcurlLoaded()
{
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "libcurl") != nullptr)
                *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

std::size_t collect(char* bytes, std::size_t size, std::size_t count, void* into)
{
    static_cast<std::string*>(into)->append(bytes, size * count);
    return size * count;
}

} // namespace

TEST(CurlOnDemand, LibcurlIsOpenedByTheFirstTransferAndGetsEveryArgument)
{
    ASSERT_FALSE(libcurlLoaded()) << "libcurl was loaded before any transfer";

    kx9test::TempDir dir;
    const std::string content(5000, 'k');
    std::ofstream(dir.file("file.bin"), std::ios::binary) << content;
    const std::string url = "file://" + dir.file("file.bin");

    ASSERT_EQ(curl_global_init(CURL_GLOBAL_ALL), CURLE_OK);
    EXPECT_TRUE(libcurlLoaded());
    CURL* handle = curl_easy_init();
    ASSERT_NE(handle, nullptr);
    std::string received;
    curl_slist* headers = curl_slist_append(nullptr, "X-Kx9: 1");
    ASSERT_NE(headers, nullptr);
    EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_URL, url.c_str()), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &collect), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L), CURLE_OK);
    ASSERT_EQ(curl_easy_perform(handle), CURLE_OK);
    EXPECT_EQ(received, content);
    curl_off_t downloaded = 0;
    EXPECT_EQ(curl_easy_getinfo(handle, CURLINFO_SIZE_DOWNLOAD_T, &downloaded), CURLE_OK);
    EXPECT_EQ(downloaded, static_cast<curl_off_t>(content.size()));

    // A 64-bit offset is read as such: the transfer resumes there.
    curl_easy_reset(handle);
    received.clear();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received);
    EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(4000)), CURLE_OK);
    ASSERT_EQ(curl_easy_perform(handle), CURLE_OK);
    EXPECT_EQ(received, content.substr(4000));

    // A failure comes back with libcurl's code and text.
    curl_easy_reset(handle);
    const std::string missing = "file://" + dir.file("missing.bin");
    curl_easy_setopt(handle, CURLOPT_URL, missing.c_str());
    const CURLcode failed = curl_easy_perform(handle);
    EXPECT_EQ(failed, CURLE_FILE_COULDNT_READ_FILE);
    EXPECT_STREQ(curl_easy_strerror(failed), "Couldn't read a file:// file");

    // The transfers run their requests through a multi handle: its calls
    // reach libcurl too, a result and a failure alike.
    {
        CurlPerformer performer;
        curl_easy_reset(handle);
        received.clear();
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received);
        EXPECT_EQ(performer.perform(handle), CURLE_OK);
        EXPECT_EQ(received, content);
        curl_easy_setopt(handle, CURLOPT_URL, missing.c_str());
        EXPECT_EQ(performer.perform(handle), CURLE_FILE_COULDNT_READ_FILE);
    }

    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
}

// The libcurl functions the program calls, with libcurl's own signatures,
// resolved from the shared library when a transfer first needs them.
//
// Only transfers use libcurl, yet linking it outright loads it with its TLS,
// Kerberos, LDAP and SSH libraries (and runs their initialisers) at every
// start of the program, before any transfer is asked for: megabytes of
// memory and part of the time to the first frame. The program links this
// file instead (its link drops libcurl); the tests link libcurl itself.
//
// The library is opened once, by whichever thread first transfers, and never
// closed. Without it every call fails the way libcurl reports failure (no
// handle, CURLE_FAILED_INIT), so a transfer ends with an error instead of the
// program not starting.
//
// Threads: any; the first call opens the library under a once-only guard.

#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>
#include <curl/header.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace {

class CurlLibrary {
public:
    static const CurlLibrary& instance()
    {
        static const CurlLibrary library;
        return library;
    }

    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*easyInit)() = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    void (*easyReset)(CURL*) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    CURLHcode (*easyHeader)(CURL*, const char*, std::size_t, unsigned, int, curl_header**) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
    CURLM* (*multiInit)() = nullptr;
    CURLMcode (*multiCleanup)(CURLM*) = nullptr;
    CURLMcode (*multiAddHandle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multiRemoveHandle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multiPerform)(CURLM*, int*) = nullptr;
    CURLMcode (*multiPoll)(CURLM*, curl_waitfd*, unsigned, int, int*) = nullptr;
    CURLMsg* (*multiInfoRead)(CURLM*, int*) = nullptr;
    CURLMcode (*multiWakeup)(CURLM*) = nullptr;

    bool loaded() const { return loaded_; }

private:
    CurlLibrary()
    {
        void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "transfers: cannot load libcurl: %s\n", dlerror());
            return;
        }
        loaded_ = resolve(handle, "curl_global_init", globalInit) && resolve(handle, "curl_easy_init", easyInit) &&
                  resolve(handle, "curl_easy_cleanup", easyCleanup) && resolve(handle, "curl_easy_reset", easyReset) &&
                  resolve(handle, "curl_easy_perform", easyPerform) &&
                  resolve(handle, "curl_easy_setopt", easySetopt) &&
                  resolve(handle, "curl_easy_getinfo", easyGetinfo) &&
                  resolve(handle, "curl_easy_strerror", easyStrerror) &&
                  resolve(handle, "curl_easy_header", easyHeader) &&
                  resolve(handle, "curl_slist_append", slistAppend) &&
                  resolve(handle, "curl_slist_free_all", slistFreeAll) &&
                  resolve(handle, "curl_multi_init", multiInit) && resolve(handle, "curl_multi_cleanup", multiCleanup) &&
                  resolve(handle, "curl_multi_add_handle", multiAddHandle) &&
                  resolve(handle, "curl_multi_remove_handle", multiRemoveHandle) &&
                  resolve(handle, "curl_multi_perform", multiPerform) &&
                  resolve(handle, "curl_multi_poll", multiPoll) &&
                  resolve(handle, "curl_multi_info_read", multiInfoRead) &&
                  resolve(handle, "curl_multi_wakeup", multiWakeup);
        if (!loaded_)
            std::fprintf(stderr, "transfers: libcurl lacks a function the program calls\n");
    }

    template <typename Function>
    static bool resolve(void* handle, const char* name, Function& function)
    {
        function = reinterpret_cast<Function>(dlsym(handle, name));
        return function != nullptr;
    }

    bool loaded_ = false;
};

const CurlLibrary* library()
{
    const CurlLibrary& library = CurlLibrary::instance();
    return library.loaded() ? &library : nullptr;
}

} // namespace

extern "C" {

CURLcode curl_global_init(long flags)
{
    const CurlLibrary* curl = library();
    return curl ? curl->globalInit(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init()
{
    const CurlLibrary* curl = library();
    return curl ? curl->easyInit() : nullptr;
}

void curl_easy_cleanup(CURL* handle)
{
    if (const CurlLibrary* curl = library())
        curl->easyCleanup(handle);
}

void curl_easy_reset(CURL* handle)
{
    if (const CurlLibrary* curl = library())
        curl->easyReset(handle);
}

CURLcode curl_easy_perform(CURL* handle)
{
    const CurlLibrary* curl = library();
    return curl ? curl->easyPerform(handle) : CURLE_FAILED_INIT;
}

// The one argument after the option has the type the option's number range
// gives, as libcurl reads it.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...)
{
    const CurlLibrary* curl = library();
    if (curl == nullptr)
        return CURLE_FAILED_INIT;
    std::va_list arguments;
    va_start(arguments, option);
    CURLcode result = CURLE_BAD_FUNCTION_ARGUMENT;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = curl->easySetopt(handle, option, va_arg(arguments, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = curl->easySetopt(handle, option, va_arg(arguments, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = curl->easySetopt(handle, option, va_arg(arguments, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        result = curl->easySetopt(handle, option, va_arg(arguments, curl_off_t));
    else
        result = curl->easySetopt(handle, option, va_arg(arguments, curl_blob*));
    va_end(arguments);
    return result;
}

// Every kind of information is returned through a pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...)
{
    const CurlLibrary* curl = library();
    if (curl == nullptr)
        return CURLE_FAILED_INIT;
    std::va_list arguments;
    va_start(arguments, info);
    const CURLcode result = curl->easyGetinfo(handle, info, va_arg(arguments, void*));
    va_end(arguments);
    return result;
}

const char* curl_easy_strerror(CURLcode code)
{
    const CurlLibrary* curl = library();
    return curl ? curl->easyStrerror(code) : "libcurl is not available";
}

CURLHcode curl_easy_header(CURL* handle, const char* name, std::size_t index, unsigned int origin, int request,
                           curl_header** header)
{
    const CurlLibrary* curl = library();
    return curl ? curl->easyHeader(handle, name, index, origin, request, header) : CURLHE_NOT_BUILT_IN;
}

curl_slist* curl_slist_append(curl_slist* list, const char* text)
{
    const CurlLibrary* curl = library();
    return curl ? curl->slistAppend(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list)
{
    if (const CurlLibrary* curl = library())
        curl->slistFreeAll(list);
}

CURLM* curl_multi_init()
{
    const CurlLibrary* curl = library();
    return curl ? curl->multiInit() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi)
{
    const CurlLibrary* curl = library();
    return curl ? curl->multiCleanup(multi) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle)
{
    const CurlLibrary* curl = library();
    return curl ? curl->multiAddHandle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle)
{
    const CurlLibrary* curl = library();
    return curl ? curl->multiRemoveHandle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running)
{
    const CurlLibrary* curl = library();
    return curl ? curl->multiPerform(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd* extra, unsigned extraCount, int milliseconds, int* ready)
{
    const CurlLibrary* curl = library();
    return curl ? curl->multiPoll(multi, extra, extraCount, milliseconds, ready) : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued)
{
    const CurlLibrary* curl = library();
    return curl ? curl->multiInfoRead(multi, queued) : nullptr;
}

CURLMcode curl_multi_wakeup(CURLM* multi)
{
    const CurlLibrary* curl = library();
    return curl ? curl->multiWakeup(multi) : CURLM_INTERNAL_ERROR;
}

} // extern "C"

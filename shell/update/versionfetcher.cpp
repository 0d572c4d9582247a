/*
 * Downloads one small file over HTTPS with libcurl into a memory buffer and reports success, the
 * body, the HTTP status or a reason for failure. A Transfer record is shared by the two callbacks:
 * onData appends to its body up to a byte limit, and onProgress polls its stop flag so another
 * thread can cancel. fetchVersionFile sets libcurl up once per process, then configures an easy
 * handle for each call, runs the blocking transfer and checks the curl result, the status code and
 * the content type, in that order.
 */
#include "versionfetcher.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "platform/text/text.h"

namespace zv::shell {

namespace {

// State shared by fetchVersionFile and both callbacks through their user pointer; it lives on the
// caller's stack for the whole perform call.
struct Transfer {
    std::string body;
    size_t maxBytes = 0;
    bool tooLarge = false;
    const std::atomic<bool>* stop = nullptr;
};

// libcurl write callback. It refuses a chunk that would push the body past maxBytes before
// appending anything, so the body never exceeds the limit. For example, with 65,000 bytes held, a
// 1,000-byte chunk and a 65,536 limit, nothing is appended and tooLarge is set.
size_t onData(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    t->body.append(data, n);
    return n;
}

// A nonzero return aborts the transfer; with a null stop pointer the transfer cannot be cancelled
// this way.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    return t->stop && t->stop->load() ? 1 : 0;
}

// curl_global_init must not run concurrently, so call_once makes sure simultaneous first fetches
// run it exactly once.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

FetchResult fetchVersionFile(const FetchOptions& options, const std::atomic<bool>* stop)
{
    FetchResult result;
    globalInit();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        result.error = "no curl session";
        return result;
    }
    Transfer t;
    t.maxBytes = options.maxBytes;
    t.stop = stop;
    // libcurl writes a readable reason here on failure; zero-filled so that an untouched buffer
    // reads as empty.
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, options.address.c_str());
    // Only https, also after a redirect; the certificate and the host name are checked.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Zorvane Studio");
    // Keeps libcurl from using signals for its timeouts, as libcurl requires when it runs on a
    // worker thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, options.totalTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.stallSeconds);
    // Lets libcurl refuse early when the server announces a larger size; onData still enforces the
    // cap when no size is announced.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    // Without this the progress callback never runs and the stop flag would be ignored.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);

    CURLcode rc = curl_easy_perform(c);
    // Read even after a failure, so the result carries whatever status came back, or 0 when none
    // did.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.httpStatus);
    if (rc != CURLE_OK) {
        // tooLarge is tested first because onData's refusal surfaces as a generic write error
        // whose text would hide the cause.
        result.error = t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED
                           ? "the file is too large"
                           : (errorText[0] ? errorText : curl_easy_strerror(rc));
        return result;
    }
    if (result.httpStatus != 200) {
        result.error = "HTTP status " + std::to_string(result.httpStatus);
        return result;
    }
    // A web page (an error or log-in page of a proxy) is not a version file.
    char* type = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type);
    // A response with no content type is accepted.
    if (type && zv::text::startsWithNoCase(type, "text/html")) {
        result.error = "the server sent a web page";
        return result;
    }
    result.body = std::move(t.body);
    result.ok = true;
    return result;
}

}  // namespace zv::shell

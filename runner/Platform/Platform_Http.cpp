// The HTTP client over libcurl's multi interface: transfers on a thread of
// their own, progress and completions reported on the main thread.
#include "Platform/Platform_Http.h"

#include <curl/curl.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/DebugConsole.h"
#include "Support/Support_HttpJobs.h"

namespace {

struct SRequest {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    int32_t id = -1;
    bool reportProgress = false;
    bool tooLarge = false;
    CURLcode result = CURLE_OK;  // set by the transfer thread when it hands the request back
    std::string postData;
    std::string body;
    std::vector<std::string> headerLines;  // of the last response (redirects start over)
    char error[CURL_ERROR_SIZE] = {};
    // Received since the main thread last reported progress, and the announced length.
    std::atomic<int64_t> unreported{0};
    std::atomic<int64_t> expected{-1};

    ~SRequest() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

// The transfers run on a thread of their own, so taking in many large bodies
// costs the frames nothing; the main thread's pump only reports progress and
// hands finished requests to the job list, within a budget per refresh. The
// job list is never touched off the main thread. A request belongs to the
// transfer thread from its launch until that thread queues it as done.
constexpr int64_t kPumpBudgetNanoseconds = 1'000'000;

CURLM* s_multi = nullptr;
std::thread s_thread;
std::mutex s_mutex;                  // guards the three members below
std::vector<SRequest*> s_launched;   // for the thread to add
std::deque<SRequest*> s_done;        // for the main thread to finish
bool s_stop = false;
std::vector<std::unique_ptr<SRequest>> s_requests;  // main thread: every request not yet finished
std::atomic<int64_t> s_bodyLimit{int64_t(INT32_MAX) - 1};

int64_t NowNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<SRequest*>(user);
    const size_t n = size * count;
    const int64_t limit = s_bodyLimit.load(std::memory_order_relaxed);
    if (int64_t(request->body.size()) + int64_t(n) > limit) {
        request->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    curl_off_t expected = -1;
    curl_easy_getinfo(request->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    // One block for an announced body (within the limit) instead of regrowing it.
    if (request->body.empty() && expected > 0 && expected <= limit) request->body.reserve(size_t(expected));
    request->body.append(data, n);
    request->expected.store(int64_t(expected), std::memory_order_relaxed);
    request->unreported.fetch_add(int64_t(n), std::memory_order_release);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<SRequest*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0) request->headerLines.clear();  // a new response begins
    else if (!line.empty()) request->headerLines.push_back(line);
    return n;
}

void TransferLoop() {
    std::vector<SRequest*> adding;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            if (s_stop) return;
            adding.swap(s_launched);
        }
        for (SRequest* request : adding) curl_multi_add_handle(s_multi, request->easy);
        adding.clear();
        int running = 0;
        curl_multi_perform(s_multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(s_multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            SRequest* request = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&request));
            const CURLcode code = message->data.result;
            curl_multi_remove_handle(s_multi, message->easy_handle);
            if (!request) continue;
            request->result = code;
            std::lock_guard<std::mutex> lock(s_mutex);
            s_done.push_back(request);
        }
        curl_multi_poll(s_multi, nullptr, 0, 100, nullptr);  // woken early by a launch or a stop
    }
}

SRequest* Start(const char* url, int32_t id) {
    HttpClient_Init();
    if (!s_multi) {
        s_multi = curl_multi_init();
        s_stop = false;
        s_thread = std::thread(TransferLoop);
    }
    auto request = std::make_unique<SRequest>();
    request->id = id;
    request->easy = curl_easy_init();
    CURL* easy = request->easy;
    curl_easy_setopt(easy, CURLOPT_URL, url ? url : "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->error);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    s_requests.push_back(std::move(request));
    return s_requests.back().get();
}

void Launch(SRequest* request) {
    if (request->headers) curl_easy_setopt(request->easy, CURLOPT_HTTPHEADER, request->headers);
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_launched.push_back(request);
    }
    curl_multi_wakeup(s_multi);
}

// The bytes received since the last report, as one progress step.
void ReportProgress(SRequest* request) {
    if (!request->reportProgress) return;
    const int64_t bytes = request->unreported.exchange(0, std::memory_order_acquire);
    if (bytes <= 0) return;
    const int64_t expected = request->expected.load(std::memory_order_relaxed);
    const int32_t length = expected < 0 ? -1 : expected > INT32_MAX ? INT32_MAX : int32_t(expected);
    LoadSave_HttpRequestProgress(request->id, length, bytes > INT32_MAX ? INT32_MAX : int32_t(bytes));
}

void Finish(SRequest* request, CURLcode code) {
    ReportProgress(request);
    long status = 0;
    curl_easy_getinfo(request->easy, CURLINFO_RESPONSE_CODE, &status);
    char* finalUrl = nullptr;
    curl_easy_getinfo(request->easy, CURLINFO_EFFECTIVE_URL, &finalUrl);
    const std::string url = finalUrl ? finalUrl : "";
    if (code == CURLE_OK) {
        std::string headerText;
        for (const std::string& line : request->headerLines) {
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            size_t value = colon + 1;
            while (value < line.size() && (line[value] == ' ' || line[value] == '\t')) ++value;
            headerText += line.substr(0, colon) + ": " + line.substr(value) + "\r\n";
        }
        LoadSave_HttpRequestCompleted(reinterpret_cast<const uint8_t*>(request->body.data()), int32_t(status),
                                      headerText.c_str(), request->id, int32_t(request->body.size()), url.c_str());
        return;
    }
    std::string error = request->tooLarge ? "response too large"
                        : request->error[0] ? request->error
                                            : curl_easy_strerror(code);
    g_pDebugConsole->Output("Download Error : %s\n", error.c_str());
    if (status == 200) {
        g_pDebugConsole->Output("http request failed yet has success response code\n");
        status = 500;
    }
    LoadSave_HttpRequestFailed(request->id);
    // The error text's length + 1: its zero byte is counted.
    LoadSave_HttpRequestCompleted(reinterpret_cast<const uint8_t*>(error.c_str()), int32_t(status), "", request->id,
                                  int32_t(error.size()) + 1, url.c_str());
}

}  // namespace

void HttpClient_Init() {
    static bool done = false;
    if (done) return;
    done = true;
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

void HttpClient_Shutdown() {
    if (s_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            s_stop = true;
        }
        curl_multi_wakeup(s_multi);
        s_thread.join();
    }
    // The thread is gone: every handle is ours again.
    for (auto& request : s_requests)
        if (s_multi) curl_multi_remove_handle(s_multi, request->easy);
    s_requests.clear();
    s_launched.clear();
    s_done.clear();
    if (s_multi) curl_multi_cleanup(s_multi);
    s_multi = nullptr;
}

int32_t HttpClient_Running() { return int32_t(s_requests.size()); }

void HttpClient_SetBodyLimit(int64_t bytes) { s_bodyLimit.store(bytes < 0 ? 0 : bytes); }

void HttpClient_Pump() {
    if (!s_multi || s_requests.empty()) return;
    const int64_t start = NowNanoseconds();
    for (auto& request : s_requests) ReportProgress(request.get());
    // Finished requests, oldest first; at least one per refresh, then as many
    // as the budget allows (the rest wait for the next refresh).
    for (bool first = true; first || NowNanoseconds() - start < kPumpBudgetNanoseconds; first = false) {
        SRequest* request = nullptr;
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            if (s_done.empty()) return;
            request = s_done.front();
            s_done.pop_front();
        }
        Finish(request, request->result);
        for (auto it = s_requests.begin(); it != s_requests.end(); ++it)
            if (it->get() == request) {
                s_requests.erase(it);
                break;
            }
    }
}

void IOS_HttpGet(const char* url, int32_t id) {
    SRequest* request = Start(url, id);
    request->reportProgress = true;
    curl_easy_setopt(request->easy, CURLOPT_HTTPGET, 1L);
    Launch(request);
}

void IOS_HttpPost(const char* url, const char* postText, int32_t id) {
    SRequest* request = Start(url, id);
    request->postData = postText ? postText : "";
    curl_easy_setopt(request->easy, CURLOPT_POST, 1L);
    curl_easy_setopt(request->easy, CURLOPT_POSTFIELDS, request->postData.data());
    curl_easy_setopt(request->easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request->postData.size()));
    request->headers = curl_slist_append(request->headers, "Content-Type: application/x-www-form-urlencoded");
    Launch(request);
}

void IOS_HttpRequest(const char* url, const char* method, const char* headerText, const uint8_t* body, int32_t id,
                     int32_t bodyLength) {
    SRequest* request = Start(url, id);
    if (headerText) {
        const std::string text = headerText;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            start = end + 2;
            // Only a line of exactly two parts (one ": ") adds a header.
            const size_t separator = line.find(": ");
            if (separator == std::string::npos || line.find(": ", separator + 2) != std::string::npos) continue;
            request->headers = curl_slist_append(request->headers, line.c_str());
        }
    }
    const std::string verb = method && *method ? method : "GET";
    if (body) {
        const size_t length = bodyLength < 0 ? strlen(reinterpret_cast<const char*>(body)) : size_t(bodyLength);
        request->postData.assign(reinterpret_cast<const char*>(body), length);
        curl_easy_setopt(request->easy, CURLOPT_POSTFIELDS, request->postData.data());
        curl_easy_setopt(request->easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(length));
    }
    if (verb == "GET" && !body) curl_easy_setopt(request->easy, CURLOPT_HTTPGET, 1L);
    else if (verb == "HEAD") curl_easy_setopt(request->easy, CURLOPT_NOBODY, 1L);
    else if (verb != "POST" || !body) curl_easy_setopt(request->easy, CURLOPT_CUSTOMREQUEST, verb.c_str());
    Launch(request);
}

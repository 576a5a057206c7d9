// The HTTP client over libcurl's multi interface, driven on the main thread.
#include "Platform/Platform_Http.h"

#include <curl/curl.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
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
    std::string postData;
    std::string body;
    std::vector<std::string> headerLines;  // of the last response (redirects start over)
    char error[CURL_ERROR_SIZE] = {};

    ~SRequest() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

CURLM* s_multi = nullptr;
std::vector<std::unique_ptr<SRequest>> s_requests;
int64_t s_bodyLimit = int64_t(INT32_MAX) - 1;

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<SRequest*>(user);
    const size_t n = size * count;
    if (int64_t(request->body.size()) + int64_t(n) > s_bodyLimit) {
        request->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    curl_off_t expected = -1;
    curl_easy_getinfo(request->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    // One block for an announced body (within the limit) instead of regrowing it.
    if (request->body.empty() && expected > 0 && expected <= s_bodyLimit) request->body.reserve(size_t(expected));
    request->body.append(data, n);
    if (request->reportProgress) {
        const int32_t length = expected < 0 ? -1 : expected > INT32_MAX ? INT32_MAX : int32_t(expected);
        LoadSave_HttpRequestProgress(request->id, length, int32_t(n));
    }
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

SRequest* Start(const char* url, int32_t id) {
    HttpClient_Init();
    if (!s_multi) s_multi = curl_multi_init();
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
    curl_multi_add_handle(s_multi, request->easy);
}

void Finish(SRequest* request, CURLcode code) {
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
    for (auto& request : s_requests)
        if (s_multi) curl_multi_remove_handle(s_multi, request->easy);
    s_requests.clear();
    if (s_multi) curl_multi_cleanup(s_multi);
    s_multi = nullptr;
}

int32_t HttpClient_Running() { return int32_t(s_requests.size()); }

void HttpClient_SetBodyLimit(int64_t bytes) { s_bodyLimit = bytes < 0 ? 0 : bytes; }

void HttpClient_Pump() {
    if (!s_multi || s_requests.empty()) return;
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
        Finish(request, code);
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

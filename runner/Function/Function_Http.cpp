/*
 * Starts the HTTP requests of the http_* built-ins and turns each finished job into an
 * asynchronous HTTP result map. Each built-in checks the URL scheme and hands the job to a
 * LoadSave_Http* call, together with a completion routine, an optional cleanup routine and a data
 * pointer owned by the job. The completion routine fills a ds map (id, url, result, http_status,
 * response_headers, status and, for buffers, the lengths) and returns ASYNC_HTTP. Text answers put
 * the body in "result", file answers write it to a save path, and buffer answers append it to a
 * buffer.
 */
#include "Function/Function_Http.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Base/LoadSave_File.h"
#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_File.h"
#include "Function/Function_String.h"
#include "IO/iPad/LoadSave.h"
#include "Run/Run_Async.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_HttpJobs.h"

namespace {

// In the map calls below each entry is a key, a number and a string; kNone fills the string slot
// when the number is the value.
const char* const kNone = nullptr;

bool UrlAccepted(const char* url) {
    return url && (strncmp(url, "http://", 7) == 0 || strncmp(url, "https://", 8) == 0);
}

// The response as the scripts see it: the body without the added zero byte.
bool ResponseArrived(const HTTP_REQ_CONTEXT* job) { return job->hasResponse && !job->failed; }
// sizeDownloaded counts the added zero byte: 11 bytes downloaded are a 10-byte body.
int32_t ResponseLength(const HTTP_REQ_CONTEXT* job) { return job->hasResponse ? job->sizeDownloaded - 1 : 0; }
std::string ResponseText(const HTTP_REQ_CONTEXT* job) {
    if (!job->hasResponse || !job->body) return "";
    // A body with a zero byte inside is cut short there.
    return std::string(reinterpret_cast<const char*>(job->body));  // up to the first zero byte
}

int32_t Http_CompleteText(HTTP_REQ_CONTEXT* job, void* data, int32_t* mapOut) {
    const std::string text = ResponseText(job);
    *mapOut = DsMap_CreateFromPairs(6, "id", double(job->id), kNone, "url", 0.0, job->url.c_str(), "result", 0.0,
                                    text.c_str(), "http_status", double(job->httpStatus), kNone, "response_headers",
                                    double(job->headerMap), kNone, "status", ResponseArrived(job) ? 0.0 : -1.0, kNone);
    // Clears the job's data pointer after freeing it, so the pointer no longer refers to freed
    // memory.
    free(data);
    job->pData = nullptr;
    return ASYNC_HTTP;
}

// Holds the buffer's id rather than a pointer, so the buffer is looked up again at completion. If
// it is gone by then, "result" is -1 and nothing is written.
struct SBufferTarget {
    int32_t buffer;
};

int32_t Http_CompleteBuffer(HTTP_REQ_CONTEXT* job, void* data, int32_t* mapOut) {
    auto* target = static_cast<SBufferTarget*>(data);
    const int32_t length = ResponseLength(job);
    double position = -1.0;
    if (IBuffer* buffer = Buffer_Get(target->buffer)) {
        // Writes at the buffer's current position; "result" is the position after the write.
        if (length > 0 && job->body) buffer->WriteArray(eBuffer_U8, job->body, length);
        position = buffer->GetPosition();
    }
    *mapOut = DsMap_CreateFromPairs(8, "id", double(job->id), kNone, "url", 0.0, job->url.c_str(), "result", position,
                                    kNone, "http_status", double(job->httpStatus), kNone, "response_headers",
                                    double(job->headerMap), kNone, "contentLength", double(length), kNone,
                                    "sizeDownloaded", double(length), kNone, "status",
                                    ResponseArrived(job) ? 0.0 : -1.0, kNone);
    return ASYNC_HTTP;
}

void Http_CleanupBuffer(HTTP_REQ_CONTEXT*, void* data) { delete static_cast<SBufferTarget*>(data); }

int32_t Http_CompleteFile(HTTP_REQ_CONTEXT* job, void* data, int32_t* mapOut) {
    auto* path = static_cast<std::string*>(data);
    bool written = false;
    // A failed or missing response writes no file, and "status" is -1 unless the write succeeded.
    if (ResponseArrived(job)) {
        File_CreateDirectoriesFor(path->c_str());
        written = LoadSave_WriteFile(path->c_str(), job->body, size_t(ResponseLength(job)));
    }
    *mapOut = DsMap_CreateFromPairs(6, "id", double(job->id), kNone, "url", 0.0, job->url.c_str(), "result", 0.0,
                                    path->c_str(), "http_status", double(job->httpStatus), kNone, "response_headers",
                                    double(job->headerMap), kNone, "status", written ? 0.0 : -1.0, kNone);
    return ASYNC_HTTP;
}

void Http_CleanupFile(HTTP_REQ_CONTEXT*, void* data) { delete static_cast<std::string*>(data); }

// Converts any value to text and frees the runner's string; a null conversion gives "".
std::string TextOfValue(const SValue& value) {
    char* text = String_FromValue(value);
    std::string out = text ? text : "";
    Code_Free(text);
    return out;
}

// The match is case-sensitive, and both the key and the value must be strings.
bool IsContentLength(const SDsMapEntry* entry) {
    return entry->key.Kind() == VALUE_STRING && entry->value.Kind() == VALUE_STRING &&
           TextOfValue(entry->key) == "Content-Length";
}

}  // namespace

void F_http_get(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* url = KLGS(args, 0);
    if (!UrlAccepted(url)) {
        result.SetReal(-1);
        return;
    }
    result.SetReal(LoadSave_HttpGet(url, 0, Http_CompleteText, nullptr, nullptr)->id);
}

void F_http_post_string(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* url = KLGS(args, 0);
    if (!UrlAccepted(url)) {
        result.SetReal(-1);
        return;
    }
    const char* text = KLGS(args, 1);
    result.SetReal(LoadSave_HttpPost(url, text ? text : "", Http_CompleteText, nullptr, nullptr)->id);
}

void F_http_get_file(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* url = KLGS(args, 0);
    const char* name = KLGS(args, 1);
    // A missing name, or a save path that cannot be made, gives -1 with no request sent.
    char path[1025];
    if (!UrlAccepted(url) || !name || LoadSave_MakeSavePath(path, sizeof path, name) != 0) {
        result.SetReal(-1);
        return;
    }
    // The folders exist before the request is on its way.
    File_CreateDirectoriesFor(path);
    // The job owns the path string, and Http_CleanupFile deletes it.
    result.SetReal(LoadSave_HttpGet(url, 0, Http_CompleteFile, Http_CleanupFile, new std::string(path))->id);
}

void F_http_request(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* url = KLGS(args, 0);
    const char* method = KLGS(args, 1);
    const int32_t headerMapId = KLGI32(args, 2);
    // Only a non-empty string counts as a text body; an empty string falls through to being read
    // as a buffer id.
    const bool stringBody = args[3].Kind() == VALUE_STRING && KLGS(args, 3) && *KLGS(args, 3);
    const char* text = stringBody ? KLGS(args, 3) : nullptr;
    int32_t bufferId = -1;
    IBuffer* buffer = nullptr;
    // The length known before the headers are read: the buffer's size, or the
    // text's length (a "Content-Length" may lower it, never raise it past the
    // bytes there are).
    int64_t bodyLength = -1;
    if (stringBody) {
        bodyLength = int64_t(strlen(text));
    } else {
        bufferId = KLGI32(args, 3);
        buffer = Buffer_Get(bufferId);
        if (buffer && buffer->Size() > 0) bodyLength = buffer->Size();
    }
    std::string headerText;
    {
        // The lock is held while the header map is read.
        DsMutexLock ds;
        if (const CDsMap* headers = DsMap_Get(headerMapId)) {
            const auto entries = headers->Entries();
            for (const SDsMapEntry* entry : entries) {
                if (!IsContentLength(entry)) continue;
                const double wanted = atof(TextOfValue(entry->value).c_str());
                // A NaN also fails the comparison and is skipped.
                if (!(wanted >= 0.0)) continue;  // a negative length is no length
                // With a 10-byte text, "4" gives 4 but "20" leaves 10; with no body, "5" gives 5.
                if (bodyLength < 0 || int64_t(wanted) < bodyLength) bodyLength = int64_t(wanted);
            }
            for (const SDsMapEntry* entry : entries) {
                headerText += TextOfValue(entry->key) + ": ";
                // Any Content-Length header is rewritten with the final length, or 0 when none is
                // known.
                headerText += IsContentLength(entry) ? std::to_string(bodyLength < 0 ? 0 : bodyLength)
                                                     : TextOfValue(entry->value);
                headerText += "\r\n";
            }
        }
    }
    // The URL is checked only after the headers are built; a rejected URL still gives -1 with no
    // request.
    if (!UrlAccepted(url)) {
        result.SetReal(-1);
        return;
    }
    HTTP_REQ_CONTEXT* job = nullptr;
    const char* verb = method ? method : "GET";
    if (stringBody) {
        job = LoadSave_HttpRequest(url, verb, headerText.c_str(), reinterpret_cast<const uint8_t*>(text),
                                   Http_CompleteText, nullptr, nullptr, int32_t(bodyLength));
    } else if (buffer && buffer->Size() > 0) {
        // A non-empty buffer is sent as the body, and the answer comes back as text.
        job = LoadSave_HttpRequest(url, verb, headerText.c_str(), buffer->Data(), Http_CompleteText, nullptr,
                                   nullptr, int32_t(bodyLength));
    } else if (buffer) {
        // An empty buffer sends no body, and the answer is appended into that buffer.
        job = LoadSave_HttpRequest(url, verb, headerText.c_str(), nullptr, Http_CompleteBuffer, Http_CleanupBuffer,
                                   new SBufferTarget{bufferId}, 0);
    } else {
        // Neither text nor a buffer: a request without a body, answered as text.
        job = LoadSave_HttpRequest(url, verb, headerText.c_str(), nullptr, Http_CompleteText, nullptr, nullptr, 0);
    }
    result.SetReal(job->id);
}

// Always an empty string; the setter below does nothing.
void F_http_get_request_crossorigin(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetString(""); }

void F_http_set_request_crossorigin(SValue&, CInstance*, CInstance*, int, SValue*) {}

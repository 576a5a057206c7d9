// The platform's HTTP client (libcurl, one multi handle). Transfers run on the
// client's own thread; the shell pumps the client once per refresh on the main
// thread, and progress and completion reach the job list under the request's
// id from inside the pump only.
#pragma once
#include <cstdint>

// curl_global_init, once; the request functions call it too when needed.
void HttpClient_Init();
// Drops every running request (no completion) and the multi handle.
void HttpClient_Shutdown();
// Reports the progress made since the last pump and hands finished requests
// to the job list (as many as a millisecond allows, at least one).
void HttpClient_Pump();
// Requests not yet handed to the job list.
int32_t HttpClient_Running();
// Largest body a response may carry; a longer one fails the request. The job
// record counts lengths in 32 bits: the default leaves room for the zero byte.
void HttpClient_SetBodyLimit(int64_t bytes);

// GET, reporting received bytes as progress.
void IOS_HttpGet(const char* url, int32_t id);
// POST of the text as a form ("application/x-www-form-urlencoded").
void IOS_HttpPost(const char* url, const char* postText, int32_t id);
// Any method. headerText: "Name: value" lines split at "\r\n" (null: none);
// body: bodyLength bytes, or up to its zero byte when bodyLength < 0 (null: none).
void IOS_HttpRequest(const char* url, const char* method, const char* headerText, const uint8_t* body, int32_t id,
                     int32_t bodyLength);

// The HTTP built-ins: requests through the job list and the platform's client,
// answered by the asynchronous HTTP event (62) with a result map.
#pragma once

class CInstance;
struct SValue;

void F_http_get(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_http_post_string(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_http_get_file(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_http_request(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_http_get_request_crossorigin(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_http_set_request_crossorigin(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);

// Answers downloads on the job list as the HTTP client would, without a
// network: the oldest job still waiting gets the status and body, then its
// completion runs as the asynchronous pass runs it.
#pragma once
#include <cstdint>
#include <string>

#include "Support/Support_HttpJobs.h"

// The completion's Other-event subtype, or -1 when no job waits.
inline int32_t AnswerOldestHttpJob(int32_t status, const std::string& body, int32_t* map) {
    HTTP_REQ_CONTEXT* job = g_pHttpHead;
    while (job && job->state == HTTP_STATE_COMPLETE) job = job->pNext;
    if (!job) return -1;
    const std::string url = job->url;
    LoadSave_HttpRequestCompleted(reinterpret_cast<const uint8_t*>(body.data()), status, "", job->id, int32_t(body.size()),
                                  url.c_str());
    return job->post ? job->post(job, job->pData, map) : -1;
}

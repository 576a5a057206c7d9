/*
 * Answers leaderboard downloads from the game service. Request takes a job id, asks the service
 * for scores, filters them, then asks for the players' names. It finally queues an
 * already-complete HTTP job whose post callback builds the reply map. The reply's "id" is the
 * request's id, not the job's own id. s_enabled is only stored and read here.
 */
#include "Platform/Platform_LocalBoards.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <vector>

#include "Platform/Platform_GameService.h"
#include "Run/Run_Async.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_HttpJobs.h"

namespace {

bool s_enabled = false;

// Owned by its job; FreeReply deletes it when the job is cleaned up.
struct SReply {
    int32_t id;
    std::string entries;
};

// Called by the job loop; the returned ASYNC_STEAM selects the event raised with this map.
int32_t PostReplyMap(HTTP_REQ_CONTEXT*, void* data, int32_t* asyncLoad) {
    const SReply* reply = static_cast<const SReply*>(data);
    const int32_t map = DsMap_Create();
    DsMap_AddReal(map, "id", reply->id);
    DsMap_AddString(map, "entries", reply->entries.c_str());
    *asyncLoad = map;
    return ASYNC_STEAM;
}
void FreeReply(HTTP_REQ_CONTEXT*, void* data) { delete static_cast<SReply*>(data); }

// The job is created already complete, so the job loop only posts and cleans it up. It takes a
// fresh job id for itself.
void PostReply(int32_t id, std::string entries) {
    auto* job = new HTTP_REQ_CONTEXT;
    job->id = Http_TakeJobId();
    job->state = HTTP_STATE_COMPLETE;
    job->post = PostReplyMap;
    job->cleanup = FreeReply;
    job->pData = new SReply{id, std::move(entries)};
    Http_AddJob(job);
}

std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// When several players match an id, the last alias wins. Example output:
// {"entries":[{"name":"Ann","score":50,"rank":1}]}.
std::string EntriesJson(const std::vector<SGameScore>& scores, const std::vector<SGamePlayer>& players) {
    std::string json = "{\"entries\":[";
    for (size_t i = 0; i < scores.size(); ++i) {
        // A player the service cannot name is shown by the id.
        std::string name = scores[i].playerID;
        for (const SGamePlayer& p : players)
            if (p.playerID == scores[i].playerID) name = p.alias;
        if (i > 0) json += ',';
        json += "{\"name\":" + JsonText(name) + ",\"score\":" + std::to_string(scores[i].value) +
                ",\"rank\":" + std::to_string(scores[i].rank) + "}";
    }
    return json + "]}";
}

// The scores with their players' names, as one reply.
void ReplyWithNames(int32_t id, const std::vector<SGameScore>& scores) {
    // With no scores, replies at once without asking for names.
    if (scores.empty()) return PostReply(id, EntriesJson({}, {}));
    std::vector<std::string> ids;
    for (const SGameScore& s : scores) ids.push_back(s.playerID);
    // The scores are captured by value because the callback may run after this function returns.
    GameService_LoadPlayers(ids, [id, scores](const std::vector<SGamePlayer>& players, const std::string&) {
        PostReply(id, EntriesJson(scores, players));
    });
}

// Asks the board for the ranks the filter keeps; a board that does not exist
// (nothing posted to it yet) answers no entries.
int32_t Request(const std::string& board, int32_t first, int32_t length,
                std::function<std::vector<SGameScore>(const std::vector<SGameScore>&)> keep) {
    // Without a service this returns -1 and no reply ever comes. Otherwise the id is taken first,
    // so the caller gets it now and the reply later carries it.
    if (!GameService_Get()) return -1;
    const int32_t id = Http_TakeJobId();
    GameService_LoadScores(board, 0, first, length, [id, keep](const std::vector<SGameScore>& scores, const std::string& error) {
        ReplyWithNames(id, error.empty() ? keep(scores) : std::vector<SGameScore>{});
    });
    return id;
}

}  // namespace

void LocalBoards_SetEnabled(bool enabled) { s_enabled = enabled; }
bool LocalBoards_Enabled() { return s_enabled; }

int32_t LocalBoards_Download(const std::string& board, int32_t first, int32_t last) {
    // Ranks count from 1. When last is below first, a zero-length request whose filter keeps
    // nothing still sends an empty reply. Example: first 3, last 7 asks for 5 entries.
    first = std::max(first, 1);
    if (last < first) return Request(board, first, 0, [](const std::vector<SGameScore>&) { return std::vector<SGameScore>{}; });
    return Request(board, first, int32_t(std::min<int64_t>(int64_t(last) - first + 1, INT32_MAX)),
                   [](const std::vector<SGameScore>& scores) { return scores; });
}

// Loads the whole board, then keeps a window around the local player's rank. With no local player,
// `me` is empty, nothing matches and the reply is empty.
int32_t LocalBoards_DownloadAroundPlayer(const std::string& board, int32_t before, int32_t after) {
    const SGameService* service = GameService_Get();
    const SGamePlayer* player = service ? service->LocalPlayer() : nullptr;
    const std::string me = player ? player->playerID : "";
    return Request(board, 1, INT32_MAX, [me, before, after](const std::vector<SGameScore>& scores) {
        std::vector<SGameScore> kept;
        const auto mine = std::find_if(scores.begin(), scores.end(), [&](const SGameScore& s) { return !me.empty() && s.playerID == me; });
        if (mine == scores.end()) return kept;
        // A positive `before` or a negative `after` counts as 0. Example: rank 5, before -2, after
        // 3 keeps ranks 3 to 8. The bounds are 64-bit, so they cannot overflow.
        const int64_t low = mine->rank + std::min(before, 0), high = mine->rank + std::max(after, 0);
        for (const SGameScore& s : scores)
            if (s.rank >= low && s.rank <= high) kept.push_back(s);
        return kept;
    });
}

std::string LocalBoards_PlayerName() {
    const SGameService* service = GameService_Get();
    const SGamePlayer* player = service ? service->LocalPlayer() : nullptr;
    return player ? player->alias : "";
}

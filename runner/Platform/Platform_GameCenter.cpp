/*
 * Connects the runner's game-centre calls to the game service: sign-in, screens, loads of friends,
 * leaderboards, achievements, challenges and player photos, and the score and achievement reports
 * driven by the achievement cache. Results reach scripts as social events. PostSocial queues a job
 * in the complete state whose map is built only when the job is delivered, and the map's id field
 * gives the kind (1002 sign-in, 1003 friends, 1004 leaderboard, 1005 achievements, 1006 photo,
 * 1010 challenges). Module state sits in one file-scope struct; IOS_CheckLocalPlayer sets the
 * signed-in and may-report flags that gate reports and challenges. Several calls also forward to
 * native extensions.
 */
#include "Platform/Platform_GameCenter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Extension/Extension_Native.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_AchievementCache.h"
#include "Platform/Platform_GameService.h"
#include "Platform/Platform_IOS.h"
#include "Run/Run_Async.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_HttpJobs.h"

namespace {

// signInBits uses bit 0 for a signed-in player. handlerInstalled marks that the newer sign-in
// handler was set. banners hold the received, completed and remote-completed challenge flags in
// that order. playerId keeps the text behind the pointer that IOS_LocalPlayerId returns.
struct SGameCenterState {
    bool signedIn = false;
    bool mayReport = false;
    int32_t signInBits = 0;
    bool handlerInstalled = false;
    bool haveFriends = false;
    std::vector<SGamePlayer> friends;
    bool banners[3] = {true, true, true};
    std::string playerId;  // the text IOS_LocalPlayerId answered last
};
SGameCenterState s_gc;

// Null when there is no service or it has no local player.
const SGamePlayer* LocalPlayer() {
    const SGameService* service = GameService_Get();
    return service ? service->LocalPlayer() : nullptr;
}

bool TeamIds() {
    const SGameService* service = GameService_Get();
    return service && service->HasPlayerTeamIds();
}

// The system version below major.minor; an unknown version is a current system.
bool SystemBelow(int major, int minor) {
    const char* version = IOS_GetSystemVersion();
    if (!version || !*version) return false;
    int haveMajor = 0, haveMinor = 0;
    sscanf(version, "%d.%d", &haveMajor, &haveMinor);
    return haveMajor < major || (haveMajor == major && haveMinor < minor);
}

// ---- social events ----------------------------------------------------------------------

using MapBuilder = std::function<int32_t()>;

// Runs at delivery: the builder makes the map then, and its handle goes back through asyncLoad
// with ASYNC_SOCIAL as the result.
int32_t PostSocialMap(HTTP_REQ_CONTEXT*, void* data, int32_t* asyncLoad) {
    *asyncLoad = (*static_cast<MapBuilder*>(data))();
    return ASYNC_SOCIAL;
}
// The job owns the builder, and this cleanup deletes it.
void FreeSocial(HTTP_REQ_CONTEXT*, void* data) { delete static_cast<MapBuilder*>(data); }

// A completed job whose map is built at delivery, from the state then.
void PostSocial(MapBuilder build) {
    // Created in the complete state, with post and cleanup set so that the builder runs at
    // delivery and is freed afterwards.
    auto* job = new HTTP_REQ_CONTEXT;
    job->id = Http_TakeJobId();
    job->state = HTTP_STATE_COMPLETE;
    job->post = PostSocialMap;
    job->cleanup = FreeSocial;
    job->pData = new MapBuilder(std::move(build));
    Http_AddJob(job);
}

void AddText(int32_t map, const char* key, const std::string& text) { DsMap_AddString(map, key, text.c_str()); }
// format holds one %d for the index; snprintf cuts keys longer than 63 characters short.
void AddIndexed(int32_t map, const char* format, int i, const std::string& text) {
    char key[64];
    snprintf(key, sizeof key, format, i);
    DsMap_AddString(map, key, text.c_str());
}
void AddIndexed(int32_t map, const char* format, int i, double real) {
    char key[64];
    snprintf(key, sizeof key, format, i);
    DsMap_AddReal(map, key, real);
}
// Keeps the low 32 bits as a signed value: 0x100000005 gives 5 and 0xFFFFFFFF gives -1.
double AsInt32(int64_t v) { return double(int32_t(uint32_t(uint64_t(v)))); }

// Both keys are always added, empty when the service has no team ids.
void AddTeamIds(int32_t map, const SGamePlayer& player) {
    const bool newer = TeamIds();
    AddText(map, "team_player_id", newer ? player.teamPlayerID : "");
    AddText(map, "game_player_id", newer ? player.gamePlayerID : "");
}

// Without an authenticated player the map still goes out, with "Not logged in" and playerid "-1".
int32_t SignInMap() {
    const int32_t map = DsMap_Create();
    DsMap_AddReal(map, "id", 1002);
    const SGamePlayer* player = LocalPlayer();
    if (player && IOS_LocalPlayerAuthenticated()) {
        AddText(map, "name", player->alias);
        AddText(map, "playerid", player->playerID);
        AddTeamIds(map, *player);
    } else {
        AddText(map, "name", "Not logged in");
        AddText(map, "playerid", "-1");
    }
    return map;
}

int32_t ChallengeMap(int32_t kind, const SGameChallenge& c) {
    const int32_t map = DsMap_Create();
    DsMap_AddReal(map, "id", kind);
    AddText(map, "playerid", c.receivingPlayerID);
    AddText(map, "issuerid", c.issuingPlayerID);
    AddText(map, "message", c.message);
    AddText(map, "completeddate", c.completedDate);
    AddText(map, "issueddate", c.issuedDate);
    DsMap_AddReal(map, "state", c.state);
    DsMap_AddReal(map, "type", c.type);
    AddText(map, "identifier", c.identifier);
    // Only type 1 carries a score; other types report 0.
    DsMap_AddReal(map, "score", c.type == 1 ? double(c.score) : 0.0);
    return map;
}

void Send(const char* selector, const UNativeValue* args = nullptr) { NativeExtension_Send(selector, args); }

// The player is copied into the builder, so it outlives the caller. An empty player id gives -1
// for the ids and the sprite.
void PostPhoto(const SGamePlayer& player, int32_t sprite) {
    PostSocial([player, sprite]() {
        const int32_t map = DsMap_Create();
        DsMap_AddReal(map, "id", 1006);
        const bool known = !player.playerID.empty();
        AddText(map, "playerid", known ? player.playerID : "-1");
        DsMap_AddReal(map, "spriteid", known ? sprite : -1);
        if (known) {
            AddTeamIds(map, player);
        } else {
            AddText(map, "team_player_id", "-1");
            AddText(map, "game_player_id", "-1");
        }
        return map;
    });
}

void LoadPhotoOf(const SGamePlayer& player) {
    GameService_LoadPhoto(player.playerID, [player](const SGamePhoto& photo, const std::string& error) {
        int32_t sprite = -1;
        // Negative sizes count as 0, and the buffer must hold at least width × height elements.
        // Otherwise no sprite is made and -1 goes out.
        const size_t pixels = size_t(photo.width > 0 ? photo.width : 0) * size_t(photo.height > 0 ? photo.height : 0);
        if (pixels > 0 && photo.pixels.size() >= pixels) {
            g_pDebugConsole->Output("Loaded pic ok \n");
            int32_t width = 0, height = 0;
            uint8_t* rgba = IOS_ImageToRGBA(reinterpret_cast<const uint8_t*>(photo.pixels.data()), photo.width, photo.height,
                                            &width, &height);
            // A sprite is made only when the conversion returned pixels; freeing a null result
            // does nothing.
            if (rgba) sprite = Sprite_AddFromPixels(reinterpret_cast<const uint32_t*>(rgba), width, height, 1, false, false, 0, 0);
            VN_Free(rgba);
        } else {
            g_pDebugConsole->Output("No pic loaded\n");
        }
        // The photo event is posted in every case, before any error is logged.
        PostPhoto(player, sprite);
        if (!error.empty()) g_pDebugConsole->Output("Error loading pic %s\n", error.c_str());
    });
}

}  // namespace

// ---- module state ----------------------------------------------------------------------------

bool GameCenter_SignedIn() { return s_gc.signedIn; }
bool GameCenter_MayReport() { return s_gc.mayReport; }
int32_t GameCenter_SignInBits() { return s_gc.signInBits; }
void GameCenter_ClearSignInBits() { s_gc.signInBits = 0; }
void GameCenter_SetChallengeBanners(bool received, bool completed, bool remoteCompleted) {
    s_gc.banners[0] = received;
    s_gc.banners[1] = completed;
    s_gc.banners[2] = remoteCompleted;
}
// Indexes outside 0 to 2 answer false.
bool GameCenter_ChallengeBanner(int32_t which) { return which >= 0 && which < 3 && s_gc.banners[which]; }
// Restores the defaults, with all three banners on.
void GameCenter_Reset() { s_gc = SGameCenterState{}; }

bool IOS_GameCenterAvailable() {
    const SGameService* service = GameService_Get();
    // A known system version must be 4.1 or later.
    return service && service->Available() && !SystemBelow(4, 1);
}

bool IOS_LocalPlayerAuthenticated() {
    const SGameService* service = GameService_Get();
    return service && service->LocalPlayer() && service->IsAuthenticated();
}

// The id is copied into module state, so the returned pointer stays valid until the next call or a
// reset. Returns null when no player is authenticated.
const char* IOS_LocalPlayerId() {
    if (!IOS_LocalPlayerAuthenticated()) return nullptr;
    s_gc.playerId = LocalPlayer()->playerID;
    return s_gc.playerId.c_str();
}

// ---- sign-in ----------------------------------------------------------------------------------

void IOS_AchievementLogin() {
    // The sign-in bits start over and extensions are told first. The service sign-in follows only
    // when the achievement cache has been marked available.
    s_gc.signInBits = 0;
    Send("Login");
    if (AchievementCache_IsAvailable()) IOS_GameCenterLogin();
}

void IOS_AchievementLogout() {
    s_gc.mayReport = false;
    Send("Logout");
}

void IOS_GameCenterLogin() {
    const SGameService* service = GameService_Get();
    // Does nothing once signed in, or without a service or local player.
    if (s_gc.signedIn || !service || !LocalPlayer()) return;
    // Below 6.0 no installed flag is kept, so each call sets the handler again. That handler
    // either presents the screen or logs any error and checks the player.
    if (SystemBelow(6, 0)) {
        // The older systems show their own sign-in and answer once.
        GameService_SetAuthenticateHandler([](bool presentScreen, const std::string& error) {
            if (presentScreen) {
                if (const SGameService* s = GameService_Get()) s->PresentSignInScreen();
                return;
            }
            if (!error.empty()) g_pDebugConsole->Output("authenticating local player failed with error %s\n", error.c_str());
            IOS_CheckLocalPlayer();
        });
        return;
    }
    // From 6.0 the handler is set on the first call only; later calls open the URL instead.
    if (s_gc.handlerInstalled) {
        // The service's own application takes over the sign-in.
        IOS_OpenURL("gamecenter:");
        return;
    }
    GameService_SetAuthenticateHandler([](bool presentScreen, const std::string& error) {
        // Any answer that does not ask for the screen, an error included, goes to the player
        // check.
        if (!presentScreen || !error.empty()) {
            IOS_CheckLocalPlayer();
        } else if (const SGameService* s = GameService_Get()) {
            s->PresentSignInScreen();
        }
    });
    s_gc.handlerInstalled = true;
}

void IOS_CheckLocalPlayer() {
    // The friend list is dropped on every check, and the cache file of whoever is signed in is
    // read before the flags are set. The sign-in event is posted whether or not authentication
    // succeeded.
    s_gc.friends.clear();
    s_gc.haveFriends = false;
    AchievementCache_Load();
    if (IOS_LocalPlayerAuthenticated()) {
        s_gc.signInBits |= 1;
        s_gc.signedIn = true;
        s_gc.mayReport = true;
        // Challenges are routed to IOS_PostChallengeEvent from the first authenticated check.
        GameService_SetChallengeHandler(IOS_PostChallengeEvent);
    } else {
        s_gc.signedIn = false;
        s_gc.mayReport = false;
        s_gc.signInBits &= ~1;
    }
    PostSocial(SignInMap);
}

// ---- screens -----------------------------------------------------------------------------------

void IOS_ShowAchievements() {
    // Opens screen 1 here and screen 0 for leaderboards; both need an authenticated player.
    if (IOS_LocalPlayerAuthenticated()) GameService_Get()->ShowScreen(1);
}
void IOS_ShowLeaderboards() {
    if (IOS_LocalPlayerAuthenticated()) GameService_Get()->ShowScreen(0);
}

// ---- loads -------------------------------------------------------------------------------------

void IOS_LoadFriends() {
    // Extensions are told even when no player is authenticated; the service load follows only for
    // an authenticated one.
    Send("LoadFriends");
    if (!IOS_LocalPlayerAuthenticated()) return;
    // Works in two stages, first the friend ids and then their details. An empty id list posts no
    // event.
    GameService_LoadFriends([](const std::vector<std::string>& ids, const std::string& error) {
        if (!error.empty()) {
            g_pDebugConsole->Output("Error retrieving friends list %s\n", error.c_str());
            return;
        }
        if (ids.empty()) return;
        GameService_LoadPlayers(ids, [](const std::vector<SGamePlayer>& players, const std::string& error) {
            if (!error.empty()) {
                g_pDebugConsole->Output("Error retrieving player details: %s\n", error.c_str());
                return;
            }
            s_gc.friends = players;
            s_gc.haveFriends = true;
            // The map reads module state at delivery, so it reports the friend list held then.
            PostSocial([]() {
                const int32_t map = DsMap_Create();
                DsMap_AddReal(map, "id", 1003);
                DsMap_AddReal(map, "numfriends", s_gc.haveFriends ? double(s_gc.friends.size()) : -1.0);
                const bool newer = TeamIds();
                for (size_t i = 0; s_gc.haveFriends && i < s_gc.friends.size(); ++i) {
                    const SGamePlayer& f = s_gc.friends[i];
                    AddIndexed(map, "Friend%d", int(i), f.alias);
                    AddIndexed(map, "Friendid%d", int(i), f.playerID);
                    if (newer) {
                        AddIndexed(map, "FriendTeamId%d", int(i), f.teamPlayerID);
                        AddIndexed(map, "FriendGameId%d", int(i), f.gamePlayerID);
                    }
                }
                return map;
            });
        });
    });
}

void IOS_LoadLeaderboard(const char* identifier, int32_t first, int32_t last, int32_t filter) {
    const std::string id = identifier ? identifier : "";
    UNativeValue args[4] = {};
    args[0].text = id.c_str();
    args[1].i = first;
    args[2].i = last;
    // Any nonzero filter becomes 1.
    args[3].i = filter != 0 ? 1 : 0;
    Send("LoadLeaderboard:MinIndex:MaxIndex:Filter:", args);
    GameService_LoadScores(id, filter != 0 ? 1 : 0, first, last, [id](const std::vector<SGameScore>& scores, const std::string& error) {
        if (!error.empty()) {
            g_pDebugConsole->Output("Error retrieving leaderboard: %s\n", error.c_str());
            return;
        }
        if (scores.empty()) {
            // With no scores, the event carries numentries -1 and the leaderboard id.
            PostSocial([id]() {
                return DsMap_CreateFromPairs(3, "id", 1004.0, nullptr, "leaderboardid", 0.0, id.c_str(), "numentries", -1.0,
                                             nullptr);
            });
            return;
        }
        std::vector<std::string> ids;
        for (const SGameScore& s : scores) ids.push_back(s.playerID);
        GameService_LoadPlayers(ids, [id, scores](const std::vector<SGamePlayer>& players, const std::string& error) {
            if (!error.empty()) {
                g_pDebugConsole->Output("Error retrieving player details: %s\n", error.c_str());
                return;
            }
            PostSocial([id, scores, players]() {
                const int32_t map = DsMap_Create();
                DsMap_AddReal(map, "id", 1004);
                AddText(map, "leaderboardid", id);
                // Entry i pairs players[i] with scores[i]. When the counts differ, the map carries
                // numentries -2 and no entries.
                if (players.size() != scores.size()) {
                    DsMap_AddReal(map, "numentries", -2);
                    return map;
                }
                DsMap_AddReal(map, "numentries", double(scores.size()));
                for (size_t i = 0; i < scores.size(); ++i) {
                    AddIndexed(map, "Player%d", int(i), players[i].alias);
                    // Scores and ranks are narrowed to 32-bit signed values.
                    AddIndexed(map, "Score%d", int(i), AsInt32(scores[i].value));
                    AddIndexed(map, "Rank%d", int(i), AsInt32(scores[i].rank));
                    AddIndexed(map, "Playerid%d", int(i), scores[i].playerID);
                }
                return map;
            });
        });
    });
}

void IOS_LoadAchievementProgress() {
    GameService_LoadAchievements([](const std::vector<SGameAchievement>& list, const std::string& error) {
        if (!error.empty()) {
            g_pDebugConsole->Output("Error attempting to load our achievements\n");
            return;
        }
        PostSocial([list]() {
            const SGamePlayer* player = LocalPlayer();
            // Returns -1 in place of a map when no authenticated player is present at delivery.
            if (!player || !IOS_LocalPlayerAuthenticated()) return -1;
            const int32_t map = DsMap_Create();
            DsMap_AddReal(map, "id", 1005);
            AddText(map, "playerid", player->playerID);
            DsMap_AddReal(map, "numentries", double(list.size()));
            AddTeamIds(map, *player);
            for (size_t i = 0; i < list.size(); ++i) {
                AddIndexed(map, "Ach%d", int(i), list[i].identifier);
                // Percentages are truncated toward zero: 99.9 gives 99.
                AddIndexed(map, "AchComp%d", int(i), std::trunc(list[i].percentComplete));
            }
            return map;
        });
    });
}

void IOS_ResetAchievements() {
    GameService_ResetAchievements([](const std::string& error) {
        if (!error.empty()) g_pDebugConsole->Output("Error resetting achievements:%s\n", error.c_str());
        else g_pDebugConsole->Output("Achievements reset\n");
    });
}

void IOS_LoadChallenges() {
    GameService_LoadChallenges([](const std::vector<SGameChallenge>& list, const std::string& error) {
        if (!error.empty()) {
            g_pDebugConsole->Output("Error receiving challenges %s\n", error.c_str());
            return;
        }
        PostSocial([list]() {
            const int32_t map = DsMap_Create();
            DsMap_AddReal(map, "id", 1010);
            DsMap_AddReal(map, "numchallenges", double(list.size()));
            const bool newer = TeamIds();
            for (size_t i = 0; i < list.size(); ++i) {
                const SGameChallenge& c = list[i];
                const int n = int(i);
                AddIndexed(map, "Challenge%dplayerid", n, c.receivingPlayerID);
                AddIndexed(map, "Challenge%dissuerid", n, c.issuingPlayerID);
                if (newer) {
                    // Team and game ids appear only when the service has them, and each one only
                    // when it is non-empty.
                    if (!c.receivingTeamPlayerID.empty()) AddIndexed(map, "Challenge%dteamplayerid", n, c.receivingTeamPlayerID);
                    if (!c.issuingTeamPlayerID.empty()) AddIndexed(map, "Challenge%dissuerteamplayerid", n, c.issuingTeamPlayerID);
                    if (!c.receivingGamePlayerID.empty()) AddIndexed(map, "Challenge%dgameplayerid", n, c.receivingGamePlayerID);
                    if (!c.issuingGamePlayerID.empty()) AddIndexed(map, "Challenge%dissuergameplayerid", n, c.issuingGamePlayerID);
                }
                AddIndexed(map, "Challenge%dmessage", n, c.message);
                AddIndexed(map, "Challenge%dcompleteddate", n, c.completedDate);
                AddIndexed(map, "Challenge%dissueddate", n, c.issuedDate);
                AddIndexed(map, "Challenge%dstate", n, double(c.state));
                AddIndexed(map, "Challenge%dtype", n, double(c.type));
                AddIndexed(map, "Challenge%didentifier", n, c.identifier);
                AddIndexed(map, "Challenge%dscore", n, c.type == 1 ? double(c.score) : 0.0);
            }
            return map;
        });
    });
}

void IOS_LoadPic(const char* playerId) {
    if (!playerId) return;
    const std::string id = playerId;
    // A friend already loaded is used directly. Any other id is looked up first, and only the
    // first player returned is used.
    for (const SGamePlayer& f : s_gc.friends)
        if (f.playerID == id) return LoadPhotoOf(f);
    GameService_LoadPlayers({id}, [id](const std::vector<SGamePlayer>& players, const std::string& error) {
        if (!error.empty()) {
            g_pDebugConsole->Output("Error loading player info for identifier %s\n", id.c_str());
            return;
        }
        g_pDebugConsole->Output("loaded info for %d players\n", int(players.size()));
        if (!players.empty()) LoadPhotoOf(players.front());
    });
}

void IOS_SendChallenge(const char* playerId, const char* identifier, int32_t score, int32_t type, const char* message) {
    const SGameService* service = GameService_Get();
    // Works only after a check that set mayReport. Any type other than 1 is sent as 0, and null
    // texts become empty.
    if (!s_gc.mayReport || !service) return;
    service->IssueChallenge(playerId ? playerId : "", type == 1 ? 1 : 0, identifier ? identifier : "", score,
                            message ? message : "");
}

void IOS_PostChallengeEvent(int32_t kind, const SGameChallenge& challenge) {
    // kind becomes the event id of the map.
    PostSocial([kind, challenge]() { return ChallengeMap(kind, challenge); });
}

// ---- reports ------------------------------------------------------------------------------------

int32_t IOS_PostScore(int32_t kind, const char* leaderboard, int32_t score) {
    // Only kind 1 is reported. An extension that accepts sets the accepted state at once. When the
    // service may be used, its callback sets the final state and 1 is returned; otherwise the
    // state becomes failed and 0 is returned.
    if (kind == ACHIEVEMENT_SCORE) {
        UNativeValue args[2] = {};
        args[0].text = leaderboard ? leaderboard : "";
        args[1].i = score;
        // An extension that takes the score counts as its acceptance.
        if (NativeExtension_Send("PostScore:Score:", args) > 0) AchievementCache_SetState(ACH_ACCEPTED);
        if (s_gc.mayReport && GameService_Get()) {
            GameService_ReportScore(leaderboard ? leaderboard : "", score, [](const std::string& error) {
                AchievementCache_SetState(error.empty() ? ACH_ACCEPTED : ACH_FAILED);
            });
            return 1;
        }
    }
    AchievementCache_SetState(ACH_FAILED);
    return 0;
}

int32_t IOS_PostAchievement(int32_t kind, const char* identifier, float percent) {
    // Only percentage reports go to the service, and only after mayReport was set. Increments are
    // logged as unsupported and, like every other case, end in the failed state.
    if (kind == ACHIEVEMENT_PERCENT && s_gc.mayReport && GameService_Get()) {
        // The report is still sent without an authenticated player; only a log line marks it.
        if (!IOS_LocalPlayerAuthenticated()) g_pDebugConsole->Output("Non Authenticated local player\n");
        GameService_ReportAchievement(identifier ? identifier : "", percent, true, [](const std::string& error) {
            AchievementCache_SetState(error.empty() ? ACH_ACCEPTED : ACH_FAILED);
        });
        return 1;
    }
    if (kind == ACHIEVEMENT_INCREMENT) g_pDebugConsole->Output("Achievement incrementing not supported by this system\n");
    AchievementCache_SetState(ACH_FAILED);
    return 0;
}

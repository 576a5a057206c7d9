// The game-service operations of the platform group: sign-in, the service's
// screens, friends, leaderboard ranges, achievement progress, challenges and
// photos, and the report routines of the achievement queue. Results reach
// scripts as social events (Other 70) whose maps are built when the event is
// delivered. Every operation is offered first to the native extensions that
// answer its selector. Main thread.
#pragma once
#include <cstdint>

struct SGameChallenge;

// The service is there (installed, available, and the system new enough).
bool IOS_GameCenterAvailable();
// The signed-in local player's id, null when nobody is signed in. The text
// lives until the next call.
const char* IOS_LocalPlayerId();
bool IOS_LocalPlayerAuthenticated();

void IOS_AchievementLogin();
void IOS_AchievementLogout();
void IOS_GameCenterLogin();
// Sign-in has settled: reloads the report queue, sets the flags, posts 1002.
void IOS_CheckLocalPlayer();
void IOS_ShowAchievements();
void IOS_ShowLeaderboards();
void IOS_LoadFriends();
void IOS_LoadLeaderboard(const char* identifier, int32_t first, int32_t last, int32_t filter);
void IOS_LoadAchievementProgress();
void IOS_ResetAchievements();
void IOS_LoadChallenges();
void IOS_LoadPic(const char* playerId);
void IOS_SendChallenge(const char* playerId, const char* identifier, int32_t score, int32_t type, const char* message);
// The delegate's challenge handler: 1007 completed locally, 1008 completed by
// a remote player, 1009 received, 1011 launched.
void IOS_PostChallengeEvent(int32_t kind, const SGameChallenge& challenge);
// Report routines of the achievement queue: they answer 1 when a report was
// sent (its completion sets the queue's state), 0 after setting "failed".
int32_t IOS_PostScore(int32_t kind, const char* leaderboard, int32_t score);
int32_t IOS_PostAchievement(int32_t kind, const char* identifier, float percent);

// Module flags.
bool GameCenter_SignedIn();
bool GameCenter_MayReport();
int32_t GameCenter_SignInBits();
void GameCenter_ClearSignInBits();
// The three challenge banners: received locally, completed locally, completed remotely.
void GameCenter_SetChallengeBanners(bool received, bool completed, bool remoteCompleted);
bool GameCenter_ChallengeBanner(int32_t which);
// Everything back to the start (registration of a new run keeps the handler
// flag: the service's handler is given once per process).
void GameCenter_Reset();

// The shell's own game service: a local stand-in for the phone's service that
// answers every operation the runner asks of it (Platform/Platform_GameService.h)
// from its own state. A reported score enters its board (the player keeps the
// better of their entries by the board's order; ranks from 1), a reported
// achievement is kept at its highest percentage and loads back, a reset
// empties the achievements. No network service stands behind it: players,
// friends, photos and challenges are only those set up here. Its results
// settle on a later refresh (the frame driver calls LocalGameService_Refresh
// once per refresh), reports succeed unless a failure was injected, and its
// screens are logged. Tests set it up through the calls
// below; the runner command uses it as it starts: available, with a signed-in
// local player.
#pragma once
#include <string>
#include <vector>

#include "Platform/Platform_GameService.h"

const SGameService& LocalGameService();

// Everything back to the start (the state file forgotten, not removed): available, the player "L:1" ("Player")
// signing in without a screen, no friends, leaderboards, achievements,
// challenges or photos, results one refresh later, no injected failure, the
// older system (no team or game player ids), an empty log.
void LocalGameService_Reset();
void LocalGameService_SetAvailable(bool available);
// The local player; an empty id: the service has none.
void LocalGameService_SetPlayer(const SGamePlayer& player);
// The newer system: players carry team and game player ids.
void LocalGameService_SetNewerSystem(bool newer);
// How sign-in settles: through the sign-in screen or at once, signed in or not.
void LocalGameService_SetSignIn(bool showsScreen, bool accepts);
// The account leaves (or returns): the sign-in handler runs again.
void LocalGameService_SetSignedIn(bool signedIn);
// Results settle this many refreshes after the request (at least 1).
void LocalGameService_SetDelay(int refreshes);
// The next count reports fail with the error text.
void LocalGameService_FailReports(int count, const std::string& error);
// Players the service knows besides the local player and the friends.
void LocalGameService_SetPlayers(const std::vector<SGamePlayer>& players);
void LocalGameService_SetFriends(const std::vector<SGamePlayer>& friends);
// The scores of a leaderboard, best first; a range is cut from them.
void LocalGameService_SetLeaderboard(const std::string& identifier, const std::vector<SGameScore>& scores);
// The order of a board's scores: higher is better unless set lower. A board's
// order is part of its set-up on the service, not of a report: the shell sets
// the boards its configuration names (the game's fastest-time boards) lower
// as it starts.
void LocalGameService_SetBoardOrder(const std::string& identifier, bool lowerIsBetter);
void LocalGameService_SetAchievements(const std::vector<SGameAchievement>& achievements);
// Where the service keeps its state (boards, their orders, achievements),
// read at once and written after every change; "" keeps it in memory. The
// shell puts it in the save area, so it survives a restart.
void LocalGameService_SetStateFile(const std::string& path);
const std::string& LocalGameService_StateFile();
void LocalGameService_SetChallenges(const std::vector<SGameChallenge>& challenges);
void LocalGameService_SetPhoto(const std::string& playerID, const SGamePhoto& photo);
// A challenge event arrives (1007, 1008, 1009 or 1011) for the handler the
// runner installed at sign-in; the banner it would show is logged when the
// runner's banner flag for it is set.
void LocalGameService_ChallengeEvent(int32_t kind, const SGameChallenge& challenge);
// Settles the requests that are due (main thread).
void LocalGameService_Refresh();
// What the service did, one line each: "screen sign-in", "screen leaderboards",
// "screen achievements", "score <leaderboard> <value>", "achievement <id> <percent>",
// "challenge <player> <identifier>", "banner <kind>", "reset", "refused score ..."
// and "refused achievement ...".
const std::vector<std::string>& LocalGameService_Log();

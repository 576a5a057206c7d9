// The desktop leaderboard downloads answered by the game service the shell
// keeps locally. Off, the desktop board built-ins keep their fixed answers
// (-1, no reply); on, a download returns a request id at once and its reply
// arrives as an asynchronous Other 69 event whose map holds "id" and
// "entries", a JSON text {"entries": [{"name", "score", "rank"}, ...]} of the
// board's entries in rank order (an empty list when the board has none).
#pragma once
#include <cstdint>
#include <string>

void LocalBoards_SetEnabled(bool enabled);
bool LocalBoards_Enabled();
// The entries ranked first to last (from 1).
int32_t LocalBoards_Download(const std::string& board, int32_t first, int32_t last);
// The entries from `before` to `after` ranks around the local player's own
// (before negative); none when the player has no entry.
int32_t LocalBoards_DownloadAroundPlayer(const std::string& board, int32_t before, int32_t after);
// The local player's name, "" without one.
std::string LocalBoards_PlayerName();

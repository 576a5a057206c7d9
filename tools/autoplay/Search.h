// The stretch search the level play and the boss play share: the process
// forks one copy per way of playing the next stretch and waits while each
// plays it; a copy reports up a pipe how its stretch went.
//
// A line of copies: each waiting copy is the one above the copy it forked. A
// stretch kept is reported up the line, and the waiting copy ends once the
// line has kept `backtrack` stretches past its own; until then a line below
// that fails every way comes back to it and its next way is tried. After all
// ways failed the failure goes up while a copy above still waits, else the
// best way is played again and kept (forced).
#pragma once
#include <cstdint>
#include <functional>

#include <sys/types.h>

// This copy's end of the line: the pipe to the copy waiting above (-1 when
// none is left, so the line is committed) and whether its stretch is forced.
struct SSearchLink {
    int& pipe;
    bool& forced;
};

// Tells the waiting copy above: 'A' a stretch was kept `depth` stretches
// below it, 'B' every way below failed (back up and try another), 'R' this
// copy's stretch is rejected (with its score), 'D' the run is done. A copy
// above that has gone leaves nobody to tell: from then on the line is
// committed. A forced stretch, once kept, is never backed out of.
bool Search_Send(SSearchLink link, char kind, double score, int depth = 1);

// Forks a copy joined to this process by a pipe: in the copy it returns 0 and
// `end` is the pipe's write end; here it returns the copy's id and `end` is
// the read end. A system that refuses the pipe or the copy ends the process.
pid_t Search_Fork(int& end);

// A copy has only the thread that forked it, and the game's music streams
// on threads of its own once it plays: one caught holding its lock at the
// fork would leave the copy waiting on that lock for ever. So before this
// process forks, its streaming threads are held still (they see the request
// within a period of their loop); each copy that plays on lets them go again,
// as does this process when it plays on itself. Threads a copy inherited as
// mere records are no harm.
void Search_HoldStreams();
void Search_LetStreamsGo();

struct SSearchPlan {
    int ways = 1;               // ways tried before the best is forced
    int backtrack = 1;          // stretches a kept one may still be backed out of (1: never)
    int waitMs = 900000;        // how long a copy waits for the line below to answer
    // When the best of the first `ways` scored below `extraBelow`, this many
    // more ways are tried before the best is forced (none by default).
    int extraWays = 0;
    double extraBelow = -1e300;
    // A forced stretch may be backed out of too: the copy that forced it
    // waits while the line below keeps fewer than `backtrack` stretches, and
    // a line that fails every way comes back to force its next best way. The
    // line goes back up only where the best way scored below `backBelow`
    // (by default every forcing goes back up while a copy above waits).
    bool forcedBacktrack = false;
    double backBelow = 1e300;
    // How many of its ways a forced stretch forces, one after another, before
    // its failure goes up.
    int forcedTries = 1 << 30;
    // Ways on trial played at once, each by its own copy (1: one after
    // another). Only for plans whose ways on trial answer once and end ('R'
    // with their score, or 'D'): the answers are taken in the order of the
    // ways, so the search chooses as it would one way at a time.
    int parallel = 1;
    // How long such a batch waits for its answers (0: `waitMs`); a copy that
    // has not answered by then is ended and its way counts as failed.
    int trialWaitMs = 0;
    // Every way failed: the failure went up the line (`backingUp`), or the
    // best way is about to be forced (for a look at why).
    std::function<void(bool backingUp)> stuck;
    // In the copy that plays the way (after the link is set): its own state.
    std::function<void(int way, bool forced)> play;
    // In the waiting copy, once a way's line has answered.
    std::function<void(int way, bool kept, double score)> judged;
};

// Searches the stretch that starts now. Returns only in the copy that plays
// a way; the waiting copy ends inside it.
void Search_Stretch(SSearchLink link, const SSearchPlan& plan);

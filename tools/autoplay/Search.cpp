#include "Search.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

struct SMessage {
    char kind;  // see Search_Send
    double score;
    int depth;  // of a kept stretch: how far below the copy that reads it
};

}  // namespace

bool Search_Send(SSearchLink link, char kind, double score, int depth) {
    if (link.pipe < 0) return false;
    const SMessage m{kind, score, depth};
    if (write(link.pipe, &m, sizeof m) != sizeof m) {
        close(link.pipe);
        link.pipe = -1;
        return false;
    }
    if (kind == 'A' && link.forced) {
        // The copy above ends now: nothing can take a forced stretch back.
        close(link.pipe);
        link.pipe = -1;
    }
    return true;
}

pid_t Search_Fork(int& end) {
    int fds[2];
    if (::pipe(fds) != 0) _exit(3);
    const pid_t child = fork();
    if (child < 0) _exit(3);
    close(fds[child == 0 ? 0 : 1]);
    end = fds[child == 0 ? 1 : 0];
    return child;
}

void Search_Stretch(SSearchLink link, const SSearchPlan& plan) {
    // What the copies inherit must not be printed twice.
    fflush(stdout);
    double bestScore = -1e18;
    int bestWay = 0;
    for (int attempt = 0; attempt <= plan.ways; ++attempt) {
        const bool forced = attempt == plan.ways;
        if (forced && plan.backtrack > 1 && Search_Send(link, 'B', bestScore)) {
            if (plan.stuck) plan.stuck(true);
            _exit(0);
        }
        if (forced && plan.stuck) plan.stuck(false);
        const int way = forced ? bestWay : attempt;
        int below = -1;
        const pid_t child = Search_Fork(below);
        if (child == 0) {
            if (link.pipe >= 0) close(link.pipe);
            link.pipe = below;
            link.forced = forced;
            plan.play(way, forced);
            return;
        }
        // The line below: kept stretches pass up, until it fails or is far enough.
        double score = -1e17;
        bool kept = false;
        for (;;) {
            SMessage m{'R', -1e17, 0};
            pollfd wait{below, POLLIN, 0};
            const bool answered = poll(&wait, 1, plan.waitMs) > 0 && read(below, &m, sizeof m) == sizeof m;
            if (!answered) {
                kill(child, SIGKILL);
                m = SMessage{'R', kept ? score : -1e17, 0};
            }
            if (m.kind == 'D') {
                Search_Send(link, 'D', 0);
                _exit(0);
            }
            if (m.kind == 'A') {
                if (forced || m.depth >= plan.backtrack) _exit(0);  // the line goes on below
                kept = true;
                score = 2000 + m.depth;
                Search_Send(link, 'A', 0, m.depth + 1);
                continue;
            }
            score = m.kind == 'B' ? std::max(score, 2000 + m.score / 1000) : m.score;
            break;
        }
        close(below);
        waitpid(child, nullptr, 0);
        if (plan.judged) plan.judged(way, kept, score);
        if (score > bestScore) bestScore = score, bestWay = way;
    }
    _exit(0);
}

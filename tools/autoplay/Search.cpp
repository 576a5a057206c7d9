#include "Search.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Sound/Audio_Ogg.h"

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

void Search_HoldStreams() {
    char line[1024] = {};
    FILE* stat = fopen("/proc/self/stat", "r");
    if (!stat) return;
    const bool read = fgets(line, sizeof line, stat) != nullptr;
    fclose(stat);
    // The field after the command's closing parenthesis: the 18th is the thread count.
    const char* at = read ? strrchr(line, ')') : nullptr;
    int field = 2, threads = 1;
    for (; at && *at; ++at)
        if (*at == ' ' && ++field == 20) {
            threads = atoi(at + 1);
            break;
        }
    if (threads <= 1) return;
    g_OggSuspended = true;
    usleep(60000);
}

void Search_LetStreamsGo() { g_OggSuspended = false; }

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
    // With forced stretches that may be backed out of, nothing sent up from
    // here ends the copy above early.
    bool notForced = false;
    SSearchLink up = plan.forcedBacktrack ? SSearchLink{link.pipe, notForced} : link;
    double bestScore = -1e18;
    int bestWay = 0;
    int ways = plan.ways;
    std::vector<double> scores;
    std::vector<bool> failed;
    bool committed = false;  // no copy above is left to go back to
    int forcings = 0;        // ways forced here so far
    // A copy that plays a way, its answers going up the pipe `below`.
    auto playBelow = [&](int way, bool forced, int below) {
        if (link.pipe >= 0) close(link.pipe);
        link.pipe = below;
        link.forced = forced;
        plan.play(way, forced);
    };
    // A way's answer kept beside the others.
    auto judge = [&](int way, bool kept, double score) {
        if (plan.judged) plan.judged(way, kept, score);
        if (size_t(way) >= scores.size()) scores.resize(size_t(way) + 1, -1e18), failed.resize(size_t(way) + 1, true);
        scores[size_t(way)] = score;
        failed[size_t(way)] = false;
        if (score > bestScore) bestScore = score, bestWay = way;
    };
    for (int attempt = 0; attempt <= ways; ++attempt) {
        if (attempt == ways && ways == plan.ways && plan.extraWays > 0 && bestScore < plan.extraBelow) ways += plan.extraWays;
        const bool forced = attempt == ways;
        if (forced && plan.backtrack > 1 && bestScore < plan.backBelow && Search_Send(up, 'B', bestScore)) {
            if (plan.stuck) plan.stuck(true);
            _exit(0);
        }
        if (forced && plan.stuck) plan.stuck(false);
        if (!forced && plan.parallel > 1) {
            // A batch of ways on trial at once; their answers in way order.
            const int end = std::min(ways, attempt + plan.parallel);
            std::vector<pid_t> children;
            std::vector<int> pipes;
            for (int w = attempt; w < end; ++w) {
                int below = -1;
                const pid_t child = Search_Fork(below);
                if (child == 0) {
                    for (int other : pipes) close(other);
                    return playBelow(w, false, below);
                }
                children.push_back(child);
                pipes.push_back(below);
            }
            std::vector<SMessage> answers(children.size(), SMessage{'R', -1e17, 0});
            std::vector<bool> waiting(children.size(), true);
            for (size_t left = children.size(); left > 0;) {
                std::vector<pollfd> polls;
                std::vector<size_t> which;
                for (size_t c = 0; c < children.size(); ++c)
                    if (waiting[c]) polls.push_back(pollfd{pipes[c], POLLIN, 0}), which.push_back(c);
                if (poll(polls.data(), nfds_t(polls.size()), plan.trialWaitMs > 0 ? plan.trialWaitMs : plan.waitMs) <= 0) break;
                for (size_t k = 0; k < polls.size(); ++k) {
                    if (!polls[k].revents) continue;
                    const size_t c = which[k];
                    SMessage m{'R', -1e17, 0};
                    if (read(pipes[c], &m, sizeof m) != sizeof m) m = SMessage{'R', -1e17, 0};
                    waiting[c] = false;
                    --left;
                    answers[c] = m;
                }
            }
            for (size_t c = 0; c < children.size(); ++c) {
                if (waiting[c]) kill(children[c], SIGKILL);
                close(pipes[c]);
            }
            for (size_t c = 0; c < children.size(); ++c) {
                if (answers[c].kind == 'D') {
                    for (size_t k = 0; k < children.size(); ++k) kill(children[k], SIGKILL);
                    Search_Send(up, 'D', 0);
                    _exit(0);
                }
            }
            for (size_t c = 0; c < children.size(); ++c) waitpid(children[c], nullptr, 0);
            for (size_t c = 0; c < children.size(); ++c) {
                const SMessage& m = answers[c];
                judge(attempt + int(c), false, m.kind == 'B' ? std::max(-1e17, 2000 + m.score / 1000) : m.kind == 'R' ? m.score : -1e17);
            }
            attempt = end - 1;
            continue;
        }
        const int way = forced ? bestWay : attempt;
        int below = -1;
        const pid_t child = Search_Fork(below);
        if (child == 0) return playBelow(way, forced, below);
        if (forced && committed) {
            // Nobody above and nothing left to go back to: the line is the copy's own.
            close(below);
            _exit(0);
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
                Search_Send(up, 'D', 0);
                _exit(0);
            }
            if (m.kind == 'A') {
                if ((forced && (!plan.forcedBacktrack || committed)) || m.depth >= plan.backtrack) _exit(0);  // the line goes on below
                kept = true;
                score = 2000 + m.depth;
                Search_Send(up, 'A', 0, m.depth + 1);
                continue;
            }
            score = m.kind == 'B' ? std::max(score, 2000 + m.score / 1000) : m.score;
            break;
        }
        close(below);
        waitpid(child, nullptr, 0);
        if (forced && plan.forcedBacktrack && !committed) {
            // The forced way's line failed below: its next best way is forced,
            // and once none is left the failure goes further up.
            if (way < int(failed.size())) failed[size_t(way)] = true;
            int next = -1;
            if (++forcings < plan.forcedTries)
                for (size_t w = 0; w < scores.size(); ++w)
                    if (!failed[w] && (next < 0 || scores[w] > scores[size_t(next)])) next = int(w);
            if (next < 0) {
                if (Search_Send(up, 'B', bestScore)) _exit(0);
                // Nobody above: the best way is played for good.
                committed = true;
                for (size_t w = 0; w < scores.size(); ++w)
                    if (next < 0 || scores[w] > scores[size_t(next)]) next = int(w);
                if (next < 0) next = bestWay;
            }
            bestWay = next;
            --attempt;
            continue;
        }
        judge(way, kept, score);
    }
    _exit(0);
}

#include "Bot.h"
#include "Areas.h"
#include "Boss.h"
#include "GameState.h"
#include "Search.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Code/Code_Global.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Room/Room_Draw.h"
#include "Room/Room_Main.h"
#include "Run/Run_Iterator.h"
#include "Shell_Touch.h"
#include "Variable/Variable_Main.h"
#include "game_ids.h"

namespace {

// ---- the game's state ----------------------------------------------------------------------

using GameState::First;
using GameState::ForEach;
using GameState::Global;
using GameState::Own;
using GameState::OwnAt;

struct SBox {
    double l, t, r, b;
    bool still = false;  // a hazard that never moves: passed by a hair
};

// An instance's box as the game last computed it; a box waiting to be
// recomputed is not computed here (that would tell the collision index early),
// a small one round the position stands in for it.
SBox BoxOf(CInstance* i) {
    if (!(i->flags & INSTANCE_BBOX_DIRTY))
        return {double(i->bbox.left), double(i->bbox.top), double(i->bbox.right) + 1, double(i->bbox.bottom) + 1};
    return {double(i->x) - 8, double(i->y) - 8, double(i->x) + 8, double(i->y) + 8};
}

std::string RoomName() {
    const char* name = Room_GetName(Room_CurrentIndex);
    return name ? name : "";
}

struct SPlayer {
    bool present = false;
    double x = 0, y = 0, xsp = 0, ysp = 0;
    bool grounded = false;
    SBox box{};
};

SPlayer ReadPlayer() {
    SPlayer p;
    CInstance* i = First(game::object::objPlayer_n);
    if (!i) return p;
    p.present = true;
    p.x = Own(i, game::var::xx);
    p.y = Own(i, game::var::yy);
    p.xsp = Own(i, game::var::xsp);
    p.ysp = Own(i, game::var::ysp);
    p.grounded = Own(i, game::var::grounded) == 1;
    p.box = BoxOf(i);
    return p;
}

// ---- touches ---------------------------------------------------------------------------------

enum EFinger { kLeft, kRight, kJump, kTap, kFingers };
// The buttons' band in GUI coordinates (160 x 284): left, right, the jump zone,
// and a tap above the band (pause, or a menu's choice).
const float kFingerAt[kFingers][2] = {{20, 250}, {75, 250}, {130, 250}, {80, 60}};
constexpr int64_t kScriptFingerBase = int64_t(1) << 40;

// ---- the search ------------------------------------------------------------------------------

constexpr int64_t kStretch = 90;  // frames of a searched stretch

struct SBot {
    SBotOptions options;
    const SShell* shell = nullptr;
    bool held[kFingers] = {};
    bool want[kFingers] = {};
    float at[kFingers][2] = {};
    std::vector<std::string> lines;

    std::string room;
    int64_t roomStart = 0;
    int resultsSeen = 0;    // result screens left
    int64_t stopAt = -1;    // the frame the run ends
    bool surfaceDone = false;

    // The stretch this process plays, when it is a searched copy.
    int pipe = -1;
    bool forced = false;
    // The copy above may back out of a forced stretch too (see Search): a
    // forced stretch kept does not end it.
    bool forcedBacktrack = false;
    bool stretching = false;  // the stretch is under way, not yet judged
    int variant = 0;
    int64_t stretchStart = -1;
    double stretchHp = 0, stretchY = 0, stretchOxygen = 0, stretchSideDist = 1e9;
    double stretchPace = 16;  // the way down the stretch must make
    uint64_t random = 1;
    int searches = 0;
    // A probe: a copy playing on past a finished stretch with the plain way,
    // to see whether the stretch left the player in harm's way.
    int probe = -1;
    int64_t probeEnd = 0;
    double probeHp = 0;
    int stuckStretches = 0;
    double gunAtStretch = 0;
    int moduleTaken = 0;
    double gunType = 0;
    int shop = 0;  // 0 none yet, 1 bought, 2 left the shop after buying
    double currencyAtShop = 0;
    int shopAtStretch = 0;
    int64_t resultLogged = -1;  // the result screen whose offers were logged
    int64_t shopSince = -1;  // the frame the shop ahead was first seen
    int64_t sideStopped = 0; // frames since then spent in its stopped time
    int32_t shopLeft = -1;   // the id of a shop given up on

    // Menus: a finger tapped for two frames, then a wait before the next tap.
    int tapFinger = -1;
    int64_t tapUntil = 0, nextTap = 0;
    // The pause: 0 not yet, 1 under way, 2 done.
    int pause = 0;
    bool recordsSeen = false;

    // Play's memory between frames.
    int64_t jumpPressedAt = -100;
    double targetX = -1;
    double nudge = 0;
    int64_t nudgeUntil = 0;
};
SBot s_bot;

uint32_t NextRandom() {
    s_bot.random = s_bot.random * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(s_bot.random >> 33);
}

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
    if (!s_bot.options.verbose) return;
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}

// Feeds the fingers that changed as frame `frame`'s events, and notes them.
void Feed(int64_t frame) {
    for (int f = 0; f < kFingers; ++f) {
        if (s_bot.want[f] == s_bot.held[f]) continue;
        const float gx = kFingerAt[f][0], gy = kFingerAt[f][1];
        char line[96];
        snprintf(line, sizeof line, "%lld finger %d %g %g %s", static_cast<long long>(frame), f, double(gx), double(gy),
                 s_bot.want[f] ? "down" : "up");
        s_bot.lines.push_back(line);
        float px = 0, py = 0;
        Shell_GuiToPoints(*s_bot.shell, gx, gy, &px, &py);
        if (s_bot.want[f]) Touch_Began(kScriptFingerBase + f, px, py);
        else Touch_Ended(kScriptFingerBase + f);
        s_bot.held[f] = s_bot.want[f];
    }
}

void WriteScript() {
    std::ofstream out(s_bot.options.out + ".tmp");
    out << "# A whole run on the phone, written by tools/autoplay (seed " << s_bot.options.seed << "): one line a touch,\n"
        << "# fingers in GUI coordinates (160 x 284): 0 left, 1 right, 2 jump, 3 a tap above the buttons.\n";
    for (const std::string& l : s_bot.lines) out << l << "\n";
    out.close();
    std::rename((s_bot.options.out + ".tmp").c_str(), s_bot.options.out.c_str());
}

void Release() {
    for (bool& w : s_bot.want) w = false;
}

// ---- playing a level ------------------------------------------------------------------------------

struct SScene {
    std::vector<SBox> walls;    // solid and thin walls near the player
    std::vector<SBox> hazards;  // enemies, their shots, spikes
    std::vector<SBox> prey;     // enemies below that a fall onto stomps
};

// The enemies whose touch from above is a stomp (their contact is the usual
// stompable one); any other touch of them hurts.
bool Stompable(int32_t object) {
    using namespace game::object;
    static const int32_t kStompable[] = {
        enmAscend,  enmBat,     enmCrawlbot,   enmDodger,    enmDodgeshot,  enmEyefish,    enmFlamewisp, enmFrog,
        enmGateTurret, enmGroundTurtle, enmGuntle, enmJellofish, enmJellyAir, enmJumpySkull, enmLeapon, enmNbar,
        enmObake,   enmSTG1,    enmShooter,    enmSnake,     enmSpider,     enmSporeSpawn, enmSquid,     enmTurtle,
        enmWallCrawler, enmWallLurker, enmWanderSkull, enmWhiteJelly, enmXchaser, guntleBubble, neonBat, neonJelly,
        neonObake,  neonSkull,  neonSquid};
    return std::find(std::begin(kStompable), std::end(kStompable), object) != std::end(kStompable);
}

// The scene round the player; with `stomp`, stompable enemies below the
// player's feet count as prey, not harm.
SScene ReadScene(const SPlayer& p, bool stomp = false) {
    SScene s;
    const double top = p.y - 200, bottom = p.y + 500;
    auto near = [&](const SBox& b) { return b.b > top && b.t < bottom; };
    ForEach(game::object::sParentSolid, [&](CInstance* i) {
        const SBox b = BoxOf(i);
        if (near(b)) s.walls.push_back(b);
    });
    // Whatever hurts by touch: the enemies, their shots, spikes and coral.
    for (int32_t object : {game::object::subparentEnemy, game::object::objSpike_n, game::object::enmbul1,
                           game::object::enmBulRanged, game::object::bossLargeBullet, game::object::coralSpike,
                           game::object::Spore, game::object::bulletEnmBone, game::object::enemyBulletAni,
                           game::object::morphBomb, game::object::objDamageBox, game::object::aboveLaser,
                           game::object::laserEmitter, game::object::spikeTrap, game::object::bossTentacle}) {
        const bool still = object == game::object::coralSpike || object == game::object::objSpike_n ||
                           object == game::object::spikeTrap;
        ForEach(object, [&](CInstance* i) {
            SBox b = BoxOf(i);
            b.still = still;
            if (!near(b)) return;
            if (!still) {
                // Where it goes over the next frames: its box swept along its speed.
                const double vx = i->hspeed != 0 ? i->hspeed : Own(i, game::var::xsp);
                const double vy = i->vspeed != 0 ? i->vspeed : Own(i, game::var::ysp);
                constexpr double kAhead = 15;
                b.l += std::min(0.0, vx * kAhead), b.r += std::max(0.0, vx * kAhead);
                b.t += std::min(0.0, vy * kAhead), b.b += std::max(0.0, vy * kAhead);
            }
            if (stomp && b.t >= p.box.b - 2 && Stompable(i->objectIndex)) s.prey.push_back(b);
            else s.hazards.push_back(b);
        });
    }
    for (const SAreasBox& h : Areas_Hazards(top, bottom)) s.hazards.push_back({h.l, h.t, h.r, h.b, h.still});
    return s;
}

// How far the player's box falls straight down at x before a wall.
double FreeFall(const SScene& s, const SPlayer& p, double x, double limit) {
    const double half = (p.box.r - p.box.l) / 2;
    const double feet = p.box.b;
    double fall = limit;
    for (const SBox& w : s.walls)
        if (w.l < x + half && w.r > x - half && w.t >= feet - 2) fall = std::min(fall, w.t - feet);
    return std::max(fall, 0.0);
}

// The hazards' distance below x, limit when none.
double HazardBelow(const SScene& s, const SPlayer& p, double x, double widen, double limit) {
    const double half = (p.box.r - p.box.l) / 2;
    double d = limit;
    for (const SBox& h : s.hazards) {
        const double w = h.still ? 0 : widen;
        if (h.l - w < x + half && h.r + w > x - half && h.t >= p.box.b - 6) d = std::min(d, std::max(0.0, h.t - p.box.b));
    }
    return d;
}

// The reach of the player's band sideways before a wall: [left, right] of x.
void Reach(const SScene& s, const SPlayer& p, double* left, double* right) {
    const double half = (p.box.r - p.box.l) / 2;
    *left = -1e9;
    *right = 1e9;
    for (const SBox& w : s.walls) {
        if (!(w.t < p.box.b - 1 && w.b > p.box.t + 1)) continue;
        if (w.r <= p.x + 1) *left = std::max(*left, w.r + half);
        if (w.l >= p.x - 1) *right = std::min(*right, w.l - half);
    }
}

// The item of a shop to buy, 0 when the gems buy none: while hurt, what heals
// (the rice ball, the sushi, the energy drink), else the cheapest.
int Affordable(CInstance* shop) {
    const bool hurt = Global(game::var::playerHp) < Global(game::var::playerHpMax);
    int best = 0;
    double rank = 1e18;
    for (int k = 1; k <= 3; ++k) {
        const double p = OwnAt(shop, game::var::itemPrice, k);
        const double item = OwnAt(shop, game::var::saleUg, k * 32000);
        const bool heals = item == 100 || item == 102 || item == 104;
        // The dearer healing heals more.
        const double r = hurt && heals ? -1e9 - p : p;
        if (OwnAt(shop, game::var::saleUg, k * 32000 + 1) > 0 && p > 0 && p <= Global(game::var::currency) && r < rank)
            rank = r, best = k;
    }
    return best;
}

// A shop just below or beside with something the gems buy, while none was bought.
// Under water short of air, any shop will do: its side room stops time, and
// the keeper's touch gives air.
bool ShortOfAir() { return Global(game::var::gInWater) != 0 && Global(game::var::oxygen) < 50; }
bool Buying(CInstance* shop) { return s_bot.shop == 0 && Affordable(shop) > 0; }
CInstance* ShopAhead(const SPlayer& p) {
    if (s_bot.shop != 0 && !ShortOfAir()) return nullptr;
    CInstance* found = nullptr;
    ForEach(game::object::Shop, [&](CInstance* i) {
        const double dy = i->y - p.y;
        if (!found && i->id != s_bot.shopLeft && dy > -40 && dy < 320 && (Buying(i) || ShortOfAir())) found = i;
    });
    return found;
}

// A gun module in a side room just below or beside, while none was taken.
// Under water only with air to spare: the walk to its door costs air the
// way down needs.
CInstance* ModuleAhead(const SPlayer& p) {
    if (s_bot.moduleTaken || (Global(game::var::gInWater) != 0 && Global(game::var::oxygen) < 80)) return nullptr;
    CInstance* found = nullptr;
    ForEach(game::object::GunModule, [&](CInstance* i) {
        const double dy = i->y - p.y;
        if (!found && i->id != s_bot.shopLeft && (i->x < 160 || i->x > 320) && dy > -40 && dy < 320 &&
            Own(i, game::var::obtainable) != 0)
            found = i;
    });
    return found;
}

// Under water a thing that moves across the walk to the drop ahead (or
// across the drop's first pixels) is waited out where the player stands: the
// slow sink past it is no match for its stroke. Answers 0 to go on, 2 to
// stand, and -1 or 1 to step left or right away from one about to touch.
int HoldOff(const SScene& s, const SPlayer& p, double targetX) {
    const double half = (p.box.r - p.box.l) / 2;
    const double dir = targetX < p.x ? -1 : 1;
    // The drop: the first place toward the target where the floor falls away.
    double drop = targetX;
    for (double x = p.x; dir * (targetX - x) > 0; x += 2 * dir)
        if (FreeFall(s, p, x, 400) > 8) {
            drop = x;
            break;
        }
    const double l = std::min(p.box.l, drop - half) - 6, r = std::max(p.box.r, drop + half) + 6;
    const double t = p.box.t - 8, b = p.box.b + 28;
    int hold = 0;
    for (const SBox& h : s.hazards) {
        if (h.still || h.b <= t || h.t >= b || h.r <= l || h.l >= r) continue;
        if (hold == 0) hold = 2;
        if (h.l < p.box.r + 4 && h.r > p.box.l - 4 && h.t < p.box.b + 4 && h.b > p.box.t - 4)
            hold = (h.l + h.r) / 2 < p.x ? 1 : -1;
    }
    return hold;
}

// Whether a player whose feet come to rest at `feet` over x can get further
// down from there under water: walking the floor either way, hopping a step
// no higher than a jump there rises, and dropping off an edge. A pocket
// without such a way out holds the player until the air runs out.
bool WayOnFrom(const SScene& s, const SPlayer& p, double x, double feet) {
    constexpr double kHop = 14, kDeeper = 24;
    const double half = (p.box.r - p.box.l) / 2, height = p.box.b - p.box.t;
    auto clear = [&](double cx, double f) {
        for (const SBox& w : s.walls)
            if (w.l < cx + half - 0.5 && w.r > cx - half + 0.5 && w.t < f - 0.5 && w.b > f - height + 0.5) return false;
        return true;
    };
    auto floorUnder = [&](double cx, double f) {
        double top = 1e9;
        for (const SBox& w : s.walls)
            if (w.l < cx + half - 0.5 && w.r > cx - half + 0.5 && w.t >= f - 2) top = std::min(top, w.t);
        return top;
    };
    for (const double dir : {-1.0, 1.0}) {
        double cx = x, f = feet;
        for (int step = 0; step < 100; ++step) {
            const double nx = cx + 2 * dir;
            if (nx < 160 || nx > 320) break;
            double nf = f;
            if (!clear(nx, nf)) {
                bool over = false;
                for (double h = 2; h <= kHop && !over; h += 2)
                    if (clear(cx, f - h) && clear(nx, f - h)) nf = f - h, over = true;
                if (!over) break;
            }
            const double below = floorUnder(nx, nf);
            if (below - feet > kDeeper) return true;
            cx = nx, f = below;
        }
    }
    return false;
}

// A way down through the harm below, planned in rows of 8 pixels of fall: in
// each row the player can move sideways as far as the fall leaves time for.
// Answers the x to head for now, or -1 when nothing below needs a plan.
double PlanFall(const SScene& s, const SPlayer& p, double left, double right, double bias) {
    constexpr int kRows = 40, kRow = 8;
    const double half = (p.box.r - p.box.l) / 2, top = p.box.t - p.y, bottom = p.box.b - p.y;
    bool harm = false;
    for (const SBox& h : s.hazards)
        if (h.b > p.box.t && h.t < p.box.b + kRows * kRow && h.r > left - half && h.l < right + half) harm = true;
    if (!harm) return -1;
    const bool water = Global(game::var::gInWater) != 0;
    // Sideways per row: the top sideways speed over the frames a row's fall takes.
    // The fall is taken at its top speed (6 in water), so the sideways reach is never overrated.
    const double fall = water ? 6 : 8, sideways = water ? 2.3 : 2.5;
    const int step = std::max(1, int(sideways * kRow / fall));  // in columns of 1 pixel
    const int x0 = int(std::ceil(left)), columns = std::max(1, int(right - x0) + 1);
    auto blocked = [&](double x, double y, bool* wall) {
        const double l = x - half, r = x + half, t = y + top, b = y + bottom;
        for (const SBox& w : s.walls)
            if (w.l < r && w.r > l && w.t < b && w.b > t) {
                *wall = true;
                return true;
            }
        for (const SBox& h : s.hazards) {
            const double m = h.still ? 0 : 6;
            if (h.l - m < r && h.r + m > l && h.t - m < b && h.b + m > t) return true;
        }
        return false;
    };
    std::vector<int> from(size_t(kRows + 1) * columns, -2);  // -2 unreached, else the column above
    const int start = std::clamp(int(std::lround(p.x - x0)), 0, columns - 1);
    from[start] = -1;
    int bestRow = 0, bestColumn = start;
    double bestScore = -1e18;
    for (int row = 1; row <= kRows; ++row) {
        bool any = false;
        for (int c = 0; c < columns; ++c) {
            int parent = -2;
            for (int d = -step; d <= step && parent == -2; ++d) {
                const int q = c + d;
                if (q >= 0 && q < columns && from[size_t(row - 1) * columns + q] != -2) parent = q;
            }
            if (parent == -2) continue;
            bool wall = false;
            const double x = x0 + double(c);
            if (blocked(x, p.y + row * kRow, &wall)) {
                // Landing on a wall ends the fall safely there.
                if (wall) {
                    double score = (row - 1) * 1000.0 - std::fabs(x - (p.x + bias));
                    // Under water a landing in a pocket with no way on is a dead end.
                    if (water && score > bestScore && row > 2 && !WayOnFrom(s, p, x, p.box.b + (row - 1) * kRow)) score -= 8000;
                    if (score > bestScore) bestScore = score, bestRow = row - 1, bestColumn = parent == c ? c : parent;
                }
                continue;
            }
            from[size_t(row) * columns + c] = parent;
            any = true;
            const double score = row * 1000.0 - std::fabs(x - (p.x + bias));
            if (score > bestScore) bestScore = score, bestRow = row, bestColumn = c;
        }
        if (!any) break;
    }
    // Back up the chosen way to its second row: the heading now.
    int c = bestColumn;
    for (int row = bestRow; row > 2; --row) c = from[size_t(row) * columns + c];
    return x0 + double(c);
}

// One frame of play in a level: where to go, when to jump and fire.
void PlayLevel(int64_t frame, const SPlayer& p) {
    // Odd ways and the last two fall onto what they can stomp; the last two seek it.
    const int way = s_bot.variant;
    const SScene scene = ReadScene(p, way % 2 == 1 || way >= 6);
    const double charge = Global(game::var::stammo);
    double left = 0, right = 0;
    Reach(scene, p, &left, &right);
    // The main passage: the side rooms stop time and hold nothing the run needs.
    const double roomWidth = 480;
    // A side room is visited for a shop to buy in or a gun module to take.
    CInstance* shop = ShopAhead(p);
    CInstance* side = shop ? shop : ModuleAhead(p);
    if (!side) s_bot.shopSince = -1, s_bot.sideStopped = 0;
    else if (s_bot.shopSince < 0) s_bot.shopSince = frame, s_bot.sideStopped = 0;
    // In the side room time stands still and the air holds: a while there
    // is not counted against it.
    if (side && Global(game::var::pTimeStop) != 0 && s_bot.sideStopped < 400) ++s_bot.sideStopped;
    if (side && s_bot.options.verbose && (frame - s_bot.shopSince) % 60 == 0) {
        const std::string shot = s_bot.options.out + ".side." + std::to_string(frame) + ".png";
        Shell_SaveFramePng(shot.c_str(), Shell_FrameState().backbufferWidth, Shell_FrameState().backbufferHeight);
    }
    if (side && frame - s_bot.shopSince - s_bot.sideStopped > (Global(game::var::gInWater) != 0 ? 200 : 600)) {
        // A side room the way does not reach: left behind; the next one may do.
        s_bot.shopLeft = side->id;
        s_bot.shopSince = -1;
        side = shop = nullptr;
        Log("frame %lld gave up on a side room\n", static_cast<long long>(frame));
    }
    if (side && frame % 30 == 0)
        Log("frame %lld side room %s at %.0f,%.0f: player %.1f,%.1f grounded %d reach %.0f %.0f\n", static_cast<long long>(frame),
            shop ? "shop" : "module", double(side->x), double(side->y), p.x, p.y, int(p.grounded), left, right);
    // Where in the side room: the counter to buy, else the keeper for air.
    const bool buying = shop && Buying(shop);
    const double sideX = !side ? -1 : shop && !buying ? Own(shop, game::var::keeperx) : double(side->x);
    // A side room lies right of the shaft, or left of it when its chunk is mirrored.
    left = std::max(left, side && sideX < 160 ? sideX - 2 : 160.0 + 4);
    right = std::min(right, side && sideX > 320 ? sideX + 2 : roomWidth - 160 - 4);
    if (buying && p.grounded && std::fabs(p.x - shop->x) < 16) {
        // At the counter: stand still and speak to the keeper. The counter
        // stands on a step (an invisible wall) that stops a walk short of it:
        // a hop toward it lands on the step.
        Release();
        if (p.xsp == 0 && Global(game::var::interactable) != 0) {
            if (frame % 8 < 2) s_bot.want[kJump] = true;
        } else if (std::fabs(p.x - shop->x) >= 3) {
            s_bot.want[shop->x < p.x ? kLeft : kRight] = true;
            if (frame - s_bot.jumpPressedAt > 12 && !s_bot.held[kJump]) {
                s_bot.want[kJump] = true;
                s_bot.jumpPressedAt = frame;
            }
        }
        return;
    }
    if (shop && !buying && p.grounded && std::fabs(p.x - sideX) < 4) {
        // By the keeper: stand while the air fills, then on down.
        Release();
        if (Global(game::var::oxygen) >= 95) {
            s_bot.shopLeft = shop->id;
            Log("frame %lld filled the air at the shop\n", static_cast<long long>(frame));
        }
        return;
    }
    // The way's bias of this stretch: a side and how much the fall counts.
    // Each way of playing weighs the side, the hazards and the fall differently.
    const double bias = way == 0 || way >= 6 ? 0 : ((way % 2) ? -1 : 1) * (20 + 30 * (way / 2));
    const double caution = way == 0 || way >= 6 ? 1.0 : way <= 2 ? 0.5 : way <= 4 ? 0.2 : 1.5;
    // What chases from above or beside: the fall must not slow, and the way
    // leads away from it.
    bool chased = false;
    double chaserX = 0;
    for (const SBox& h : scene.hazards) {
        const double hx = (h.l + h.r) / 2;
        if (h.t < p.box.b - 6 && h.b > p.box.t - 48 && std::fabs(hx - p.x) < 40) chased = true, chaserX = hx;
    }
    // A goal below pulls the way: a crate to land on, or its module to take.
    // A side room pulls fully once the player is near its level; from above,
    // gently toward the shaft's side the room opens from (its door stands on
    // a ledge there), never into a jump against the shaft's wall.
    const bool atSide = side && side->y - p.y < 100;
    double goalX = atSide ? sideX : side ? (sideX > 320 ? 300.0 : 180.0) : -1;
    double goalWeight = side && !atSide ? 0.1 : 1.0;
    // Air sought while there is still some to spare pulls gently: harm on the
    // way to it weighs more, and a fall past harm is still planned.
    bool airGoal = false;
    if (goalX < 0 && Global(game::var::gInWater) != 0 && Global(game::var::oxygen) < 70) {
        // Short of air: the nearest air below or rising to meet the player (a
        // bubble, a pocket, a clam whose touch bursts it into bubbles), the
        // nearer the shorter the air.
        const double reach = Global(game::var::oxygen) < 45 ? 400 : 240;
        double nearest = 1e9;
        for (int32_t object : {game::object::airBubble, game::object::airPocket, game::object::airBubbleS, game::object::Clam})
            ForEach(object, [&](CInstance* i) {
                if (object == game::object::Clam && Own(i, game::var::active) == 0) return;
                const double dy = i->y - p.y;
                const double cost = std::fabs(dy) + 2 * std::fabs(i->x - p.x);
                if (dy > -24 && dy < reach && i->x > left - 8 && i->x < right + 8 && cost < nearest) nearest = cost, goalX = i->x;
            });
        if (goalX >= 0 && Global(game::var::oxygen) >= 30) {
            airGoal = true;
            goalWeight = std::clamp((70 - Global(game::var::oxygen)) / 50, 0.15, 1.0);
        }
    }
    // A clam's bubbles rise slowly from where it burst and are taken only
    // from their eleventh step: the player stays with them until they are.
    double bubbleDy = 1e9;
    if (Global(game::var::gInWater) != 0 && Global(game::var::oxygen) < 95 && !shop) {
        double nearest = 1e9;
        ForEach(game::object::airBubbleS, [&](CInstance* i) {
            const double dy = i->y - p.y, dx = i->x - p.x;
            const double cost = std::fabs(dy) + std::fabs(dx);
            // One under a floor is out of reach: waiting for it only spends air.
            const bool open = dy <= 8 || FreeFall(scene, p, i->x, 400) >= dy - 16;
            if (dy > -48 && dy < 80 && std::fabs(dx) < 64 && i->x > left - 8 && i->x < right + 8 && cost < nearest && open)
                nearest = cost, goalX = i->x, bubbleDy = dy;
        });
        if (goalX >= 0) goalWeight = 1.0, airGoal = false;
    }
    if (goalX < 0 && way >= 6) {
        double nearest = 1e9;
        for (const SBox& b : scene.prey) {
            const double dy = b.t - p.box.b, bx = (b.l + b.r) / 2;
            if (dy < 200 && bx > left - 8 && bx < right + 8 && dy < nearest) nearest = dy, goalX = bx;
        }
    }
    if (goalX < 0) {
        double nearest = 1e9;
        for (int32_t object : {game::object::Cat, game::object::GunModule, game::object::Crate}) {
            if (object != game::object::Cat && s_bot.moduleTaken) continue;
            ForEach(object, [&](CInstance* i) {
                if (object == game::object::Crate && Own(i, game::var::opened) != 0) return;
                const double dy = i->y - p.y;
                if (dy > -24 && dy < 240 && i->x > left - 8 && i->x < right + 8 && dy < nearest) nearest = dy, goalX = i->x;
            });
            if (goalX >= 0) break;
        }
    }
    const bool underWater = Global(game::var::gInWater) != 0;
    double best = -1e9, bestX = p.x;
    for (double x = std::ceil(left); x <= right; x += 2) {
        // A fall past a side room's level gains nothing: the room is the goal.
        const double fall = FreeFall(scene, p, x, side && !atSide ? std::max(8.0, side->y - p.y + 8) : 400);
        const double danger = HazardBelow(scene, p, x, 6, 200);
        double score = fall - 0.35 * std::fabs(x - p.x) + bias * (x - p.x) / 80;
        if (chased) score -= std::max(0.0, 40 - std::fabs(x - chaserX)) * 2;
        if (goalX >= 0) score += goalWeight * std::max(0.0, 600 - 20 * std::fabs(x - goalX));
        if (danger < 200) score -= caution * (200 - danger) * (charge > 0 && !p.grounded ? 0.3 : 1.0);
        // Under water a fall into a pocket with no way on is a dead end.
        if (score > best && underWater && fall >= 16 && fall < 400 && !WayOnFrom(scene, p, x, p.box.b + fall)) score -= 400;
        if (score > best) best = score, bestX = x;
    }
    if (!side && (p.x > roomWidth - 160 || p.x < 160)) {
        // In a side room with its errand done: back out to the shaft.
        bestX = p.x > 240 ? roomWidth - 160 - 20 : 180;
    }
    // Under water the player settles slowly onto a floor, and is not grounded
    // meanwhile: a plan from just above it only lands there again and holds
    // the player still on a floor it must walk off.
    const bool settling = Global(game::var::gInWater) != 0 && FreeFall(scene, p, p.x, 400) < 24;
    if (!p.grounded && (goalX < 0 || airGoal) && !settling) {
        // Falling past harm: the planned way wins over the plain choice.
        const double planned = PlanFall(scene, p, left, right, bias);
        if (planned >= 0) bestX = planned;
    }
    if (Global(game::var::area) >= 4) {
        // The later areas' drills close in along their columns: out of them first.
        const double escape = Areas_Escape(left, right);
        if (escape >= 0) bestX = escape;
    }
    if (way >= 8) {
        // The ways past the eighth wander: a random nudge of the heading, held
        // a while, finds what the weighed choices all miss.
        if (frame >= s_bot.nudgeUntil) {
            s_bot.nudge = double(int(NextRandom() % 97) - 48);
            s_bot.nudgeUntil = frame + 8 + int64_t(NextRandom() % 30);
        }
        bestX = std::clamp(bestX + s_bot.nudge, std::ceil(left), std::max(std::ceil(left), right));
    }
    s_bot.targetX = bestX;
    const double dx = bestX - p.x;
    bool goLeft = dx < -2, goRight = dx > 2;
    if (side && atSide && std::fabs(p.y - side->y) < 32 && std::fabs(sideX - p.x) > 4) {
        // At a side room's level its door is held for even where the band
        // round the player still meets the wall: a hop lifts it over the sill.
        goLeft = sideX < p.x;
        goRight = !goLeft;
    }
    // The even ways wait out what moves across the way to the drop.
    const int hold = underWater && p.grounded && way % 2 == 0 && (goLeft || goRight) && !side &&
                             Global(game::var::oxygen) > 25
                         ? HoldOff(scene, p, bestX)
                         : 0;
    if (hold != 0) {
        goLeft = hold == -1, goRight = hold == 1;
        // Both held stop the player dead where it stands.
        if (hold == 2 && p.xsp != 0) goLeft = goRight = true;
    } else if (underWater && way % 2 == 0 && !side) {
        // Under water the even ways steer to the pixel: a narrow drop beside
        // fixed harm is not overshot. Both held stop the player dead, so a
        // move that would carry it past the target is cut short.
        goLeft = dx < -0.6, goRight = dx > 0.6;
        const double v = p.xsp;
        if ((goLeft && v < 0 && -v >= -dx - 0.2) || (goRight && v > 0 && v >= dx - 0.2) || (!goLeft && !goRight && v != 0))
            goLeft = goRight = true;
    }
    s_bot.want[kLeft] = goLeft;
    s_bot.want[kRight] = goRight;

    bool jump = false;
    if (p.grounded) {
        // Blocked beside, or nowhere to fall: jump (and fire on the way down).
        // (Not toward a side room's ledge seen from above: a jump there only rises.)
        const bool blocked = ((goLeft && left > bestX - 1) || (goRight && right < bestX + 1)) && !(side && !atSide);
        const bool stuck = std::fabs(dx) <= 2 && FreeFall(scene, p, p.x, 400) < 1;
        const bool hazardNear = (way % 2 == 0 && HazardBelow(scene, p, p.x, 20, 40) < 40) || [&] {
            // Under water a still hazard overhead (coral) is left alone: a jump
            // only rises into it; the even ways leave one beside alone too, as
            // the slow rise and sink cannot carry the player over it.
            const bool water = Global(game::var::gInWater) != 0;
            for (const SBox& h : scene.hazards)
                if (std::fabs((h.l + h.r) / 2 - p.x) < 40 && h.b > p.box.t - 24 && h.t < p.box.b &&
                    !(water && h.still && (h.b <= p.box.t + 1 || way % 2 == 0)))
                    return true;
            return false;
        }();
        // Walking to a side room's door over the shaft's gap: a jump carries across.
        const double ahead = p.x + (goRight ? 10 : -10);
        const bool gapAhead = atSide && (goLeft || goRight) && std::fabs(p.y - side->y) < 24 &&
                              std::fabs(sideX - p.x) > 12 && FreeFall(scene, p, ahead, 400) > 12;
        jump = blocked || stuck || hazardNear || gapAhead || (s_bot.variant >= 3 && (NextRandom() % 40) == 0);
        // With a bubble at hand: stand while it comes, hop to one above.
        if (bubbleDy < 1e9 && std::fabs(dx) <= 12) jump = bubbleDy < -12 && !hazardNear;
        if (jump && frame - s_bot.jumpPressedAt < 6) jump = false;
        // Waiting something out: a jump only rises into its way.
        if (hold != 0) jump = false;
        // The later areas' orbits and sinkers: no jump up into their way.
        if (jump && Global(game::var::area) >= 4 && Areas_JumpUnsafe()) jump = false;
        // Standing at a counter or a sign the button speaks instead: walk off first.
        if (Global(game::var::interactable) != 0) jump = false;
        if (jump) s_bot.jumpPressedAt = frame;
        s_bot.want[kJump] = jump && !s_bot.held[kJump];
    } else {
        // In the air: fire at what is below, or to break the floor when stuck.
        // Where shots cannot hurt the fixed harm (the limbo's spikes line its
        // ledges), firing at it only slows the fall.
        SScene aimed = scene;
        if (Areas_FixedHarmUnshot()) std::erase_if(aimed.hazards, [](const SBox& h) { return h.still; });
        const double below = HazardBelow(aimed, p, p.x, 4, 140);
        const double floor = FreeFall(scene, p, p.x, 400);
        // Harm behind a floor takes no shot, the floor does: under water the
        // shots only lift the player, who hovers there firing into the floor.
        const bool shielded = below > floor + 2;
        // Dropping toward a side room's door, only what is close is shot.
        const bool toDoor = side && !atSide && !chased;
        // Under water every shot lifts the player and the air runs meanwhile:
        // the odd ways keep their charge for harm close below.
        const bool spare = Global(game::var::gInWater) != 0 && way % 2 == 1;
        bool fire = charge > 0 && below < (chased ? 60 : toDoor ? 40 : spare ? 48 : 140) && !shielded;
        if (charge > 0 && p.ysp > 0 && s_bot.variant % 3 == 2 && floor < 24 && !toDoor) fire = true;
        // A fresh jump keeps the button until it rises; then a release unlocks the gun.
        if (frame - s_bot.jumpPressedAt < 8 && p.ysp < 0) fire = s_bot.held[kJump];
        s_bot.want[kJump] = fire && !(s_bot.held[kJump] && frame - s_bot.jumpPressedAt < 2 && p.ysp >= 0);
    }
}

// ---- the search over stretches ------------------------------------------------------------------------

// Nothing that could hurt the player within reach of a pause.
bool Calm(const SPlayer& p) {
    const SScene scene = ReadScene(p);
    for (const SBox& h : scene.hazards)
        if (std::fabs((h.l + h.r) / 2 - p.x) < 100 && std::fabs((h.t + h.b) / 2 - p.y) < 100) return false;
    return true;
}

bool InLevel(const SPlayer& p) {
    return s_bot.room == "rmMain" && p.present && Global(game::var::death) == 0 && Global(game::var::isPaused) == 0 &&
           Global(game::var::noControl) == 0;
}

// Tells the waiting copy above: 'A' a stretch was kept `depth` stretches
// below it, 'B' every way below failed (back up and try another), 'R' this
// copy's stretch is rejected, 'D' the run is done. A copy above that has
// already gone leaves nobody to tell: from then on this line is committed.
bool Send(char kind, double score, int depth = 1) {
    bool endsAbove = s_bot.forced && !s_bot.forcedBacktrack;
    return Search_Send({s_bot.pipe, endsAbove}, kind, score, depth);
}

// This process becomes the waiting copy: each way is played by a child. A
// kept stretch is reported up the line, and this copy ends once the line has
// kept `backtrack` stretches past its own; until then a line below that fails
// every way comes back here and the next way is tried. After all ways failed
// the failure goes up when a copy above still waits, else the best way is
// played again and kept.
double AirPace(const SPlayer& p);
double LevelEnd();

void Search(int64_t frame, const SPlayer& p) {
    ++s_bot.searches;
    Search_HoldStreams();
    if (Global(game::var::gInWater) != 0)
        Log("frame %lld search at y %.0f of %.0f air %g hp %g pace %.0f\n", static_cast<long long>(frame), p.y, LevelEnd(),
            Global(game::var::oxygen), Global(game::var::playerHp), AirPace(p));
    SSearchPlan plan;
    plan.ways = s_bot.options.tries;
    plan.backtrack = s_bot.options.backtrack;
    // Under water a stretch that fell a little short of the air's pace, unhurt,
    // is kept rather than sending the search back: going back costs the
    // search far more than the few pixels it may find.
    if (Global(game::var::gInWater) != 0) plan.backBelow = 0.8 * AirPace(p) - 100;
    // Under water a forced stretch stays in the line: were the copy above it
    // to end, the copies further up would take the line for failed and try
    // their next ways while it went on alone, each forcing one more line
    // playing at once. A line failing below a forced stretch forces the next
    // best way there, then goes back up; the wait for a line far below is
    // long, for a line left behind by a wait ended early plays on alone too.
    if (Global(game::var::gInWater) != 0) {
        plan.forcedBacktrack = true;
        plan.forcedTries = 2;
        plan.waitMs = 7200000;
    }
    s_bot.forcedBacktrack = plan.forcedBacktrack;
    plan.stuck = [&](bool backingUp) {
        if (backingUp) {
            Log("frame %lld every way failed: backing up\n", static_cast<long long>(frame));
            return;
        }
        if (s_bot.options.verbose) {
            // Every way failed here: what the player faced.
            const std::string shot = s_bot.options.out + "." + std::to_string(frame) + ".png";
            Shell_SaveFramePng(shot.c_str(), Shell_FrameState().backbufferWidth, Shell_FrameState().backbufferHeight);
            const SScene scene = ReadScene(p);
            Log("stuck at frame %lld: player %.1f,%.1f box %.0f %.0f %.0f %.0f grounded %d charge %g oxygen %g\n",
                static_cast<long long>(frame), p.x, p.y, p.box.l, p.box.t, p.box.r, p.box.b, int(p.grounded),
                Global(game::var::stammo), Global(game::var::oxygen));
            double reachL = 0, reachR = 0;
            Reach(scene, p, &reachL, &reachR);
            Log("  target %.1f reach %.1f %.1f held %d%d%d fall here %.1f\n", s_bot.targetX, reachL, reachR,
                int(s_bot.held[kLeft]), int(s_bot.held[kRight]), int(s_bot.held[kJump]), FreeFall(scene, p, p.x, 400));
            Log("  speed %.2f %.2f noControl %g timeStop %g water %g\n", p.xsp, p.ysp, Global(game::var::noControl),
                Global(game::var::pTimeStop), Global(game::var::gInWater));
            // The shaft round the player in 8-pixel cells: # wall, X harm, P the player.
            for (double y = p.y - 48; y < p.y + 240; y += 8) {
                std::string row;
                for (double x = 160; x < 320; x += 8) {
                    auto in = [&](const SBox& b) { return b.l < x + 8 && b.r > x && b.t < y + 8 && b.b > y; };
                    char c = '.';
                    for (const SBox& w : scene.walls)
                        if (in(w)) c = '#';
                    for (const SBox& h : scene.hazards)
                        if (in(h)) c = 'X';
                    if (in(p.box)) c = 'P';
                    row += c;
                }
                Log("  |%s| %.0f\n", row.c_str(), y);
            }
            for (CInstanceIterator it(-3, nullptr, nullptr); CInstance* i = it.Current(); it.Next()) {
                const char* name = Object_GetName(i->objectIndex);
                if (i->IsActive() && std::fabs(i->x - p.x) < 96 && i->y - p.y < 160 && i->y - p.y > -48 && name[0] != 'o' &&
                    name[0] != 'f' && strncmp(name, "parent", 6) != 0 && strncmp(name, "airBubbleMicro", 14) != 0 &&
                    strncmp(name, "bullet", 6) != 0)
                    Log("  near %s %.0f %.0f\n", name, double(i->x), double(i->y));
            }
        }
    };
    plan.play = [&](int way, bool) {
        Search_LetStreamsGo();
        s_bot.stretching = true;
        s_bot.variant = way;
        s_bot.stretchStart = frame;
        s_bot.stretchHp = Global(game::var::playerHp);
        s_bot.stretchY = p.y;
        s_bot.stretchOxygen = Global(game::var::oxygen);
        s_bot.stretchPace = Global(game::var::gInWater) != 0 ? AirPace(p) : 16;
        s_bot.stretchSideDist = 1e9;
        if (CInstance* side = ShopAhead(p) ? ShopAhead(p) : ModuleAhead(p)) s_bot.stretchSideDist = std::fabs(side->x - p.x);
        s_bot.gunAtStretch = Global(game::var::pGunType);
        s_bot.shopAtStretch = s_bot.shop;
        s_bot.random = uint64_t(frame) * 2654435761u + uint64_t(way) * 97 + 1;
    };
    plan.judged = [&](int way, bool kept, double score) {
        Log("frame %lld way %d %s (%.1f)\n", static_cast<long long>(frame), way, kept ? "backed out of" : "rejected", score);
    };
    Search_Stretch({s_bot.pipe, s_bot.forced}, plan);
}

// Plays the plain way on for kProbe frames in a copy: false when the player
// is hurt there. Answers 1 when unhurt, 0 when hurt, and 2 in the probe itself.
constexpr int64_t kProbe = 40;
int Probe(int64_t frame) {
    fflush(stdout);
    int end = -1;
    Search_HoldStreams();
    const pid_t child = Search_Fork(end);
    Search_LetStreamsGo();
    if (child == 0) {
        if (s_bot.pipe >= 0) close(s_bot.pipe);
        s_bot.pipe = -1;
        s_bot.stretching = false;
        s_bot.probe = end;
        s_bot.probeEnd = frame + kProbe;
        s_bot.probeHp = Global(game::var::playerHp);
        s_bot.variant = 0;
        return 2;
    }
    char verdict = 'R';
    pollfd wait{end, POLLIN, 0};
    if (!(poll(&wait, 1, 300000) > 0 && read(end, &verdict, 1) == 1)) {
        kill(child, SIGKILL);
        verdict = 'R';
    }
    close(end);
    waitpid(child, nullptr, 0);
    return verdict == 'A' ? 1 : 0;
}

// The probe's end: hurt, dead, or its frames played.
void JudgeProbe(int64_t frame) {
    if (s_bot.probe < 0) return;
    const bool hurt = Global(game::var::playerHp) < s_bot.probeHp || Global(game::var::death) != 0;
    if (!hurt && frame < s_bot.probeEnd && s_bot.room == "rmMain") return;
    const char verdict = hurt ? 'R' : 'A';
    if (write(s_bot.probe, &verdict, 1) != 1) _exit(3);
    _exit(0);
}

// The level's end, as far as the builder's count of chunks tells it: the
// chunks left at the mean height of those built (the builder works lazily a
// little below the view), 0 when there is no builder.
double LevelEnd() {
    CInstance* builder = First(game::object::objBuilder);
    if (!builder) return 0;
    const double y = builder->y;
    if (Own(builder, game::var::endReached) != 0) return y;
    const double count = Own(builder, game::var::genCount), length = Own(builder, game::var::levelLength);
    const double built = Own(builder, game::var::pixelBuilt);
    if (count < 1 || length > 100) return 0;
    return y + (length + 1 - count) * built / count;
}

// The way down a stretch must make under water: the depth left to the
// level's end over the stretches the air left lasts (a tick of air every 13
// frames; each unopened clam ahead gives about 15, and a
// hit point to spare past the last one buys a drowning hit's 250 frames),
// never less than the old 40 and at most what a free fall makes.
double AirPace(const SPlayer& p) {
    const double endY = LevelEnd();
    if (endY <= 0 || !p.present) return 40;
    const double depth = std::max(0.0, endY - p.y);
    // The clams in view, and about one for each 1,000 pixels beyond.
    double clams = std::max(0.0, depth - 600) / 1000;
    ForEach(game::object::Clam, [&](CInstance* i) {
        if (Own(i, game::var::active) != 0 && i->y > p.y && i->y < endY) clams += 1;
    });
    const double air = Global(game::var::oxygen) + 15 * clams;
    const double frames = air * Global(game::var::oxygenDepRate) + 250 * std::max(0.0, Global(game::var::playerHp) - 1) + 1;
    return std::clamp(1.15 * depth / frames * double(kStretch), 40.0, 300.0);
}

// Judges this copy's stretch after frame `frame`; answers whether play goes on
// here (the stretch is kept or still running).
void JudgeStretch(int64_t frame, const SPlayer& p) {
    if (!s_bot.stretching) return;
    const double hp = Global(game::var::playerHp);
    const double progress = p.present ? p.y - s_bot.stretchY : 0;
    const double lost = s_bot.stretchHp - hp;
    const bool left = s_bot.room != "rmMain";
    // Under water a hit point to spare may buy the way past what cannot be
    // waited out: a stretch hurt but alive plays on to its end and is judged
    // by the way it made, less what the hit point is worth.
    const bool spared =
        Global(game::var::gInWater) != 0 && lost > 0 && lost < s_bot.stretchHp && Global(game::var::death) == 0;
    if (!s_bot.forced && !left && (lost > 0 || Global(game::var::death) != 0) && !spared) {
        Send('R', -1000 * lost + double(frame - s_bot.stretchStart));
        _exit(0);
    }
    if (s_bot.forced && s_bot.forcedBacktrack && Global(game::var::death) != 0) {
        // A forced way that kills the player fails like any other: the copy
        // above forces its next best way or goes back up.
        Send('R', -1e6);
        _exit(0);
    }
    if (left || frame - s_bot.stretchStart >= kStretch) {
        // Walking to a side room at its level makes no way down, yet is on the way.
        auto closer = [&](CInstance* i) {
            return i && i->y - p.y < 48 && std::fabs(i->x - p.x) < s_bot.stretchSideDist - 8;
        };
        const bool goal = Global(game::var::pGunType) != s_bot.gunAtStretch || Global(game::var::pTimeStop) != 0 ||
                          closer(ShopAhead(p)) || Global(game::var::oxygen) > s_bot.stretchOxygen + 5 ||
                          closer(ModuleAhead(p)) ||
                          s_bot.shop != s_bot.shopAtStretch;
        if (!s_bot.forced && !left) {
            // Under water the air sets a pace: a stretch must make way, the
            // more the less air is left for the depth to the level's end, and
            // air taken counts as the way it buys at that pace. A stretch short
            // of it is rejected with its worth, so that when every way falls
            // short the best of them is kept; one that leads into harm right
            // after ranks below every unhurt one.
            const double gained = std::max(0.0, Global(game::var::oxygen) - s_bot.stretchOxygen);
            const double worth = progress + gained * Global(game::var::oxygenDepRate) * s_bot.stretchPace / double(kStretch);
            if (lost > 0) {
                // The hit point's worth: a drowning hit's 250 frames of air at
                // the pace, and more, for every later hit is then the last.
                Send('R', worth - 200 - 250 * s_bot.stretchPace / double(kStretch));
                _exit(0);
            }
            const int unhurt = Probe(frame);
            if (unhurt == 2) return;
            if (unhurt == 0) {
                Send('R', worth - 600);
                _exit(0);
            }
            if (worth < s_bot.stretchPace && !goal) {
                Send('R', worth - 100);
                _exit(0);
            }
        }
        s_bot.stretching = false;
        if (s_bot.options.verbose) {
            // The line so far, for a look while the search goes on (it may
            // still be backed out of).
            const std::string out = s_bot.options.out;
            s_bot.options.out += ".kept";
            WriteScript();
            s_bot.options.out = out;
        }
        Send('A', 0);
    }
}

// ---- the scripted screens ----------------------------------------------------------------------------

// A tap of one finger (two frames down), at most one every 12 frames.
void Tap(int64_t frame, int finger) {
    if (frame < s_bot.nextTap) return;
    s_bot.tapFinger = finger;
    s_bot.tapUntil = frame + 3;
    s_bot.nextTap = frame + 12;
}
void HoldTaps(int64_t frame) {
    Release();
    if (s_bot.tapFinger >= 0 && frame < s_bot.tapUntil) s_bot.want[s_bot.tapFinger] = true;
}

// A menu's cursor moved to an item (right presses; the menus wrap), then chosen.
void Choose(int64_t frame, CInstance* menu, double item) {
    if (Own(menu, game::var::cursorAt) != item) Tap(frame, kRight);
    else Tap(frame, kJump);
}

// The pause: opened by a tap above the buttons, the records screen opened and
// left from it, then play resumed.
void DrivePause(int64_t frame) {
    CInstance* records = First(game::object::RecordMenu);
    CInstance* pauseMenu = First(game::object::objPauseMenu);
    if (records) {
        s_bot.recordsSeen = true;
        Choose(frame, records, Own(records, game::var::backItem));
    } else if (pauseMenu) {
        Choose(frame, pauseMenu, s_bot.recordsSeen ? 0 : 4);
    } else if (Global(game::var::isPaused) == 0) {
        if (s_bot.recordsSeen) {
            s_bot.pause = 2;
            Log("frame %lld paused, saw the records and resumed\n", static_cast<long long>(frame));
            Release();
            return;
        }
        Tap(frame, kTap);
    }
    HoldTaps(frame + 1);
}

// The cat at the pit's floor: it lets itself be picked up from behind by a
// player facing its way. A player ahead of it walks past it first.
void PickUpCat(CInstance* cat, const SPlayer& p) {
    Release();
    const double xdir = Own(cat, game::var::xdir) < 0 ? -1 : 1;
    const double facing = cat->imageXScale < 0 ? -1 : 1;
    const double behind = xdir * (cat->x - p.x);  // at least 4 when the player is behind it
    if (behind >= 4 && behind < 40) {
        // Behind it: walk on in the way it faces.
        s_bot.want[facing < 0 ? kLeft : kRight] = true;
    } else if (behind >= 40) {
        s_bot.want[xdir < 0 ? kLeft : kRight] = true;
    } else {
        // Ahead of or at it: past it, to come back from behind.
        s_bot.want[xdir < 0 ? kRight : kLeft] = true;
    }
}

// With the cat in arms the gun lifts the player: a jump, then the button held
// so the shots carry the player up out of the view, which ends the run.
void PlayEndingShots(int64_t frame, const SPlayer& p) {
    Release();
    if (Global(game::var::ending) >= 2) return;  // the shots go on by themselves
    if (p.grounded) {
        if (frame - s_bot.jumpPressedAt > 4) {
            s_bot.want[kJump] = true;
            s_bot.jumpPressedAt = frame;
        }
        return;
    }
    // A release after the jump unlocks the gun; then it fires while held.
    s_bot.want[kJump] = frame - s_bot.jumpPressedAt < 3 || frame - s_bot.jumpPressedAt > 4;
}

// A press of the jump button for two frames, every `every` frames.
void TapJump(int64_t sinceRoom, int64_t every) { s_bot.want[kJump] = sinceRoom % every < 2; }

void PlaySurface(int64_t sinceRoom) {
    // Wake, walk right to the well, hop onto its rim and drop in.
    Release();
    if (sinceRoom >= 150 && sinceRoom < 152) s_bot.want[kJump] = true;
    if (sinceRoom >= 200 && sinceRoom < 330) s_bot.want[kRight] = true;
    if (sinceRoom >= 290 && sinceRoom < 300) s_bot.want[kJump] = true;
}

}  // namespace

void Bot_Start(const SBotOptions& options, const SShell& shell) {
    s_bot = SBot{};
    s_bot.options = options;
    s_bot.shell = &shell;
    // A continued run: its lines stand first, and what they leave held stays held.
    s_bot.lines = options.continueLines;
    for (const std::string& line : options.continueLines) {
        long long frame = 0;
        int finger = -1;
        char state[8] = {};
        if (sscanf(line.c_str(), "%lld finger %d %*f %*f %7s", &frame, &finger, state) == 3 && finger >= 0 && finger < kFingers)
            s_bot.held[finger] = s_bot.want[finger] = std::string(state) == "down";
    }
}

void Bot_Frame(int64_t frame) {
    const std::string room = RoomName();
    if (room != s_bot.room) {
        if (s_bot.room == "rmResult") ++s_bot.resultsSeen;
        Log("frame %lld room %s (area %g level %g hp %g gems %g)\n", static_cast<long long>(frame), room.c_str(),
            Global(game::var::area), Global(game::var::level), Global(game::var::playerHp), Global(game::var::currency));
        s_bot.room = room;
        s_bot.roomStart = frame;
        if (room == "rmMain" && s_bot.shop != 0 && Global(game::var::playerHp) < Global(game::var::playerHpMax)) {
            // A new level while hurt: its shop may sell healing again.
            s_bot.shop = 0;
            s_bot.currencyAtShop = 0;
        }
        if (!s_bot.stretching && s_bot.probe < 0) {
            // The run so far, for a look while it goes on.
            const std::string out = s_bot.options.out;
            s_bot.options.out += ".partial";
            WriteScript();
            s_bot.options.out = out;
        }
        if (s_bot.options.results > 0 && s_bot.resultsSeen >= s_bot.options.results && s_bot.stopAt < 0)
            s_bot.stopAt = frame + 60;
        if (room == "rmMenu" && s_bot.surfaceDone && s_bot.stopAt < 0) s_bot.stopAt = frame + 60;
    }
    const SPlayer p = ReadPlayer();
    if (s_bot.gunType != Global(game::var::pGunType)) {
        if (s_bot.room == "rmMain" && frame - s_bot.roomStart > 5) {
            s_bot.moduleTaken = 1;
            Log("frame %lld took a gun module: gun %g\n", static_cast<long long>(frame), Global(game::var::pGunType));
        }
        s_bot.gunType = Global(game::var::pGunType);
    }
    JudgeProbe(frame);
    JudgeStretch(frame, p);
    if (frame >= s_bot.options.traceFrom && frame <= s_bot.options.traceTo && p.present) {
        printf("trace %d way %d frame %lld: %.1f,%.1f speed %.2f,%.2f grounded %d held %d%d%d target %.1f charge %g oxygen %g hp %g\n",
               int(getpid()), s_bot.variant, static_cast<long long>(frame), p.x, p.y, p.xsp, p.ysp, int(p.grounded),
               int(s_bot.held[kLeft]), int(s_bot.held[kRight]), int(s_bot.held[kJump]), s_bot.targetX, Global(game::var::stammo),
               Global(game::var::oxygen), Global(game::var::playerHp));
        // The enemies round the player, with the boxes the game gave them.
        ForEach(game::object::subparentEnemy, [&](CInstance* i) {
            if (std::fabs(i->x - p.x) > 64 || std::fabs(i->y - p.y) > 64) return;
            const SBox b = BoxOf(i);
            printf("  enemy %s at %.1f,%.1f box %.0f %.0f %.0f %.0f\n", Object_GetName(i->objectIndex), double(i->x), double(i->y),
                   b.l, b.t, b.r, b.b);
        });
        fflush(stdout);
    }
    if (frame % 600 == 0)
        Log("frame %lld at y %.0f hp %g searches %d\n", static_cast<long long>(frame), p.y, Global(game::var::playerHp),
            s_bot.searches);

    if (Areas_Practising()) {
        // An authoring practice of a later level: its start from the menu, as
        // a run arrives (the pause shown, a module taken), and its end.
        if (Areas_PracticeFrame(frame, room, (!s_bot.stretching || s_bot.forced) && s_bot.probe < 0)) {
            s_bot.surfaceDone = true, s_bot.pause = 2, s_bot.moduleTaken = 1;
            Release();
            Feed(frame + 1);
            return;
        }
        if (Areas_PracticeOver() && s_bot.stopAt < 0) s_bot.stopAt = frame;
    }
    if (frame < s_bot.options.continueFrom) {
        // The continued script plays these frames; what it did is noted.
        if (room == "rmPlayMenu") s_bot.surfaceDone = true;
        if (Global(game::var::isPaused) != 0) s_bot.pause = 2;
        return;
    }
    if (s_bot.stopAt >= 0 && frame >= s_bot.stopAt) {
        if (s_bot.probe >= 0) {
            const char verdict = 'A';
            if (write(s_bot.probe, &verdict, 1) != 1) _exit(3);
            _exit(0);
        }
        Send('D', 0);
        Release();
        Feed(frame + 1);
        WriteScript();
        Boss_Report();
        Areas_Report();
        fflush(stdout);
        _exit(0);
    }
    if (frame >= s_bot.options.maxFrames - 1) {
        // The frames are spent: the run ends here, the line so far with it.
        // Rejecting the stretch instead would send the search through every
        // other way and every way above, each ending at the same limit.
        if (s_bot.probe >= 0) {
            const char verdict = 'A';
            if (write(s_bot.probe, &verdict, 1) != 1) _exit(3);
            _exit(0);
        }
        Send('D', 0);
        if (s_bot.pipe >= 0) close(s_bot.pipe);
        s_bot.pipe = -1;
        Bot_Finish(0);
        fflush(stdout);
        fflush(stderr);
        _exit(0);
    }
    if (s_bot.options.practiceBoss > 0 && !s_bot.surfaceDone) {
        // The boss practice goes from the menu straight to the final level.
        if (room == "rmMenu" && frame >= 2) {
            Boss_StartPractice(s_bot.options.practiceBoss, s_bot.options.practiceHp, s_bot.options.practiceGun,
                               s_bot.options.practiceAmmo, s_bot.options.practiceShort);
            s_bot.surfaceDone = true;
        }
        Release();
        Feed(frame + 1);
        return;
    }
    if (!s_bot.stretching && s_bot.probe < 0 && Boss_Engaged(frame)) {
        // The boss and the ending have a plan of their own; the level's search
        // line above is committed first.
        if (s_bot.pipe >= 0) Send('D', 0);
        Boss_Frame(frame, s_bot.want, true, s_bot.options.verbose);
        Feed(frame + 1);
        return;
    }

    const int64_t since = frame - s_bot.roomStart;
    if (room == "rmMenu") {
        PlaySurface(since);
    } else if (room == "rmPlayMenu") {
        s_bot.surfaceDone = true;
        Release();
        if (since >= 60) TapJump(since, 40);
    } else if (room == "rmResult") {
        // The upgrade choice: what heals or shields first (the apple, whose
        // healing past the top fills heart pieces; youth or the candle; the
        // knife and fork), else the offer the cursor starts on.
        CInstance* result = First(game::object::Result);
        int wanted = -1;
        if (result && Own(result, game::var::showLevelUp) != 0 && Own(result, game::var::inputWait) == 0) {
            const bool hurt = Global(game::var::playerHp) < Global(game::var::playerHpMax);
            for (const int row : {13, hurt ? 6 : 7, hurt ? 7 : 6, 11}) {
                for (int k = 0; k <= int(Own(result, game::var::levelUgMax)) && wanted < 0; ++k)
                    if (row >= 0 && OwnAt(result, game::var::levelUg, k) == row) wanted = k;
                if (wanted >= 0) break;
            }
        }
        if (result && Own(result, game::var::showLevelUp) != 0 && Own(result, game::var::inputWait) == 0 &&
            s_bot.resultLogged != s_bot.roomStart) {
            s_bot.resultLogged = s_bot.roomStart;
            std::string offers;
            for (int k = 0; k <= int(Own(result, game::var::levelUgMax)); ++k)
                offers += " " + std::to_string(int(OwnAt(result, game::var::levelUg, k)));
            Log("frame %lld upgrades offered:%s; taking offer %d (hp %g of %g)\n", static_cast<long long>(frame), offers.c_str(),
                wanted, Global(game::var::playerHp), Global(game::var::playerHpMax));
        }
        if (wanted >= 0 && Own(result, game::var::cursorAt) != wanted) {
            Tap(frame, Own(result, game::var::cursorAt) > wanted ? kLeft : kRight);
            HoldTaps(frame + 1);
        } else if (wanted >= 0) {
            Tap(frame, kJump);
            HoldTaps(frame + 1);
        } else {
            Release();
            if (since >= 90) TapJump(since, 30);
        }
    } else if (CInstance* credits = First(game::object::Credit)) {
        // The credits: skipped by nine presses of the jump button.
        if (Own(credits, game::var::skipInput) < 9) Tap(frame, kJump);
        HoldTaps(frame + 1);
    } else if (First(game::object::EndMenu) || First(game::object::endingFadeOut)) {
        // The ending panel: confirmed once it has been shown a while.
        if (frame - s_bot.roomStart > 0 && frame % 60 < 2) Tap(frame, kJump);
        HoldTaps(frame + 1);
    } else if (CInstance* open = [] {
                   CInstance* found = nullptr;
                   ForEach(game::object::Shop, [&](CInstance* i) {
                       if (Own(i, game::var::active) != 0 && Own(i, game::var::menuState) == 1) found = i;
                   });
                   return found;
               }()) {
        // The shop's list: the cheapest item bought, then back out.
        if (s_bot.shop == 0 && Global(game::var::currency) < s_bot.currencyAtShop) {
            s_bot.shop = 1;
            Log("frame %lld bought in the shop: gems %g\n", static_cast<long long>(frame), Global(game::var::currency));
        }
        if (s_bot.shop == 0 && s_bot.currencyAtShop == 0) s_bot.currencyAtShop = Global(game::var::currency);
        const int item = s_bot.shop == 0 ? std::max(Affordable(open), 1) : 0;
        const double cursor = Own(open, game::var::cursorAt);
        if (cursor != item) Tap(frame, cursor > item ? kLeft : kRight);
        else Tap(frame, kJump);
        HoldTaps(frame + 1);
    } else if (s_bot.room == "rmMain" && p.present && Global(game::var::ending) >= 1) {
        PlayEndingShots(frame, p);
    } else if (CInstance* cat = First(game::object::Cat); cat && InLevel(p) && p.grounded && std::fabs(cat->y - p.y) < 24) {
        PickUpCat(cat, p);
    } else if (s_bot.pause == 1) {
        DrivePause(frame);
    } else if (InLevel(p) && !s_bot.stretching && s_bot.probe < 0 && s_bot.pause == 0 && Global(game::var::level) >= 2 &&
               Calm(p)) {
        s_bot.pause = 1;
        s_bot.nextTap = 0;
        DrivePause(frame);
    } else if (InLevel(p)) {
        // The ending's shaft is played straight: nothing there is searched.
        const bool ending = Global(game::var::bossDead) == 2 || First(game::object::Cat) != nullptr;
        if (!ending && !s_bot.stretching && s_bot.probe < 0) {
            Search(frame, p);  // returns in the child that plays the stretch
        }
        PlayLevel(frame, p);
    } else {
        Release();
    }
    Feed(frame + 1);
}

void Bot_Finish(int exitCode) {
    Boss_Report();
    fprintf(stderr, "autoplay: the game ended (code %d) in %s before the run was done\n", exitCode, s_bot.room.c_str());
    if (s_bot.pipe >= 0) {
        Send('R', -1e16);
        return;
    }
    Areas_Report("the frames ran out");
    const std::string out = s_bot.options.out;
    s_bot.options.out += ".partial";
    WriteScript();
    s_bot.options.out = out;
}

// A self-contained depth spawner: every 200 to 300 pixels the player falls
// past it (50 to 100 in the aquifer) a wave of enemies from a short list of
// the area comes just below the view and, where the area has it, above it.
#include "../scripts/EnemyCode.h"
#include "../scripts/ViewRect.h"

using namespace gc;
using namespace game;

void vnx_Object_objSpawner_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objSpawner_Create_0");
    Set(self, var::depthMeasure, 0);
    // The first wave waits until 500 pixels have been fallen past.
    Set(self, var::totalDepthCount, 500);
    Set(self, var::falldepthMem, 0);
    Set(self, var::fromAbove, 0);
    Set(self, var::spawnMin, 200);
    Set(self, var::spawnMax, 300);
    const double area = GV(var::area), level = GV(var::level);
    // The lambda fills enm from index 0 and puts a single object in enmAbove[0]. A repeated entry
    // weights the pick, as the two bats of area 1 do.
    auto list = [&](std::initializer_list<int32_t> objects, int32_t above) {
        int32_t k = 0;
        for (int32_t object : objects) SetAt(I(self, var::enm), k++, R(object));
        SetAt(I(self, var::enmAbove), 0, R(above));
    };
    if (Same(area, 1)) {
        list({object::enmWhiteJelly, object::enmBat, object::enmBat}, object::enmRedBall);
        // In area 1 enmMax is level - 1, capped at 2: level 1 gives 0 and level 4 gives 2.
        double most = level - 1;
        if (AtLeast(most, 2)) most = 2;
        Set(self, var::enmMax, most);
        Set(self, var::lowSpawn, level + 1);
        Set(self, var::aboveSpawn, level + 1);
    } else if (Same(area, 2)) {
        list({object::enmObake, object::enmObake, object::enmRedBall}, object::enmRedBall);
        double most = level;
        // In area 2 the level is clamped into 0..2, so level -1 gives 0 and level 3 gives 2.
        if (!Greater(most, 0)) most = 0;
        if (AtLeast(most, 2)) most = 2;
        Set(self, var::enmMax, most);
        // Waves from above start in area 2 only from level 2.
        if (AtLeast(level, 2)) Set(self, var::fromAbove, 1);
        Set(self, var::lowSpawn, level + 1);
        Set(self, var::aboveSpawn, level + 1);
    } else if (Same(area, 3)) {
        // This is the only eight-entry list, which matches the top index of 7 allowed by the clamp
        // below.
        list({object::enmEyefish, object::enmCrawler, object::guntleBubble, object::enmPoofer, object::enmWhiteJelly,
              object::enmRedBall, object::GunModule, object::enmDarksoulW},
             object::enmDodger);
        Set(self, var::enmMax, 3);
        if (AtLeast(level, 1)) Set(self, var::fromAbove, 1);
        // In area 3 each wave makes one attempt below the view, and waves come four times as
        // often, every 50 to 100 pixels.
        Set(self, var::lowSpawn, 1);
        Set(self, var::aboveSpawn, 0);
        Set(self, var::spawnMin, 50);
        Set(self, var::spawnMax, 100);
    } else {
        // Other areas have no lists: waves bring nothing.
        Set(self, var::lowSpawn, 0);
        // With lowSpawn and fromAbove both 0, both loops are skipped, so the unset enm arrays are
        // never read.
        Set(self, var::fromAbove, 0);
    }
}

void vnx_Object_objSpawner_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objSpawner_Step_0");
    // Nothing is counted until ply passes below the spawner's own y.
    if (!Greater(GV(var::ply), Y(self))) return;
    const double falldepth = GV(var::falldepth);
    // depthMeasure is how far falldepth moved since the previous step.
    Set(self, var::depthMeasure, falldepth - V(self, var::falldepthMem));
    const SValue builder = Call(self, other, func::instance_find, {R(object::objBuilder), R(0)});
    CInstance* b = Inst(builder);
    // Counting pauses while the player is dead or once an existing builder reports endReached.
    // With no builder, only death pauses it.
    if (!GT(var::death) && !(b && T(b, var::endReached)))
        Set(self, var::totalDepthCount, V(self, var::totalDepthCount) - V(self, var::depthMeasure));
    // The memory is updated even while counting is paused, so depth fallen during a pause is never
    // subtracted later.
    Set(self, var::falldepthMem, falldepth);
    if (Greater(V(self, var::totalDepthCount), 0)) return;
    // With 20 or more enemies alive, nothing spawns, yet the countdown below is still reset, so
    // that wave is skipped rather than delayed.
    if (Less(Real(Call(self, other, func::instance_number, {R(object::subparentEnemy)})), 20)) {
        const double viewY = ViewGet(self, other, kViewY), viewH = ViewGet(self, other, kViewHeight);
        // The k < 64 bound caps the attempts whatever lowSpawn holds.
        for (double k = 0; Less(k, V(self, var::lowSpawn)) && k < 64; ++k) {
            // x is 160 plus 16 times a value from 1 to 9; for example, 3 gives 208.
            Set(self, var::randxGrid, IRandomRange(self, 1, 9) * 16 + 160);
            // y lies one to five 16-pixel steps below the view's bottom edge, rounded up to a
            // whole pixel.
            Set(self, var::randyGrid, std::ceil(viewY + viewH + IRandomRange(self, 1, 5) * 16));
            const double x = V(self, var::randxGrid), y = V(self, var::randyGrid);
            // A spot inside a wall is skipped, not retried, so a wave can bring fewer enemies than
            // lowSpawn.
            if (Meets(self, x, y, object::parentWall)) continue;
            const double pick = IRandom(self, V(self, var::enmMax));
            // The list holds at most eight entries.
            const int32_t index = pick < 0 ? 0 : pick > 7 ? 7 : int32_t(pick);
            Create(self, x, y, int32_t(Real(At(I(self, var::enm), index))));
        }
        if (T(self, var::fromAbove)) {
            // The number of attempts above the view is itself random, drawn from aboveSpawn.
            const double times = IRandom(self, V(self, var::aboveSpawn));
            for (double k = 0; Less(k, times) && k < 64; ++k) {
                Set(self, var::randxGrid, IRandomRange(self, 1, 9) * 16 + 160);
                Set(self, var::randyGrid, std::ceil(viewY - IRandomRange(self, 1, 5) * 16));
                const double x = V(self, var::randxGrid), y = V(self, var::randyGrid);
                if (Truth(Call(self, other, func::position_meeting, {R(x), R(y), R(object::parentWall)}))) continue;
                // Every enemy from above is the single enmAbove[0] object.
                Create(self, x, y, int32_t(Real(At(I(self, var::enmAbove), 0))));
            }
        }
    }
    // The next wave waits a fresh random depth. Any overshoot below zero is discarded rather than
    // carried over.
    Set(self, var::totalDepthCount, IRandomRange(self, V(self, var::spawnMin), V(self, var::spawnMax)));
}

void vnx_Object_objSpawner_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objSpawner_Draw_0");
    Call(self, other, func::draw_set_colour, {R(16777215)});
}

// Set-up of a level's builder: defaults, the area's chunk sets and numbers,
// the area's fixed extras, the assembly state and the plan of side rooms.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrBuilderCreation) {
    Trace trace("vnx_Script_scrBuilderCreation");
    (void)other, (void)argc, (void)argv;
    result.SetReal(0);
    // scrBuilder lays extraColumn + 1 gap rows after each placed chunk; levelLength is the last
    // genCount before the end chunk.
    I(self, var::extraColumn)->SetReal(4);
    I(self, var::pixelBuilt)->SetReal(0);
    I(self, var::levelLength)->SetReal(15);
    I(self, var::chunkOrCrate)->SetReal(0);
    I(self, var::spawnerMade)->SetReal(0);

    trace.Line(7);
    const double area = Real(*G(var::area));
    const double level = Real(*G(var::level));
    const bool hard = Truth(*G(var::hardMode));
    // An area of 1 or below, including 0, uses the first area's sets; an area above 5 runs no set
    // script.
    if (area <= 1) {
        Run(vnx_Script_scrLevelPat1, self, other);
    } else if (area == 2) {
        Run(vnx_Script_scrLevelPat2, self, other);
        if (hard) LevelCreate(self, 0, 0, object::hardSpikeController);
    } else if (area == 3) {
        Run(vnx_Script_scrLevelPat4, self, other);
        if (level >= 2) LevelCreate(self, 160, 0, object::WaterLine);
    } else if (area == 4) {
        Run(hard ? vnx_Script_scrLevelPatLimboHard : vnx_Script_scrLevelPat3, self, other);
        if (level == 1) LevelCreate(self, 160, 640, object::WaterLineBottom);
    } else if (area == 5) {
        Run(vnx_Script_scrLevelPat6, self, other);
        // Area 5 plans no side rooms, except the extra one a member adds below.
        I(self, var::levelLength)->SetReal(1000);
        I(self, var::rightRoomAmt)->SetReal(0);
        I(self, var::rightRoomMade)->SetReal(0);
        I(self, var::leftRoomAmt)->SetReal(0);
    }

    // These run after the set scripts, so they override any value a set script gave; e.g.
    // leftRoomAmt is 0 in every area.
    trace.Line(30);
    G(var::newline)->SetString("\n");
    I(self, var::levelPixelLength)->SetReal(99999);
    I(self, var::buildFiller)->SetReal(-1);
    I(self, var::leftRoomAmt)->SetReal(0);
    // prvstr -1 matches no drawn index, so the first main chunk may be any in the set.
    I(self, var::prvstr)->SetReal(-1);
    I(self, var::randLevel)->SetReal(0);
    I(self, var::makeShop)->SetReal(0);
    I(self, var::reverseBuild)->SetReal(0);
    I(self, var::setPillar)->SetReal(1);
    I(self, var::endReached)->SetReal(0);

    trace.Line(41);
    SValue* amount = I(self, var::rightRoomAmt);
    const bool member = Truth(*G(var::pugMember));
    // A member gets one extra side room, planned at genCount 0 below; SideRooms makes it a shop.
    if (member) amount->SetReal(Real(*amount) + 1);
    const int32_t rooms = int32_t(Real(*amount));
    SValue* index = I(self, var::i);
    for (int32_t n = 1; n <= rooms; ++n) {
        index->SetReal(n);
        // Log slots of -1 match no drawn chunk index, so the first side room cannot count as a
        // repeat.
        SetAt(I(self, var::sideRoomLog), n, R(-1));
    }

    // Planned genCount of each side room: 3 to levelLength - 1, each at least
    // 3 from every earlier one; a room that cannot be placed after 101 draws
    // gets 9999, which no count reaches.
    trace.Line(50);
    SValue* plan = I(self, var::rightRoom);
    const double last = Real(*I(self, var::levelLength)) - 1;
    // Inclusive range: with the default levelLength of 15, counts 3 to 14.
    auto draw = [&] { return Real(Call(self, other, func::irandom_range, {R(3), R(last)})); };
    for (int32_t n = 1; n <= rooms; ++n) {
        index->SetReal(n);
        if (n == 1) {
            SetAt(plan, 1, R(draw()));
            // genCount 0 is the first chunk counted after the start chunk.
            if (member) SetAt(plan, 1, R(0));
            continue;
        }
        SValue* tries = I(self, var::wl);
        tries->SetReal(0);
        for (;;) {
            SValue* clash = I(self, var::sameNumNoGo);
            clash->SetReal(0);
            const double value = draw();
            SetAt(plan, n, R(value));
            for (int32_t earlier = 1; earlier < n; ++earlier) {
                I(self, var::chk)->SetReal(earlier);
                const double r = Real(At(plan, earlier));
                // Rejects any draw within 2 of an earlier room: with an earlier 7, draws of 5 to 9
                // retry.
                if (value == r || value == r - 1 || value == r + 1 || value == r - 2 || value == r + 2) clash->SetReal(1);
            }
            if (!Truth(*clash)) break;
            tries->SetReal(Real(*tries) + 1);
            if (Real(*tries) > 100) {
                SetAt(plan, n, R(9999));
                break;
            }
        }
    }
    return result;
}

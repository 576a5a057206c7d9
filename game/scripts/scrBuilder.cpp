// The assembly step: once a frame, while the shaft ends less than 128 pixels
// below the view, lays the next piece (lead-in row, start chunk, main or side
// room or shop or filler chunk, end chunk) through the chunk placer, then the
// gap rows. Every draw of the shared generator comes in a fixed order, cell
// by cell, so a seed gives one level.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

namespace {

constexpr const char* kLeadIn = "\n.........\n.........";

// Draws a chunk of an array into levelStr (randLevel := irandom(last index)).
// An array its set script never filled leaves no text: nothing is placed.
void DrawChunk(CInstance* self, int32_t array) {
    SValue* cells = I(self, array);
    if (cells->Kind() != VALUE_ARRAY) {
        I(self, var::levelStr)->SetUndefined();
        return;
    }
    SValue* pick = I(self, var::randLevel);
    pick->SetReal(Irandom(self, Real(At(cells, kLastChunkSlot))));
    *I(self, var::levelStr) = At(cells, pick->ToInt32());
}

// A main chunk, never the index placed last; a set of one chunk keeps it.
void DrawMain(CInstance* self) {
    SValue* cells = I(self, var::partMain);
    SValue* count = I(self, var::genCount);
    if (cells->Kind() != VALUE_ARRAY) {
        I(self, var::levelStr)->SetUndefined();
        count->SetReal(Real(*count) + 1);
        return;
    }
    SValue* pick = I(self, var::randLevel);
    SValue* previous = I(self, var::prvstr);
    const double last = Real(At(cells, kLastChunkSlot));
    do pick->SetReal(Irandom(self, last));
    while (Equal(*pick, *previous) && last > 0);
    *I(self, var::levelStr) = At(cells, pick->ToInt32());
    *previous = *pick;
    count->SetReal(Real(*count) + 1);
}

double Y(CInstance* self) { return Real(BuiltinGet(self, builtin::y)); }
void MoveDown(CInstance* self) { BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, R(Y(self) + 16)); }

// The row-end pillar at column c: a wall marked left or right of the middle.
void Pillar(CInstance* self, double column) {
    I(self, var::t)->SetReal(column);
    Run(vnx_Script_scrSetBuildx, self, self);
    if (!Truth(*I(self, var::setPillar))) return;
    const double x = Real(*I(self, var::buildx));
    CInstance* wall = LevelCreate(self, x, Y(self) + 16 * Real(*I(self, var::k)), object::objWall_n);
    if (!wall) return;
    const double half = Real(BuiltinGet(self, builtin::room_width)) / 2;
    I(wall, var::isPillar)->SetReal(wall->x > half ? 1 : -1);
}

void RunAreaLegend(CInstance* self) {
    const double area = Real(*G(var::area));
    if (area == 1) Run(vnx_Script_builderCavern, self, self);
    else if (area == 2) Run(vnx_Script_builderCatacomb, self, self);
    else if (area == 3) Run(vnx_Script_builderAquifer, self, self);
    else if (area == 4) Run(vnx_Script_builderLimbo, self, self);
    else if (area == 5) Run(vnx_Script_builderBoss, self, self);
}

// "@": gem and gun take turns from a random first one; low health and play
// style 1 favour the gun, and the override also moves the turn on.
void GemOrGun(CInstance* self, double x, double y) {
    SValue* turn = I(self, var::chunkOrCrate);
    if (Equal(*turn, R(0))) turn->SetReal(Choose(self, {R(object::gemChunk), R(object::GunModule)}));
    else if (Equal(*turn, R(object::GunModule))) turn->SetReal(object::gemChunk);
    else turn->SetReal(object::GunModule);
    if (Real(*G(var::playerHp)) <= 2 && !Equal(*turn, R(object::GunModule))) {
        if (Truth(R(Choose(self, {R(0), R(1), R(1), R(1), R(1), R(1)})))) turn->SetReal(object::GunModule);
    }
    if (Equal(*G(var::playStyle), R(1))) turn->SetReal(object::GunModule);
    LevelCreate(self, x, y, int32_t(Real(*turn)));
}

// "{" and "}": the side room's outer wall, above or below the room, at a fixed
// x on the room's side; its tile is fixed and it never re-tiles.
void OuterWall(CInstance* self, double y, bool upper) {
    const double width = Real(BuiltinGet(self, builtin::room_width));
    SValue* rightmost = I(self, var::sideroomRightmost);
    rightmost->SetReal(Real(*I(self, var::buildx)) < width / 2 ? -16 : width - 160 + 16);
    CInstance* wall = LevelCreate(self, Real(*rightmost), y, object::objWall_n);
    if (!wall) return;
    BuiltinSet(wall, builtin::mask_index, ARRAY_INDEX_NONE, R(upper ? sprite::mask11x3up : sprite::mask11x3down));
    I(wall, var::i)->SetReal(15);
    BuiltinSet(wall, builtin::image_index, ARRAY_INDEX_NONE, R(15));
    I(wall, var::checked)->SetReal(1);
}

CInstance* WallAt(CInstance* self, double x, double y, bool deactivate) {
    CInstance* wall = LevelCreate(self, x, y, object::objWall_n);
    if (wall && deactivate) I(wall, var::deactivate)->SetReal(1);
    return wall;
}

void BoxAt(CInstance* self, double x, double y) {
    CInstance* box = LevelCreate(self, x, y, object::objBox_n);
    if (box) Call(self, self, func::instance_deactivate_object, {R(box->id)});
}

// The common legend of one cell; the area legend has already run for it.
void CommonCell(CInstance* self, char c) {
    const double x = Real(*I(self, var::buildx));
    const double y = Y(self) + 16 * Real(*I(self, var::k));
    switch (c) {
        case '1': WallAt(self, x, y, true); break;
        case '2':
            if (Truth(R(Choose(self, {R(0), R(1)})))) WallAt(self, x, y, true);
            break;
        case '3':
            if (Truth(R(Choose(self, {R(0), R(1)})))) BoxAt(self, x, y);
            break;
        case '-': LevelCreate(self, x, y, object::objThinPlatform); break;
        case 'B': BoxAt(self, x, y); break;
        case 'W': LevelCreate(self, x, y, object::objWaterTop_n); break;
        case 'N': LevelCreate(self, x, y, object::npcTest); break;
        case '$': LevelCreate(self, x, y, object::Shop); break;
        case '\\': LevelCreate(self, x, y, object::shopSign); break;
        case 'v': LevelCreate(self, x, y, object::voidAmbience); break;
        case '@': GemOrGun(self, x, y); break;
        case '+': LevelCreate(self, x, y, object::GunModule); break;
        case 'O': LevelCreate(self, x, y, object::parentTimeField); break;
        case '?':
            if (Truth(R(Choose(self, {R(0), R(0), R(0), R(1)})))) LevelCreate(self, x, y, int32_t(Choose(self, {R(object::Crate)})));
            break;
        case '=': LevelCreate(self, x, y, object::objLineToResult); break;
        case '_': LevelCreate(self, x, y, object::sideCamLocker); break;
        case '|': LevelCreate(self, x, y, object::objWall_n); break;
        case '{': OuterWall(self, y, true); break;
        case '}': OuterWall(self, y, false); break;
        case '\n':
        case '\r': {
            if (Equal(*I(self, var::i), R(1))) {
                I(self, var::t)->SetReal(0);
                break;
            }
            Pillar(self, Real(*I(self, var::t)));
            Pillar(self, 0);
            MoveDown(self);
            break;
        }
        default: break;
    }
}

// Walks levelStr cell by cell: column, area legend, common legend.
void PlaceChunk(CInstance* self) {
    // A set its script never filled (an area without chunk sets) places nothing.
    if (I(self, var::levelStr)->Kind() != VALUE_STRING) return;
    SValue* index = I(self, var::i);
    SValue* column = I(self, var::t);
    const double length = Real(Call(self, self, func::string_length, {*I(self, var::levelStr)}));
    for (index->SetReal(1); Real(*index) <= length; index->SetReal(Real(*index) + 1)) {
        column->SetReal(Real(*column) + 1);
        Run(vnx_Script_scrSetBuildx, self, self);
        RunAreaLegend(self);
        CommonCell(self, CellChar(self));
    }
}

// The side rooms planned for this count; a hit makes a side room or a shop
// and moves the count on, and the loop still runs to its end.
void SideRooms(CInstance* self) {
    // A plan that is no array (the trailer room's creation code sets
    // rightRoom to -1) has no side rooms; indexing it would end the game.
    if (I(self, var::rightRoom)->Kind() != VALUE_ARRAY) return;
    const int32_t rooms = int32_t(Real(*I(self, var::rightRoomAmt)));
    SValue* index = I(self, var::i);
    SValue* count = I(self, var::genCount);
    for (int32_t n = 1; n <= rooms; ++n) {
        index->SetReal(n);
        if (!Equal(*count, At(I(self, var::rightRoom), n))) continue;
        SValue* made = I(self, var::rightRoomMade);
        made->SetReal(Real(*made) + 1);
        SValue* shop = I(self, var::makeShop);
        if (!Truth(*I(self, var::shopMade))) {
            const double style = Real(*G(var::playStyle));
            if (style == 1) shop->SetReal(Choose(self, {R(0), R(0), R(0), R(0), R(0), R(0), R(1)}));
            else if (style == 4) {
                if (Real(*made) >= Real(*I(self, var::rightRoomAmt))) shop->SetReal(1);
            } else shop->SetReal(Choose(self, {R(0), R(1)}));
            if (Truth(*G(var::pugMember))) shop->SetReal(1);
        }
        if (!Truth(*shop) && I(self, var::partRight)->Kind() != VALUE_ARRAY) {
            I(self, var::levelStr)->SetUndefined();
        } else if (Truth(*shop)) {
            DrawChunk(self, var::partShopR);
            SValue* shops = I(self, var::shopMade);
            shops->SetReal(Real(*shops) + 1);
        } else {
            // No side room twice while another is left: up to 61 draws.
            SValue* tries = I(self, var::wl);
            SValue* repeats = I(self, var::reShuffle);
            SValue* pick = I(self, var::randLevel);
            SValue* log = I(self, var::sideRoomLog);
            tries->SetReal(0);
            do {
                tries->SetReal(Real(*tries) + 1);
                repeats->SetReal(0);
                pick->SetReal(Irandom(self, Real(At(I(self, var::partRight), kLastChunkSlot))));
                for (int32_t r = 1; r <= rooms; ++r) {
                    I(self, var::rm)->SetReal(r);
                    if (Equal(At(log, r), *pick)) repeats->SetReal(Real(*repeats) + 1);
                }
            } while (Real(*repeats) != 0 && !(Real(*tries) > 60));
            SetAt(log, n, *pick);
            *I(self, var::levelStr) = At(I(self, var::partRight), pick->ToInt32());
        }
        count->SetReal(Real(*count) + 1);
    }
}

}  // namespace

GAME_SCRIPT(scrBuilder) {
    Trace trace("vnx_Script_scrBuilder");
    (void)other, (void)argc, (void)argv;
    result.SetReal(0);
    const double viewTop = Real(Run(vnx_Script___view_get, self, other, {R(1), R(0)}));
    const double viewHeight = Real(Run(vnx_Script___view_get, self, other, {R(3), R(0)}));
    if (!(Y(self) - (viewTop + viewHeight) < 128)) return result;
    if (Truth(*I(self, var::endReached))) return result;

    trace.Line(5);
    I(self, var::makeShop)->SetReal(0);
    I(self, var::levelStr)->SetString("none");
    SValue* built = I(self, var::pixelBuilt);
    built->SetReal(Y(self) - Real(BuiltinGet(self, builtin::ystart)));
    SValue* count = I(self, var::genCount);
    const double length = Real(*I(self, var::levelLength));
    if (Real(*built) >= Real(*I(self, var::levelPixelLength))) count->SetReal(length + 1);

    trace.Line(12);
    bool counted = false;
    if (Real(*count) > length) {
        DrawChunk(self, var::partEnd);
        I(self, var::endReached)->SetReal(1);
    } else if (Real(*count) < -1) {
        I(self, var::levelStr)->SetString(kLeadIn);
        count->SetReal(Real(*count) + 1);
    } else if (Equal(*count, R(-1))) {
        DrawChunk(self, var::partStart);
        count->SetReal(Real(*count) + 1);
    } else {
        counted = true;
        if (!Truth(*I(self, var::spawnerMade))) {
            LevelCreate(self, Real(BuiltinGet(self, builtin::x)) - 100, Y(self), object::Spawner);
            I(self, var::spawnerMade)->SetReal(1);
        }
        SideRooms(self);
    }

    trace.Line(40);
    const SValue& chosen = *I(self, var::levelStr);
    if (counted && chosen.Kind() == VALUE_STRING && chosen.pString && std::strcmp(chosen.pString->text ? chosen.pString->text : "", "none") == 0) {
        if (!Equal(*G(var::area), R(3))) {
            DrawMain(self);
        } else {
            SValue* filler = I(self, var::buildFiller);
            if (!Truth(*filler)) {
                DrawMain(self);
                filler->SetReal(1);
            } else {
                DrawChunk(self, var::partFiller);
                if (Truth(*G(var::hardMode))) {
                    filler->SetReal(Real(*filler) + 1);
                    if (Real(*filler) > 2) filler->SetReal(-1);
                } else filler->SetReal(-1);
            }
        }
    }

    trace.Line(60);
    I(self, var::k)->SetReal(0);
    I(self, var::t)->SetReal(0);
    SValue* mirror = I(self, var::reverseBuild);
    if (Truth(*I(self, var::makeShop))) mirror->SetReal(0);
    else mirror->SetReal(Choose(self, {R(0), R(1)}));
    if (Equal(*count, R(0)) && Equal(*G(var::area), R(5))) mirror->SetReal(0);

    trace.Line(66);
    PlaceChunk(self);

    trace.Line(69);
    if (Real(*count) > 0) {
        const int32_t rows = int32_t(Real(*I(self, var::extraColumn))) + 1;
        for (int32_t r = 0; r < rows; ++r) {
            Pillar(self, 0);
            Pillar(self, 10);
            MoveDown(self);
        }
    }
    return result;
}

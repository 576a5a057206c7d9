// The online leaderboards of a desktop build: eight views, the top eight and
// the entries around the player for each of the four boards, each downloaded
// from the game service when selected and drawn from its reply. Left and right
// change the view; back returns to the records screen.
#include <algorithm>

#include "MenuCode.h"
#include "../scripts/Leaderboards.h"

GAME_SCRIPT(scrDrawBorderTextRed);
GAME_SCRIPT(steamConvertDownloadedTime);

using namespace gc;
using namespace game;

namespace {

// Eleven rows are cleared and filled from a reply, but Draw shows only rows 0 to 7.
constexpr int32_t kRows = 11;  // rows 0 to 10 are kept, 0 to 7 drawn
// Views run from 0 to 7: two views for each of the four boards. Create also uses this as the wrap
// limit, boardNum.
constexpr double kLastView = 7;
// A view's board is kBoardNames[view / 2]: views 0–1 gems, 2–3 combo, 4–5 time, 6–7 timeHard.
constexpr const char* kBoardNames[4] = {kDesktopBoards.gems, kDesktopBoards.combo, kDesktopBoards.time, kDesktopBoards.timeHard};

// Rank "-" in row 0 is what Draw checks to show "..." until a reply fills the rows.
void ClearRows(CInstance* self) {
    for (int32_t row = 0; row < kRows; ++row) {
        SetAt(I(self, var::steam_name), row, menu::S("-"));
        SetAt(I(self, var::steam_score), row, R(0));
        SetAt(I(self, var::steam_rank), row, menu::S("-"));
    }
}

// The download of a view: even views the top eight, odd ones around the player.
SValue Request(CInstance* self, CInstance* other, double view) {
    // The view is clamped and truncated. For example, view 5 gives board index 2 (time); 5 is odd,
    // so it asks for ranks from 5 above to 2 below the user.
    const int32_t v = int32_t(std::clamp(view, 0.0, kLastView));
    const SValue board = menu::S(kBoardNames[v / 2]);
    // Even views ask for ranks 1 to 8 of the board.
    if (v % 2 == 0) return Call(self, other, func::steam_download_scores, {board, R(1), R(8)});
    return Call(self, other, func::steam_download_scores_around_user, {board, R(-5), R(2)});
}

// The records menu opens before this one is destroyed; the back sound plays last.
void BackToRecords(CInstance* self, CInstance* other) {
    menu::OpenAt(self, other, object::RecordMenu, 0);
    menu::Destroy(self, other);
    menu::BackSound(self, other);
}

// A data-structure id as the decoder hands it out: a number, not negative.
bool IsId(const SValue& v) { return v.Kind() == VALUE_REAL && v.ToReal() >= 0; }

}  // namespace

void vnx_Object_SteamLeaderboardMenu_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_SteamLeaderboardMenu_Create_0");
    // The first request is for view 0, matching showingBoard 0. score_get keeps the request's id,
    // and the reply event compares it.
    I(self, var::cursorAt)->SetReal(0);
    *I(self, var::score_get) = Request(self, other, 0);
    ClearRows(self);
    *I(self, var::steamName) = Call(self, other, func::steam_get_persona_name);
    I(self, var::showingBoard)->SetReal(0);
    I(self, var::boardNum)->SetReal(kLastView);
    I(self, var::boardUpdate)->SetReal(0);
    menu::Start(self);
    trace.Line(5);
    *I(self, var::txtGems) = menu::Text(self, other, "statGems");
    *I(self, var::txtCombo) = menu::Text(self, other, "statCombo");
    *I(self, var::txtTime) = menu::Text(self, other, "statFastestTime");
    // The one menu item is "back", so maxMenu is 0.
    SetAt(I(self, var::pauseMenu), 0, menu::Text(self, other, "menuBack"));
    I(self, var::maxMenu)->SetReal(0);
}

void vnx_Object_SteamLeaderboardMenu_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_SteamLeaderboardMenu_Step_1");
    menu::PopIn(self);
    SValue* view = I(self, var::showingBoard);
    // Right is applied before left in the same step. Pressing both leaves the view unchanged but
    // still triggers a reload and two move sounds.
    for (auto [flag, step] : {std::pair{var::dRightPressed, 1.0}, std::pair{var::dLeftPressed, -1.0}}) {
        if (!Truth(*G(flag))) continue;
        // The view can reach 8 or -1 here; the two checks below wrap it.
        view->SetReal(Real(*view) + step);
        I(self, var::boardUpdate)->SetReal(1);
        I(self, var::powan)->SetReal(0);
        I(self, var::powanx)->SetReal(1);
        menu::MoveSound(self, other);
    }
    // 8 wraps to 0, and -1 wraps to boardNum (7).
    if (Greater(Real(*view), Real(*I(self, var::boardNum)))) view->SetReal(0);
    if (Less(Real(*view), 0)) *view = *I(self, var::boardNum);
    trace.Line(6);
    // The rows are cleared so Draw shows "..." again. The new request id replaces the old one, so
    // a late reply to an earlier view is ignored.
    if (Truth(*I(self, var::boardUpdate))) {
        ClearRows(self);
        *I(self, var::score_get) = Request(self, other, Real(*view));
        I(self, var::boardUpdate)->SetReal(0);
    }
    trace.Line(7);
    // Up also leaves for the records screen, and it clears the global padCancel.
    if (Truth(*G(var::dUp))) {
        BackToRecords(self, other);
        G(var::padCancel)->SetReal(0);
    }
    if (menu::Cancelled(self)) BackToRecords(self, other);
    menu::CloseAtPauseEnd(self, other);
}

// The reply to a download: only the latest request's is used.
void vnx_Object_SteamLeaderboardMenu_Other_69(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_SteamLeaderboardMenu_Other_69");
    // async_load holds the id of the reply's map; anything else is ignored.
    const SValue reply = BuiltinGet(self, builtin::async_load);
    if (!IsId(reply)) return;
    const SValue id = Call(self, other, func::ds_map_find_value, {reply, menu::S("id")});
    // Only a reply whose id equals the latest request in score_get is used.
    if (!Equal(id, *I(self, var::score_get))) return;
    trace.Line(2);
    const SValue text = Call(self, other, func::ds_map_find_value, {reply, menu::S("entries")});
    // The entries arrive as JSON text and must be a string to decode.
    if (text.Kind() != VALUE_STRING) return;
    const SValue map = Call(self, other, func::json_decode, {text});
    if (!IsId(map)) return;
    // json_decode puts a top-level value that is not an object under "default". Such a reply is
    // dropped, and its map is freed.
    if (Truth(Call(self, other, func::ds_map_exists, {map, menu::S("default")}))) {
        Call(self, other, func::ds_map_destroy, {map});
        return;
    }
    trace.Line(4);
    const SValue list = Call(self, other, func::ds_map_find_value, {map, menu::S("entries")});
    if (IsId(list)) {
        // The size is clamped to 0..1e6, so a bad value cannot make a negative or huge loop.
        const int32_t size = int32_t(std::clamp(Real(Call(self, other, func::ds_list_size, {list})), 0.0, 1e6));
        for (int32_t k = 0; k < size; ++k) {
            const SValue entry = Call(self, other, func::ds_list_find_value, {list, R(k)});
            if (!IsId(entry)) continue;
            // Rows past the kept ones are never shown.
            if (k < kRows) {
                SetAt(I(self, var::steam_name), k, Call(self, other, func::ds_map_find_value, {entry, menu::S("name")}));
                SetAt(I(self, var::steam_score), k, Call(self, other, func::ds_map_find_value, {entry, menu::S("score")}));
                SetAt(I(self, var::steam_rank), k, Call(self, other, func::ds_map_find_value, {entry, menu::S("rank")}));
            }
            // Every entry map is destroyed, including ones beyond kRows. Then the list and the top
            // map are destroyed.
            Call(self, other, func::ds_map_destroy, {entry});
        }
        Call(self, other, func::ds_list_destroy, {list});
    }
    Call(self, other, func::ds_map_destroy, {map});
}

void vnx_Object_SteamLeaderboardMenu_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_SteamLeaderboardMenu_Draw_0");
    const menu::Panel p = menu::DrawPanel(self, other);
    const double vx = p.vx, vy = p.vy;
    menu::VAlign(self, other, 0);
    menu::HAlign(self, other, menu::kCentre);
    // The view is clamped as in Request. Both time boards share the fastest-time label, and views
    // 6–7 draw the title in red.
    const int32_t view = int32_t(std::clamp(Real(*I(self, var::showingBoard)), 0.0, kLastView));
    const int32_t labels[4] = {var::txtGems, var::txtCombo, var::txtTime, var::txtTime};
    SValue* title = I(self, var::boardTitle);
    *title = *I(self, labels[view / 2]);
    // Odd views are the around-player views, so "#" and the player's name are appended to the
    // title.
    if (view % 2 == 1) *title = menu::Join(self, other, {*title, menu::S("#"), *I(self, var::steamName)});

    trace.Line(5);
    Call(self, other, func::draw_sprite_ext,
         {R(sprite::sprSelectArrow), R(0), R(vx + 150), R(vy + 56), R(1), R(1), R(0), R(menu::kWhite), R(1)});
    // The same arrow sprite with x scale -1 points left, at the left edge.
    Call(self, other, func::draw_sprite_ext,
         {R(sprite::sprSelectArrow), R(0), R(vx + 10), R(vy + 56), R(-1), R(1), R(0), R(menu::kWhite), R(1)});
    if (view >= 6)
        Run(vnx_Script_scrDrawBorderTextRed, self, other, {R(vx + 80), R(vy + 48), *title});
    else
        menu::BorderText(self, other, vx + 80, vy + 48, *title);

    trace.Line(7);
    const double top = vy + 88;
    I(self, var::lbShowy)->SetReal(top);
    // While row 0's rank is still "-", no reply has arrived, so "..." is drawn instead of rows.
    if (Equal(menu::Str(self, other, gc::At(I(self, var::steam_rank), 0)), menu::S("-"))) {
        menu::HAlign(self, other, menu::kCentre);
        menu::BorderText(self, other, vx + 80, top + 16, menu::S("..."));
    } else {
        const SValue me = *I(self, var::steamName);
        // Rows are 18 pixels apart: for example, row 3 is at top + 54. The rank is at the left,
        // and the name and score are right-aligned at vx + 152.
        for (int32_t row = 0; row <= 7; ++row) {
            I(self, var::i)->SetReal(row);
            const double y = top + 18 * row;
            menu::HAlign(self, other, menu::kLeft);
            SValue* rank = I(self, var::slRank);
            *rank = gc::At(I(self, var::steam_rank), row);
            menu::BorderText(self, other, vx + 8, y, *rank);
            menu::HAlign(self, other, menu::kRight);
            SValue* name = I(self, var::slName);
            *name = gc::At(I(self, var::steam_name), row);
            // The player's own entry is drawn in red.
            if (Equal(*name, me))
                Run(vnx_Script_scrDrawBorderTextRed, self, other, {R(vx + 152), R(y), *name});
            else
                menu::BorderText(self, other, vx + 152, y, *name);
            SValue* score = I(self, var::slScore);
            *score = gc::At(I(self, var::steam_score), row);
            // Views 4 to 7 are the time boards, so their scores are converted to time text.
            if (view >= 4) *score = Run(vnx_Script_steamConvertDownloadedTime, self, other, {*score});
            menu::BorderText(self, other, vx + 152, y + 9, *score);
        }
    }
    trace.Line(10);
    menu::HAlign(self, other, menu::kLeft);
    // The menu's single item sits below the rows.
    menu::DrawItems(self, other, vx + 32, vy + 240);
}

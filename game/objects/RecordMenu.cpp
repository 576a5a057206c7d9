// The records screen of the pause: the furthest point reached, the most gems
// of a run, the longest combo and the fastest clears, with the leaderboards
// (the platform's own view on a phone, the online boards screen on a
// desktop) and back to the pause menu's statistics entry.
#include "MenuCode.h"
#include "../scripts/Leaderboards.h"

GAME_SCRIPT(stringAreaLevelRecord);
GAME_SCRIPT(stringGameTimeConvert);
GAME_SCRIPT(stringGameTimeConvertHard);

using namespace gc;
using namespace game;

namespace {

// Calls OpenAt for objPauseMenu with 4 (the statistics entry, as the file's header says) before
// destroying this menu, so the pause menu is requested while this instance still exists.
void BackToPause(CInstance* self, CInstance* other) {
    menu::OpenAt(self, other, object::objPauseMenu, 4);
    menu::Destroy(self, other);
}

// The stored records go to the platform's boards, then its board view opens;
// without the game service only the sign-in is asked for.
void PostRecords(CInstance* self, CInstance* other) {
    // Availability is checked twice. If the login call does not make the service available at
    // once, the function returns, and the player has to pick the item again to post.
    if (!Truth(Call(self, other, func::achievement_available))) Call(self, other, func::achievement_login);
    if (!Truth(Call(self, other, func::achievement_available))) return;
    menu::ConfirmSound(self, other);
    // An os_type of 4 picks the Android board ids; any other value picks the iOS ones.
    const Boards& boards = Equal(BuiltinGet(self, builtin::os_type), R(4)) ? kAndroidBoards : kIosBoards;
    // The ids are kept in instance variables because each post below passes them as SValues read
    // back from the instance.
    I(self, var::lbidGem)->SetString(boards.gems);
    I(self, var::lbidCombo)->SetString(boards.combo);
    I(self, var::lbidTime)->SetString(boards.time);
    I(self, var::lbidTimeHard)->SetString(boards.timeHard);
    Call(self, other, func::achievement_post_score, {*I(self, var::lbidGem), *G(var::recordMaxGemsSingleRun)});
    Call(self, other, func::achievement_post_score, {*I(self, var::lbidCombo), *G(var::recordMaxCombo)});
    // Both fastest times share timeDecimalSeconds, so each convert script must run just before its
    // own post. Only times that TimePostable accepts are sent.
    if (TimePostable(Real(*G(var::recordFastestGame)))) {
        Run(vnx_Script_stringGameTimeConvert, self, other);
        Call(self, other, func::achievement_post_score, {*I(self, var::lbidTime), *I(self, var::timeDecimalSeconds)});
    }
    if (TimePostable(Real(*G(var::recordFastestGameHard)))) {
        Run(vnx_Script_stringGameTimeConvertHard, self, other);
        Call(self, other, func::achievement_post_score, {*I(self, var::lbidTimeHard), *I(self, var::timeDecimalSeconds)});
    }
    // The board view opens even when neither time was posted.
    Call(self, other, func::achievement_show_leaderboards);
}

}  // namespace

void vnx_Object_RecordMenu_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_RecordMenu_Create_0");
    // The cursor starts on the leaderboard item, which is index 0.
    I(self, var::cursorAt)->SetReal(0);
    *I(self, var::reachedString) = Run(vnx_Script_stringAreaLevelRecord, self, other);
    *I(self, var::fastestTimeString) = Run(vnx_Script_stringGameTimeConvert, self, other);
    *I(self, var::fastestTimeStringHard) = Run(vnx_Script_stringGameTimeConvertHard, self, other);
    menu::Start(self);
    trace.Line(4);
    *I(self, var::txtStats) = menu::Text(self, other, "menuStats");
    *I(self, var::txtFurthest) = menu::Text(self, other, "statFurthest");
    *I(self, var::txtGems) = menu::Text(self, other, "statGems");
    *I(self, var::txtCombo) = menu::Text(self, other, "statCombo");
    *I(self, var::txtTime) = menu::Text(self, other, "statFastestTime");
    trace.Line(5);
    // The items are filled in order: leaderboard at 0, back at 1. maxMenu gets the last index (1),
    // not the count. Both item slots are first reset to -1.
    int32_t index = 0;
    I(self, var::leaderboardItem)->SetReal(-1);
    I(self, var::backItem)->SetReal(-1);
    SValue* items = I(self, var::pauseMenu);
    SetAt(items, index, menu::Text(self, other, "statLeaderboard"));
    I(self, var::leaderboardItem)->SetReal(index++);
    SetAt(items, index, menu::Text(self, other, "menuBack"));
    I(self, var::backItem)->SetReal(index);
    I(self, var::maxMenu)->SetReal(index);
}

void vnx_Object_RecordMenu_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_RecordMenu_Step_1");
    menu::PopIn(self);
    menu::MoveCursor(self, other);
    menu::Wrap(self);
    trace.Line(6);
    // When dUp is true, the item under the cursor acts. On the back item, BackSound plays after
    // this menu is gone; the cancel path below plays no sound here.
    if (Truth(*G(var::dUp))) {
        const SValue cursor = *I(self, var::cursorAt);
        if (Equal(cursor, *I(self, var::leaderboardItem))) {
            // Off PC the records go to the platform's boards and this menu stays open. On PC the
            // boards screen replaces it.
            if (!Truth(*G(var::isPC))) {
                PostRecords(self, other);
            } else {
                menu::Open(self, other, object::SteamLeaderboardMenu);
                menu::Destroy(self, other);
                menu::BackSound(self, other);
            }
        } else if (Equal(cursor, *I(self, var::backItem))) {
            BackToPause(self, other);
            menu::BackSound(self, other);
        }
        // padCancel is cleared after any dUp press, whichever item was chosen.
        G(var::padCancel)->SetReal(0);
    }
    if (menu::Cancelled(self)) BackToPause(self, other);
    menu::CloseAtPauseEnd(self, other);
}

void vnx_Object_RecordMenu_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_RecordMenu_Draw_0");
    const menu::Panel p = menu::DrawPanel(self, other);
    // wholePowan shifts every row vertically, so the whole panel slides as it pops in.
    const double pop = Real(*I(self, var::wholePowan));
    menu::DrawTitle(self, other, p.vx + 80, p.vy + 48 + pop, *I(self, var::txtStats));

    trace.Line(5);
    menu::HAlign(self, other, menu::kLeft);
    // The column origins are written to instance variables and then read back for each row.
    SValue* columnx = I(self, var::statsTextxLeft);
    SValue* columny = I(self, var::statsTextyTop);
    columnx->SetReal(p.vx + 12);
    columny->SetReal(p.vy + 72 + pop);
    const int32_t labels[] = {var::txtFurthest, var::txtGems, var::txtCombo, var::txtTime};
    // Four labels on 32-pixel rows, starting at vy+72: y offsets 72, 104, 136, 168.
    for (int k = 0; k < 4; ++k) menu::BorderText(self, other, Real(*columnx), Real(*columny) + 32 * k, *I(self, labels[k]));

    trace.Line(6);
    menu::HAlign(self, other, menu::kRight);
    columnx->SetReal(p.vx + 148);
    // Values are right-aligned at vx+148 and start 10 pixels below the labels. Five values fill
    // four label rows: the hard and normal fastest times sit 10 pixels apart, at +86 and +96, next
    // to the single fastest-time label.
    columny->SetReal(p.vy + 82 + pop);
    const double x = Real(*columnx), y = Real(*columny);
    menu::BorderText(self, other, x, y + 0, *I(self, var::reachedString));
    menu::BorderText(self, other, x, y + 32, *G(var::recordMaxGemsSingleRun));
    menu::BorderText(self, other, x, y + 64, *G(var::recordMaxCombo));
    menu::BorderText(self, other, x, y + 86, *I(self, var::fastestTimeStringHard));
    menu::BorderText(self, other, x, y + 96, *I(self, var::fastestTimeString));

    trace.Line(7);
    menu::DrawItems(self, other, p.vx + 16, p.vy + 200);
}

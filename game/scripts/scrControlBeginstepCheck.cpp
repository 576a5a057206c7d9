// The controller's game-wide bookkeeping at the start of every step: input,
// per-step sound records, health and fire-rate clamps, the gem streak and its
// gem-high boost, pending item effects with their notices and the
// knife-and-fork bonus.
#include "WithEach.h"

using namespace gc;
using namespace game;

// Declarations of the scripts this step calls through Run.
GAME_SCRIPT(scrControlInput);
GAME_SCRIPT(scrTouchButtonsBegin);
GAME_SCRIPT(scrControlInputMobile);
GAME_SCRIPT(channelDuckRegain);
GAME_SCRIPT(scrPlayerShootN);
GAME_SCRIPT(bStatUpdate);
GAME_SCRIPT(soundPlay);
GAME_SCRIPT(scrEffectSpawn);
GAME_SCRIPT(gainHp);
GAME_SCRIPT(scrRisingText);
GAME_SCRIPT(scrFxNol);

namespace {

// The upgrade table ug is read as one flat array where a cell's index is row * kRowStride +
// column; row 103, column 1 is 103 * 32000 + 1 = 3296001.
constexpr int32_t kUgColumn = 1;
constexpr int32_t kRowStride = 32000;

// Raises the gun's ammo by amount and copies the new total into stammo, which the HUD's charge
// text reads.
void AddAmmo(double amount) {
    SValue* ammo = G(var::ammo);
    ammo->SetReal(Real(*ammo) + amount);
    *G(var::stammo) = *ammo;
}

// One unit of an upgrade row's effect; the notice's type and amount.
void ApplyItem(CInstance* self, CInstance* other, int32_t row, double* type, double* amount) {
    // Rows 100 to 104 each give a fixed heal, ammo or both; any other row (the caller only passes
    // 105) first raises the HP maximum by one and then heals one. The notice type pairs with the
    // effect: 0 for ammo, 1 for health, 2 for both.
    switch (row) {
        case 100: Run(vnx_Script_gainHp, self, other, {R(1)}); *type = 1, *amount = 1; break;
        case 101: AddAmmo(1); *type = 0, *amount = 1; break;
        case 102: Run(vnx_Script_gainHp, self, other, {R(2)}); *type = 1, *amount = 2; break;
        case 103: AddAmmo(2); *type = 0, *amount = 2; break;
        case 104:
            Run(vnx_Script_gainHp, self, other, {R(1)});
            AddAmmo(1);
            *type = 2, *amount = 1;
            break;
        default: {
            SValue* maximum = G(var::playerHpMax);
            maximum->SetReal(Real(*maximum) + 1);
            Run(vnx_Script_gainHp, self, other, {R(1)});
            *type = 1, *amount = 1;
            break;
        }
    }
}

// Gem high and gun level always change together, and bStatUpdate runs after both are set so it
// sees the new level with the current gun type.
void SetGemLevel(CInstance* self, CInstance* other, double level) {
    G(var::gemHigh)->SetReal(level);
    G(var::pGunLevel)->SetReal(level);
    Run(vnx_Script_bStatUpdate, self, other, {*G(var::pGunType), *G(var::pGunLevel)});
}

}  // namespace

GAME_SCRIPT(scrControlBeginstepCheck) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrControlBeginstepCheck");
    result.SetReal(0);
    // Desktop reads keyboard and gamepad 0 in one script; elsewhere the touch buttons run first,
    // then the mobile merge, which reads the dTouch flags.
    if (Truth(*G(var::isPC))) {
        Run(vnx_Script_scrControlInput, self, other);
    } else {
        Run(vnx_Script_scrTouchButtonsBegin, self, other);
        Run(vnx_Script_scrControlInputMobile, self, other);
    }

    trace.Line(2);
    // Resets the per-step sound records: the count to 0 and the first played-sound slot to -1.
    G(var::soundMax)->SetReal(0);
    SetAt(G(var::soundPlayed), 0, R(-1));
    Run(vnx_Script_channelDuckRegain, self, other);
    // While ending is 2, every player instance whose shotDelay is 0 fires on its own each step.
    if (Equal(*G(var::ending), R(2)))
        WithEach(self, other, object::objPlayer_n, [](CInstance* player, CInstance* caller) {
            if (!Truth(*I(player, var::shotDelay))) Run(vnx_Script_scrPlayerShootN, player, caller);
        });
    // On Android, a system pause the game has not yet registered raises pauseInput.
    if (Truth(Call(self, other, func::os_is_paused)) && Truth(*G(var::isAndroid)) && !Truth(*G(var::isPaused)))
        G(var::pauseInput)->SetReal(1);

    trace.Line(5);
    // HP is clamped to its maximum, and ammoConRate is copied from pBulConRate whenever the two
    // differ.
    if (Greater(Real(*G(var::playerHp)), Real(*G(var::playerHpMax)))) *G(var::playerHp) = *G(var::playerHpMax);
    if (!Equal(*G(var::ammoConRate), *G(var::pBulConRate))) *G(var::ammoConRate) = *G(var::pBulConRate);
    SValue* timer = G(var::gemStreakTimer);
    // The streak timer counts down one per step except while time is stopped or the game is
    // paused; once it is 0 or below the streak is cleared and the timer pinned at 0, so it never
    // stays negative.
    if (!Truth(*G(var::pTimeStop)) && !Truth(*G(var::isPaused))) {
        if (Greater(Real(*timer), 0)) timer->SetReal(Real(*timer) - 1);
        if (!Greater(Real(*timer), 0)) {
            G(var::gemStreak)->SetReal(0);
            timer->SetReal(0);
        }
    }

    trace.Line(7);
    const SValue bgm = *G(var::bgm);
    // Music is restarted only in a ground room, when it is not already playing and audio group 1
    // is loaded; its gain is then set to 1 at once.
    if (Truth(Run(vnx_Script_groundRoom, self, other)) && !Truth(Call(self, other, func::audio_is_playing, {bgm})) &&
        Truth(Call(self, other, func::audio_group_is_loaded, {R(1)}))) {
        Run(vnx_Script_soundPlayOL, self, other, {bgm, R(100), R(1), R(1), SValue::String("music")});
        Call(self, other, func::audio_sound_gain, {bgm, R(1), R(0)});
    }

    trace.Line(8);
    // Below the threshold the boost falls to level 0, with its end sound unless the player is
    // dead; at or above it rises to level 1 with a sound and an effect at the player. Each branch
    // acts only when the level actually changes, so the sounds play once per transition.
    if (Less(Real(*G(var::gemStreak)), Real(*G(var::gemStreakThreshold)))) {
        if (!Equal(*G(var::pGunLevel), R(0))) {
            SetGemLevel(self, other, 0);
            if (!Truth(*G(var::death))) Run(vnx_Script_soundPlay, self, other, {R(sound::sfxGemBoostEnd), R(90), R(0), R(1)});
        }
    } else if (!Equal(*G(var::pGunLevel), R(1))) {
        SetGemLevel(self, other, 1);
        Run(vnx_Script_soundPlay, self, other, {R(sound::sfxGemBoostEnter), R(90), R(0), R(1)});
        Run(vnx_Script_scrEffectSpawn, self, other,
            {R(Real(*G(var::plx))), R(Real(*G(var::ply))), R(sprite::sprFxLevelUp), R(0.5), R(0), R(-50500)});
    }

    trace.Line(9);
    SValue* lowNotif = I(self, var::gemStreakLowNotif);
    const SValue lowSound = R(sound::sfxGemBoostLow);
    // Under 120 steps left on the timer the low-streak notice is raised; at 120 or more it is
    // lowered and its warning sound stopped. Separately, an empty timer stops that sound whatever
    // the notice says.
    if (Less(Real(*timer), 120)) {
        if (!Truth(*lowNotif)) lowNotif->SetReal(1);
    } else if (Truth(*lowNotif)) {
        lowNotif->SetReal(0);
        if (Truth(Call(self, other, func::audio_is_playing, {lowSound}))) Call(self, other, func::audio_stop_sound, {lowSound});
    }
    if (!Greater(Real(*timer), 0) && Truth(Call(self, other, func::audio_is_playing, {lowSound})))
        Call(self, other, func::audio_stop_sound, {lowSound});

    trace.Line(11);
    // Until the upgrade table is built there is nothing pending.
    SValue* ug = G(var::ug);
    // Each row applies at most one unit per step: a row holding 3 is used up over three steps, one
    // notice each.
    for (int32_t row = 100; row <= 105 && ug->Kind() == VALUE_ARRAY; ++row) {
        const int32_t cell = row * kRowStride + kUgColumn;
        const double pending = Real(At(ug, cell));
        if (!Greater(pending, 0)) continue;
        double type = 0, amount = 0;
        ApplyItem(self, other, row, &type, &amount);
        SetAt(ug, cell, R(Real(At(ug, cell)) - 1));
        SValue* myNotif = I(self, var::myNotif);
        *myNotif = Run(vnx_Script_instance_create, self, other, {R(Real(*G(var::plx))), R(Real(*G(var::ply))), R(object::itemNotif)});
        const SValue typeValue = R(type), amountValue = R(amount);
        // The notice's type and amount are written onto the new instance through the id held in
        // myNotif.
        Variable_SetInstanceValueForTarget(myNotif->ToInt32(), var::notifType, ARRAY_INDEX_NONE, &typeValue);
        Variable_SetInstanceValueForTarget(myNotif->ToInt32(), var::notifAmount, ARRAY_INDEX_NONE, &amountValue);
    }

    trace.Line(12);
    SValue* eaten = G(var::bodiesEaten);
    // With the knife-and-fork upgrade every 10 bodies eaten give one HP; 23 eaten heals now and
    // leaves 13, heals again next step and leaves 3.
    if (Truth(*G(var::pugKnifefork)) && !Less(Real(*eaten), 10)) {
        Run(vnx_Script_gainHp, self, other, {R(1)});
        eaten->SetReal(Real(*eaten) - 10);
        Run(vnx_Script_scrRisingText, self, other,
            {R(Real(*G(var::plx))), R(Real(*G(var::ply))), Run(vnx_Script_langString, self, other, {SValue::String("omnomText")})});
        Run(vnx_Script_scrFxNol, self, other, {R(sprite::sprFxGemGetM), R(0.8)});
    }
    return result;
}

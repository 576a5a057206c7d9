// The option screens of the four platform families: one control logic, one
// layout and one drawing, each screen with its own list of items. Every
// change takes effect and is written to the save file at once.
#pragma once
#include <initializer_list>
#include <vector>

#include "MenuCode.h"

// Declares the script that Act runs on the pause surface after the touch buttons are toggled.
GAME_SCRIPT(surfaceClear);

namespace option {

using namespace gc;
using namespace game;

// The rows a screen can offer. Key maps each one to its label text.
enum Item { kBack, kMusic, kButtons, kTimer, kLowSpec, kVolume, kDisplay, kLanguage };

// The order of items is the row order: item n is entry n of pauseMenu and cursor position n.
struct Screen {
    std::vector<Item> items;
    bool pc = false;       // the desktop screen: the confirm sound comes before the action
    bool android = false;  // Android: the Buttons item opens its own screen on tablets
};

// Gives the text key of each row's label. A value outside the enum falls through the switch to the
// Back label.
inline const char* Key(Item item) {
    switch (item) {
        case kBack: return "menuBack";
        case kMusic: return "menuBGM";
        case kButtons: return "menuButtons";
        case kTimer: return "menuTimer";
        case kLowSpec: return "menuLowSpec";
        case kVolume: return "menuVolume";
        case kDisplay: return "menuDisplay";
        case kLanguage: return "menuLanguage";
    }
    return "menuBack";
}

// A linear search, used by Create to fetch only the labels the screen needs.
inline bool Has(const Screen& screen, Item item) {
    for (Item i : screen.items)
        if (i == item) return true;
    return false;
}

// Always false on a screen without the android flag, so there Buttons stays a toggle even on a
// tablet.
inline bool ButtonsOpenTheirScreen(const Screen& screen) { return screen.android && Truth(*G(var::isAndroidTablet)); }

// "label: on" or "label: off" for a flag.
inline SValue FlagText(CInstance* self, CInstance* other, int32_t label, bool on) {
    // Reads the label and the on/off texts that Create stored, so Create must have filled them
    // first.
    return menu::Join(self, other, {*I(self, label), menu::S(": "), *I(self, on ? var::onText : var::offText)});
}

// The value texts of the items that show one, rebuilt from the globals.
inline void Rebuild(CInstance* self, CInstance* other, const Screen& screen) {
    // Overwrites entry n with its value text. Back, Display, Language and a Buttons row that opens
    // its own screen keep the plain label Create gave them.
    SValue* entries = I(self, var::pauseMenu);
    for (size_t n = 0; n < screen.items.size(); ++n) {
        const int32_t at = int32_t(n);
        switch (screen.items[n]) {
            // Music reads on while noBgm is false.
            case kMusic: SetAt(entries, at, FlagText(self, other, var::bgmText, !Truth(*G(var::noBgm)))); break;
            case kButtons:
                if (!ButtonsOpenTheirScreen(screen))
                    SetAt(entries, at, FlagText(self, other, var::buttonsText, Truth(*G(var::touchButtonShow))));
                break;
            case kTimer: SetAt(entries, at, FlagText(self, other, var::timerText, Truth(*G(var::showTimer)))); break;
            case kLowSpec: SetAt(entries, at, FlagText(self, other, var::lowSpecText, Truth(*G(var::lowSpec)))); break;
            case kVolume: {
                // The gain shows in tenths, rounded: a gain of 0.6 reads 6.
                const SValue tenths = Call(self, other, func::round, {R(Real(*G(var::masterGain)) * 10)});
                SetAt(entries, at, menu::Join(self, other, {*I(self, var::volumeText), menu::S(": "), tenths}));
                break;
            }
            default: break;
        }
    }
}

inline void Create(CInstance* self, CInstance* other, const Screen& screen) {
    // Prepares the menu before any entry is written; Rebuild below needs the on/off texts, so it
    // comes last.
    menu::Start(self);
    *I(self, var::pauseText) = menu::Text(self, other, "menuOption");
    SValue* entries = I(self, var::pauseMenu);
    for (size_t n = 0; n < screen.items.size(); ++n) SetAt(entries, int32_t(n), menu::Text(self, other, Key(screen.items[n])));
    *I(self, var::bgmText) = menu::Text(self, other, "menuBGM");
    if (Has(screen, kButtons)) *I(self, var::buttonsText) = menu::Text(self, other, "menuButtons");
    *I(self, var::timerText) = menu::Text(self, other, "menuTimer");
    if (Has(screen, kLowSpec)) *I(self, var::lowSpecText) = menu::Text(self, other, "menuLowSpec");
    if (Has(screen, kVolume)) *I(self, var::volumeText) = menu::Text(self, other, "menuVolume");
    *I(self, var::onText) = menu::Text(self, other, "menuOn");
    *I(self, var::offText) = menu::Text(self, other, "menuOff");
    Rebuild(self, other, screen);
    // The last row index: a six-item screen gives 5.
    I(self, var::maxMenu)->SetReal(double(screen.items.size()) - 1);
}

// Writes the flipped value back into the global itself.
inline void Toggle(int32_t flag) { G(flag)->SetReal(Toggled(*G(flag))); }

// Music off stops it; music on starts the area's music held paused, so that it
// sounds when the game resumes (in the last area only once its fight began).
inline void ToggleMusic(CInstance* self, CInstance* other) {
    Toggle(var::noBgm);
    const SValue bgm = *G(var::bgm);
    // The flag is already flipped here, so 1 means music was just switched off.
    if (Equal(*G(var::noBgm), R(1))) {
        Call(self, other, func::audio_stop_sound, {bgm});
    } else if (!Equal(*G(var::area), R(5)) || Truth(*G(var::fightStarted))) {
        Call(self, other, func::audio_play_sound, {bgm, R(100), R(1)});
        Call(self, other, func::audio_pause_sound, {bgm});
    }
    // Music is saved under the stats section; the other options go under option.
    menu::SaveReal(self, other, "stats", "nobgm", *G(var::noBgm));
}

// The pause menu is opened (with 5 passed to OpenAt) before this screen removes itself.
inline void Back(CInstance* self, CInstance* other) {
    menu::OpenAt(self, other, object::objPauseMenu, 5);
    menu::Destroy(self, other);
}

inline void OpenScreen(CInstance* self, CInstance* other, int32_t object) {
    menu::Open(self, other, object);
    menu::Destroy(self, other);
}

inline void Act(CInstance* self, CInstance* other, const Screen& screen, Item item) {
    switch (item) {
        case kBack: Back(self, other); break;
        case kMusic: ToggleMusic(self, other); break;
        case kButtons:
            if (ButtonsOpenTheirScreen(screen)) {
                OpenScreen(self, other, object::ButtonMenu);
                break;
            }
            Toggle(var::touchButtonShow);
            // Runs surfaceClear on the pause surface right after the toggle, before the flag is
            // saved.
            Run(vnx_Script_surfaceClear, self, other, {*G(var::surfacePause)});
            menu::SaveReal(self, other, "option", "touchShow", *G(var::touchButtonShow));
            break;
        case kTimer:
            Toggle(var::showTimer);
            menu::SaveReal(self, other, "option", "showtimer", *G(var::showTimer));
            break;
        case kLowSpec:
            Toggle(var::lowSpec);
            menu::SaveReal(self, other, "option", "lowSpec", *G(var::lowSpec));
            break;
        case kVolume: {
            // From 0.6 the steps show 6 ... 1, 0 (a tiny remainder), then wrap to 10.
            SValue* gain = G(var::masterGain);
            gain->SetReal(Real(*gain) - 0.1);
            // A negative gain wraps to full volume, 1, which then reads 10.
            if (Less(Real(*gain), 0)) gain->SetReal(1);
            Call(self, other, func::audio_master_gain, {*gain});
            menu::SaveReal(self, other, "option", "masterGain", *gain);
            break;
        }
        case kDisplay: OpenScreen(self, other, object::DisplayMenu); break;
        case kLanguage: OpenScreen(self, other, object::LanguageMenu); break;
    }
}

inline void BeginStep(CInstance* self, CInstance* other, const Screen& screen) {
    menu::PopIn(self);
    menu::MoveCursor(self, other);
    menu::Wrap(self);

    // Every row index is tested against the cursor and the loop never breaks, so only the row at
    // the cursor acts. Back plays its sound after acting. A pc screen plays the confirm sound
    // before the action, and the others play it after.
    if (Truth(*G(var::dUp))) {
        for (size_t n = 0; n < screen.items.size(); ++n) {
            if (!menu::At(self, double(n))) continue;
            const Item item = screen.items[n];
            if (item == kBack) {
                Act(self, other, screen, item);
                menu::BackSound(self, other);
            } else if (screen.pc) {
                menu::ConfirmSound(self, other);
                Act(self, other, screen, item);
            } else {
                Act(self, other, screen, item);
                menu::ConfirmSound(self, other);
            }
        }
        // Runs after any confirm press, so a changed value shows in the same step.
        Rebuild(self, other, screen);
    }

    // A cancel press leaves for the pause menu just as the Back row does.
    if (menu::Cancelled(self)) Back(self, other);
    menu::CloseAtPauseEnd(self, other);
}

// Items from (vx + 16, vy + 110), a staircase down and to the right.
inline void Draw(CInstance* self, CInstance* other) { menu::DrawList(self, other, -16, 0, *I(self, var::pauseText)); }

}  // namespace option
